// STPictureWriter: the one path by which a picture file is written, a row at a time, row 0 first:
// PNM (text or binary, grey or RGB, 8 or 16 bits) or one-strip 16-bit grey TIFF. The whole-picture
// save, the streaming converter and the height-map export all write through it, so a picture
// comes out as the same bytes whichever of them writes it.
#pragma once

#include "image/STImage.h"
#include "image/STPnmWriter.h"
#include "image/STTiff.h"

#include <maya/MColor.h>
#include <maya/MStatus.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class STPictureWriter {
 public:
  // Writes the file that picture describes: its fileName, width, height, bitDepth, channels and
  // asciiPnm. Texts go to log's messages (log may be the picture itself).
  STPictureWriter(const STImage& picture, STImage& log);

  // Whether the picture's file name and description can be written, checked before any file
  // is touched: false, with the texts saveFile reports, when they cannot. Sets the picture's
  // selection flags as saveFile does.
  static bool canWrite(STImage& picture);
  // Creates the file and writes its header; false, with the texts in log, when it cannot.
  bool open();
  // Whether rows are read for their colours (RGB PNM) rather than their heights.
  bool wantsColours() const { return rgb_; }

  // The next row: width colours and width heights.
  void writeRow(const MColor* colours, const double* heights);
  // Binary PNM and TIFF rows have a fixed size once encoded, so they can be encoded ahead, out
  // of order, and written later.
  bool hasFixedRows() const { return !ascii_; }
  std::size_t encodedRowBytes() const;
  void encodeRow(const MColor* colours, const double* heights, unsigned char* dest) const;
  // Writes rows already encoded by encodeRow, rows × encodedRowBytes() bytes.
  void writeEncoded(const unsigned char* rows, std::size_t count);
  // Grey binary files: the bytes encodeRow gives for the height v / divisor, for every 16-bit
  // sample v, sampleBytes() of them per v. A row of samples is then encoded by looking up each.
  std::size_t sampleBytes() const { return encodedRowBytes() / width_; }
  std::vector<unsigned char> encodeSampleTable(double divisor) const;

  // Finishes and closes the file; fails, with the texts in log, when any write failed.
  MStatus finish();

 private:
  enum class Format { Pnm, Tiff };

  Format format_;
  MString name_;
  uint32_t width_;
  uint32_t height_;
  bool rgb_;
  bool ascii_;
  STImage& log_;
  std::optional<STPnmEncoder> pnm_;
  std::optional<STPnmFile> pnmFile_;
  std::optional<STTiffRowWriter> tiffFile_;
  std::vector<unsigned char> row_;
  std::string text_;
};
