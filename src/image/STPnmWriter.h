// Writing PNM files: the sample layout of one row (text or binary, grey or RGB, 8 or 16 bits) and
// the buffered output file, shared by STImage::saveFile and the streaming picture conversion.
#pragma once

#include "util/VTSafeFile.h"

#include <maya/MColor.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The samples of a PNM file being written. RGB files (3 channels) take the colours, grey files
// (1 channel) the heights: ⌊v × max + 0.5⌋, except binary 8-bit grey, which is truncated; binary
// samples are the value's low byte (8 bits) or its two low bytes, most significant first.
class STPnmEncoder {
 public:
  // channels must be 1 or 3 and bitDepth 8 or 16 (see canEncode).
  STPnmEncoder(uint32_t width, uint32_t height, uint32_t channels, uint32_t bitDepth, bool ascii);

  // Whether a PNM file can hold pictures of this many channels and bits.
  static bool canEncode(uint32_t channels, uint32_t bitDepth) {
    return (channels == 1 || channels == 3) && (bitDepth == 8 || bitDepth == 16);
  }

  // The four header lines: type, width, height, maximum value.
  std::string header() const;
  // Bytes of one binary row.
  std::size_t binaryRowBytes() const { return samplesPerRow_ * (wide_ ? 2 : 1); }
  // One row (width colours and heights) as binary samples into dest, binaryRowBytes() long.
  void encodeBinaryRow(const MColor* colours, const double* heights, unsigned char* dest) const;
  // One row as text samples, each followed by a space, and a line break, appended to out.
  void appendTextRow(const MColor* colours, const double* heights, std::string& out) const;

 private:
  template <class Use>
  void forEachSample(const MColor* colours, const double* heights, Use use) const;

  uint32_t width_;
  uint32_t height_;
  bool rgb_;
  bool wide_;
  bool ascii_;
  std::size_t samplesPerRow_;
};

// A PNM file being written, with a large buffer; remembers whether any write failed. The bytes go
// to a temporary file that replaces the file named only when finish() succeeds, so a failed or
// abandoned write leaves the previous file as it was.
class STPnmFile {
 public:
  explicit STPnmFile(const char* path);
  STPnmFile(const STPnmFile&) = delete;
  STPnmFile& operator=(const STPnmFile&) = delete;

  bool isOpen() const { return file_.fd() >= 0; }
  void append(const char* data, std::size_t n);
  void append(const std::string& s) { append(s.data(), s.size()); }
  // Writes what is left and puts the file in place; false when any write failed.
  bool finish();
  // Why the file could not be opened or written ("Cannot write NAME: reason"), or empty.
  const std::string& error() const { return file_.error(); }

 private:
  void write(const char* data, std::size_t n);
  void flush();

  VTSafeFile file_;
  std::string buf_;
  bool ok_ = true;
  bool finished_ = false;
};
