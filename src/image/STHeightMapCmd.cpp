// STHeightMap: argument parsing and the import, export, convert and query modes.
#include "image/STHeightMapCmd.h"

#include "image/STHeightExport.h"
#include "image/STHeightImport.h"
#include "image/STHeightMapArgs.h"
#include "image/STImage.h"
#include "image/STImageConverter.h"
#include "image/STProgressRowSink.h"
#include "util/VTMelString.h"
#include "util/VTProgress.h"

#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Mode = STHeightMapArgs::Mode;

// Everything one invocation works on: the parsed arguments and the two pictures.
struct Request : STHeightMapArgs {
  // Import, convert and query read this picture; export and convert write the other one.
  STImage input;
  STImage output;
};

// Hands the status back so that a caller can show its text and fail in one return statement.
MStatus showError(const MString& text, MStatus status = MS::kFailure) {
  MPxCommand::displayError(text);
  return status;
}

// Reads the arguments and hands the pictures their file names and output settings.
MStatus parseArguments(const MArgList& args, Request& r) {
  const MStatus status = r.parse(args);
  // The parser has already shown its error, so the status goes up without a second message.
  if (!status) return status;
  r.input.fileName = r.inputFile;
  r.output.fileName = r.outputFile;
  // The output settings must be in place before the picture is saved: for a .tif name,
  // STImage::setSelectionFlags picks the direct TIFF path when saving only if the bit depth is 16.
  r.output.bitDepth = uint32_t(r.bitDepth);
  r.output.width = uint32_t(r.width);
  r.output.height = uint32_t(r.height);
  r.output.channels = uint32_t(r.channels);
  r.output.asciiPnm = r.asciiPnm;
  return status;
}

// --- modes -------------------------------------------------------------------------------------

MStatus importHeights(Request& r) {
  STHeightImportSettings settings;
  settings.crop = r.crop;
  settings.cropWidth = r.cropWidth;
  settings.cropHeight = r.cropHeight;
  settings.cropX = r.cropX;
  settings.cropY = r.cropY;
  settings.heightScale = r.heightScale;
  settings.interpMode = r.interpMode;
  settings.smoothRadius = r.smoothRadius;
  settings.smoothWeight = r.smoothWeight;
  // The import shows its own errors, so its status is passed on as it is.
  return STHeightImport::run(r.input, r.meshes, settings);
}

MStatus exportHeights(Request& r) {
  return STHeightExport::run(r.output, r.meshes, r.rangeMin, r.rangeMax);
}

MStatus convertPicture(Request& r) {
  if (r.input.fileName.isEmpty() || r.output.fileName.isEmpty())
    return showError(
        "Error in STHeightMap: -convertImage need boths inputFile and outputFile to envoke.");
  // Rows travel from the reader into the progress sink, which is built around this converter; the
  // converter in turn is bound to both pictures, so they must outlive it.
  STImageConverter converter(r.input, r.output);
  // An output left unfinished leaves the previous file as it was.
  VTProgress progress("Converting a picture", true);
  STProgressRowSink reading(converter, progress);
  // A null name keeps the file name that parseArguments set.
  const MStatus read = r.input.readFile(nullptr, reading);
  // Asked before the read status: a PNM read walks its rows without asking the sink whether to
  // stop and can still return success, so the status alone does not tell of a cancel.
  if (reading.cancelled())
    return showError("STHeightMap: picture conversion cancelled; the file is unchanged.");
  // Success alone does not prove that there is something to save: a host picture of height 0 ends
  // its read without having delivered a row.
  if (!read || !converter.hasRows()) return STHeightImport::showPictureErrors(r.input);
  const MStatus saved = converter.save();
  // Shown whatever the save returned, then cleared so that they are not shown twice.
  for (const MString& message : r.output.messages) MPxCommand::displayError(message);
  r.output.messages.clear();
  return saved;
}

// The command sets no result of its own; the answer is left in the attributes of a script node,
// where MEL code can read it.
MStatus queryPicture(Request& r) {
  STImage& picture = r.input;
  picture.readFileInfo();  // a file that cannot be read publishes what is known: zeros
  // The node's attributes are shorts: a header announcing more than they hold is refused, and the
  // node keeps what it had.
  constexpr uint32_t kShortMax = 32767;
  // One value above the limit refuses the whole query: a header of 40000 x 100 publishes nothing,
  // while 32767 x 100 passes.
  if (picture.width > kShortMax || picture.height > kShortMax || picture.bitDepth > kShortMax ||
      picture.channels > kShortMax) {
    MPxCommand::displayError(MString("STHeightMap Error: the picture's header announces ") +
                             MString(std::to_string(picture.width).c_str()) + " x " +
                             MString(std::to_string(picture.height).c_str()) + " pixels, " +
                             MString(std::to_string(picture.channels).c_str()) + " channels of " +
                             MString(std::to_string(picture.bitDepth).c_str()) +
                             " bits: more than the query can publish (32767 at most).");
    return MS::kFailure;
  }

  const char* const attributes[] = {".width", ".height", ".bitDepth", ".channels", ".fileName"};
  MString script("string $node = \"STHeightMapUI\"; \n");
  // The node and its attributes are made together and only once; later queries find the node and
  // just overwrite the values.
  script += "if(!`objExists $node`) { \n scriptNode -st 1 -name $node; \n ";
  script += "addAttr -s true -at short -k false -shortName \"w\" -longName \"width\" $node; \n";
  script += "addAttr -s true -at short -k false -shortName \"h\" -longName \"height\" $node; \n";
  script += "addAttr -s true -at short -k false -shortName \"bd\" -longName \"bitDepth\" $node; \n";
  script += "addAttr -s true -at short -k false -shortName \"ch\" -longName \"channels\" $node; \n";
  script +=
      "addAttr -s true -dt \"string\" -uaf -k false -shortName \"fn\" -longName \"fileName\" "
      "$node;  } \n";
  // An earlier query left the attributes locked, and Maya refuses setAttr on a locked attribute,
  // so this must precede the new values.
  for (const char* attribute : attributes)
    script += MString("setAttr -lock false ($node + \"") + attribute + "\") ;";
  script += "setAttr ($node + \".width\") ";
  script += picture.width;
  script += " ;\n";
  script += "setAttr ($node + \".height\") ";
  script += picture.height;
  script += " ;\n";
  script += "setAttr ($node + \".bitDepth\") ";
  script += picture.bitDepth;
  script += " ;\n";
  script += "setAttr ($node + \".channels\") ";
  script += picture.channels;
  script += " ;\n";
  script += "setAttr ($node + \".fileName\") -type \"string\" ";
  // Quoted as a MEL string, so any character of the name is stored as given.
  script += VTMelQuote(picture.fileName);
  script += ";\n";
  // Locked again only after the last value is set, which keeps the published values from being
  // edited between queries.
  for (const char* attribute : attributes)
    script += MString("setAttr -lock true ($node + \"") + attribute + "\") ;";
  // Neither echoed nor put on the undo queue, in keeping with isUndoable.
  MGlobal::executeCommand(script, false, false);
  return MS::kSuccess;
}

}  // namespace

// Maya calls this for each invocation and owns the object it returns.
void* STHeightMap::creator() { return new STHeightMap; }

MStatus STHeightMap::doIt(const MArgList& args) {
  // Local to the call, so no picture or argument carries over to the next invocation.
  Request request;
  const MStatus parsed = parseArguments(args, request);
  if (!parsed) return parsed;
  switch (request.mode) {
    case Mode::Import: return importHeights(request);
    case Mode::Export: return exportHeights(request);
    case Mode::Convert: return convertPicture(request);
    case Mode::Query: return queryPicture(request);
  }
  // Reached only by a value outside the four modes; without a default label, compilers can warn
  // when a new mode has no case.
  return MS::kFailure;
}
