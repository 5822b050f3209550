// STImage: a picture in memory, held as rows of colours and rows of heights (bottom row first),
// with the description of the file it came from, and its PNM, TIFF and host-format files.
#pragma once

#include <maya/MColorArray.h>
#include <maya/MDoubleArray.h>
#include <maya/MImage.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <kelpra/Limits.h>

#include "image/STImageColourRows.h"

#include <cstdint>
#include <vector>

class STImageRowSink;

class STImage {
 public:
  // An empty picture; name (may be null) is the file the readers and writers use by default.
  explicit STImage(const char* name = nullptr);
  // Copies are deep; a grey picture's copy keeps its colours unbuilt.
  STImage(const STImage& other);
  STImage(STImage&& other) noexcept;
  STImage& operator=(const STImage& other);
  STImage& operator=(STImage&& other) noexcept;

  // Moves other's rows (heights and colours, the colours unbuilt if they are) into this picture.
  void takeRows(STImage& other);

  // Keeps columns x .. x + w - 1 of rows y .. y + h - 1 (row 0 at the bottom), clipped to the
  // picture. Fails, changing nothing, when there are no rows.
  MStatus crop(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // Reverses the order of the rows.
  MStatus flipVertical();
  // The heights of rows y - r .. y + r, each holding columns x - r .. x + r, clipped to the
  // picture: row k of the result is picture row max(0, y - r) + k.
  std::vector<MDoubleArray> getLocalValues(uint32_t x, uint32_t y, int r) const;
  // The largest value, never below 0 (0 for no values).
  static double getPeakVal(const std::vector<MDoubleArray>& values);
  // The mean value (not a number for no values).
  static double getAverageVal(const std::vector<MDoubleArray>& values);

  // Reads a whole picture: PNM (.ppm, .pbm, .pgm), TIFF (.tif, 16 and 32 bits; 8 bits through
  // the host reader) or any format of the host reader. name (may be null) replaces fileName.
  MStatus readFile(const char* name = nullptr);
  // The same read, giving the rows to sink as they are decoded instead of keeping them: the
  // size and format fields are set as by readFile, pixels and heights are left alone.
  MStatus readFile(const char* name, STImageRowSink& sink);
  // Reads only the size and format description of a picture file.
  MStatus readFileInfo(const char* name = nullptr);
  // Writes the picture as PNM (grey or RGB, 8 or 16 bits) or as a 16-bit grey TIFF.
  MStatus saveFile(const char* name = nullptr);

  // Largest picture the readers accept: each side at most this many pixels, this many in all.
  static constexpr uint32_t kMaxSide = kelpra::limits::kPictureSide;
  static constexpr uint64_t kMaxPixels = kelpra::limits::kPicturePixels;

  // RGBA colours, one array per row, row 0 at the bottom. Grey pictures read from files keep
  // them unbuilt until a row is asked for: they are (h, h, h, 1) of the heights.
  STImageColourRows pixels;
  std::vector<MDoubleArray> heights;  // grey values, same shape as pixels
  MString fileName;
  MImage hostImage;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bitDepth = 0;
  uint32_t bytesPerSample = 0;
  uint32_t channels = 0;
  MStringArray messages;      // error texts of the operations, for the caller to show
  uint32_t sampleFormat = 1;  // TIFF SampleFormat of the last TIFF read
  uint32_t planarConfig = 1;  // TIFF PlanarConfiguration of the last TIFF read
  bool isTiff = false;
  bool tiffDirect = true;
  bool isPnm = false;
  bool asciiPnm = false;

  // Sets isTiff, tiffDirect and isPnm from the file name's extension, as the readers (saving
  // false) and writers (saving true) do before they choose a format.
  void setSelectionFlags(bool saving);

 private:
  bool takeName(const char* name);
  MStatus readTiff(STImageRowSink& sink, bool& useHostReader);
  MStatus readPnm(STImageRowSink& sink);
  MStatus readHostImage(STImageRowSink& sink);
  MStatus readTiffInfo();
  MStatus readPnmInfo();
  MStatus readHostImageInfo();
  bool rowsMatchSize() const;
  template <class Other>
  void assignFields(Other&& other);
};
