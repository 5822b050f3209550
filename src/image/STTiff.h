// STTiff: loading the strips of a TIFF file into a picture, for 16-bit, 32-bit integer and
// 32-bit float samples; STTiffWriter: one-strip 16-bit grey TIFF files; STTiffFile: an open TIFF
// whose library messages go to the picture.
#pragma once

#include <maya/MStatus.h>
#include <maya/MString.h>

#include <tiffio.h>
#include <cstdint>
#include <vector>

class STImage;
class STImageRowSink;

// Opens a TIFF file for reading ("r") or writing ("w"). The library's error texts are appended
// to the picture's messages instead of being printed; its warnings are dropped. Closes the file
// when destroyed unless close() was called first.
class STTiffFile {
 public:
  STTiffFile(const MString& name, const char* mode, STImage& image);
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
  // size and format fields are set all the same.
  static MStatus loadHMap(TIFF* tif, STImage& image, STImageRowSink& sink);

 private:
  static MStatus readStrips(TIFF* tif, STImage& image, T* buffer, uint32_t rowsPerStrip,
                            float scale, STImageRowSink& sink);
};

// Writing a picture's heights as one strip of unsigned 16-bit grey samples.
class STTiffWriter {
 public:
  // One row of samples: ⌊h × 65535 + 0.5⌋ of each of width heights, clamped to 0..65535.
  static void encodeRow(const double* heights, uint32_t width, uint16_t* out);
  // Writes the picture's file (its fileName, width, height and bitDepth tags) with strip, its
  // width × height samples, as the one strip. Fails, with the texts in the picture's messages,
  // when the file cannot be created or written.
  static MStatus writeStrip(STImage& picture, const uint16_t* strip);
  // Sets the tags of a picture's file on an open TIFF, in the order writeStrip sets them.
  static void setTags(TIFF* tif, const STImage& picture);
};

// The same file as STTiffWriter::writeStrip writes, written row after row through a small
// buffer, for a writer that has the rows in order but not all at once.
class STTiffRowWriter {
 public:
  // Opens the picture's file (its fileName, width, height and bitDepth); libtiff's error texts
  // go to log's messages.
  STTiffRowWriter(const STImage& picture, STImage& log);

  bool isOpen() const { return bool(file_); }
  // Appends the next row of width heights.
  void writeRow(const double* heights);
  // Writes the directory and closes. Fails, with "Problem saving tiff file." in log's
  // messages, when a row or the directory could not be written.
  MStatus finish();

 private:
  STTiffFile file_;
  STImage& log_;
  std::vector<uint16_t> row_;
  uint32_t next_ = 0;
  bool ok_ = true;
};

extern template class STTiff<unsigned short>;
extern template class STTiff<unsigned int>;
extern template class STTiff<int>;
extern template class STTiff<float>;
