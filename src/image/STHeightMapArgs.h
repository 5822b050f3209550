// The STHeightMap command's arguments: its flags as rows (names, kind, field, error text) and the
// one parser that walks the arguments against them.
#pragma once

#include <maya/MArgList.h>
#include <maya/MSelectionList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

class STHeightMapArgs {
 public:
  enum class Mode { Import, Export, Convert, Query };

  Mode mode = Mode::Import;  // the last of "-open", "-save", "-convertimage" wins
  MString inputFile;         // "-open", "-convertimage", "-q"
  MString outputFile;        // "-save", "-convertimage"
  int bitDepth = 0;          // of the output picture
  int width = 0, height = 0, channels = 0;
  bool asciiPnm = false;
  MSelectionList meshes;  // "-meshnode"
  bool crop = false;
  int cropWidth = 0, cropHeight = 0, cropX = 0, cropY = 0;
  double heightScale = 1.0;
  double rangeMin = 0.0, rangeMax = 0.0;
  int interpMode = 0;
  int smoothRadius = 0, smoothWeight = 0;

  // Reads the command's arguments: fewer than two show the usage; "-q" first asks for query
  // mode; otherwise every flag of the table is read where it stands, letter case ignored, and
  // unknown arguments are skipped. The first argument that cannot be read shows its error
  // (MPxCommand::displayError) and fails: with the host's status for the file flags and
  // "-meshnode", with kFailure otherwise.
  MStatus parse(const MArgList& args);
};
