// STTiff: loading the strips of a TIFF file into a picture, for 16-bit, 32-bit integer and
// 32-bit float samples; STTiffWriter: one-strip 16-bit grey TIFF files; STTiffFile: an open TIFF
// whose library messages go to the picture.
#pragma once

#include "util/VTSafeFile.h"

#include <maya/MStatus.h>
#include <maya/MString.h>

#include <tiffio.h>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class STImage;
class STImageRowSink;

// Opens a TIFF file for reading ("r") or writing ("w"). The library's error texts are appended
// to the picture's messages instead of being printed; its warnings are dropped. Closes the file
// when destroyed unless close() was called first.
class STTiffFile {
 public:
  STTiffFile(const MString& name, const char* mode, STImage& image);
  // Writes through file, which must stay open while the TIFF is; name is for texts.
  STTiffFile(VTSafeFile& file, const MString& name, STImage& image);
  ~STTiffFile();
  STTiffFile(const STTiffFile&) = delete;
  STTiffFile& operator=(const STTiffFile&) = delete;

  TIFF* handle() const { return tif_; }
  explicit operator bool() const { return tif_ != nullptr; }
  void close();

 private:
  TIFF* tif_ = nullptr;
};

// T is the sample type of the file: unsigned short, unsigned int, int or float.
template <class T>
class STTiff {
 public:
  // Fills the picture's rows from the strips of the open file, top row first (the caller
  // reverses them), using the picture's sampleFormat to choose the scale: integer samples are
  // divided by 2^bits, floats are taken as they are. Fails with a text in the picture's
  // messages, before anything is allocated, for sizes, channel counts and strip layouts the
  // loader cannot hold.
  static MStatus loadHMap(TIFF* tif, STImage& image);
  // The same, giving the rows to sink instead of keeping them in the picture; the picture's
  // size and format fields are set all the same. A sink that prefers the bottom row first gets
  // the rows that way (the strips read from the last one back) when every row has its strip.
  static MStatus loadHMap(TIFF* tif, STImage& image, STImageRowSink& sink);

 private:
  static MStatus readStrips(TIFF* tif, STImage& image, T* buffer, uint32_t rowsPerStrip,
                            bool bottomFirst, float scale, STImageRowSink& sink);
};

// The samples of one-strip 16-bit grey TIFF files, and their tags.
class STTiffWriter {
 public:
  // One row of samples: ⌊h × 65535 + 0.5⌋ of each of width heights, clamped to 0..65535.
  static void encodeRow(const double* heights, uint32_t width, uint16_t* out);
  // Sets the tags of a picture's file (its width, height and bitDepth) on an open TIFF.
  static void setTags(TIFF* tif, const STImage& picture);
};

// A one-strip 16-bit grey TIFF file written row after row. Rows given many at a time go to the
// file as they are, without being copied; rows given one at a time are gathered first.
class STTiffRowWriter {
 public:
  // The file of picture (its fileName, width, height and bitDepth, read at open); libtiff's
  // error texts go to log's messages. picture must outlive the writer.
  STTiffRowWriter(const STImage& picture, STImage& log);

  // Creates the file and sets its tags; false when it cannot be created. The rows go to a
  // temporary file that replaces the file named only when finish() succeeds.
  bool open();
  // Appends the next row of width samples.
  void writeSamples(const uint16_t* samples);
  // Appends the next count rows, stored one after the other.
  void writeRows(const uint16_t* rows, std::size_t count);
  // Writes the directory, closes and puts the file in place. Fails, with "Problem saving tiff
  // file." and the reason in log's messages, when a row or the directory could not be written;
  // the previous file is then left as it was.
  MStatus finish();

 private:
  void flushGathered();
  void appendToStrip(const uint16_t* rows, std::size_t count);

  const STImage& picture_;
  STImage& log_;
  std::optional<VTSafeFile> target_;
  std::optional<STTiffFile> file_;
  std::vector<uint16_t> gathered_;  // rows given one at a time, not written yet
  std::size_t gatheredRows_ = 0;
  std::size_t gatherLimit_ = 1;  // rows gathered before they are written
  bool ok_ = true;
};

extern template class STTiff<unsigned short>;
extern template class STTiff<unsigned int>;
extern template class STTiff<int>;
extern template class STTiff<float>;
