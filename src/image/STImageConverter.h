// STImageConverter: one picture file read and saved under another name and format, as the
// height-map command's convert mode does. Where the output is a binary PNM or a 16-bit TIFF, each
// row goes from the reader straight into the encoded output, so no whole picture of colours and
// heights is built: rows that come bottom row first (binary PNM, the host reader) are written to
// the file as they come; rows that come top row first (TIFF, text PNM) are encoded into one
// block of samples at their final place and written at the end. Every other output keeps the
// rows and saves them with STImage::saveFile. Either way the file written is the same.
#pragma once

#include "image/STImage.h"
#include "image/STImageRowSink.h"
#include "image/STPnmWriter.h"
#include "image/STSampleBlock.h"
#include "image/STTiff.h"

#include <optional>
#include <vector>

class STImageConverter final : public STImageRowSink {
 public:
  // input names the file to read, output the file to write and whether it is text (asciiPnm).
  STImageConverter(STImage& input, STImage& output);

  // Reads the input picture; fails as STImage::readFile does, with its texts in the input's
  // messages. Nothing is written when the read fails.
  MStatus read();
  // Whether the read gave any rows.
  bool hasRows() const;
  // Saves the picture read: the output takes the input's size, format fields, flags and messages,
  // keeping its own file name and asciiPnm, and is written as STImage::saveFile writes it (rows
  // in the order read, so a PNM or TIFF comes out upside down). Texts go to the output's messages.
  MStatus save();

  void begin(STImage& picture, bool topFirst) override;
  void row(MColorArray& colours, MDoubleArray& heights) override;
  bool prefersBottomFirst() const override { return true; }
  bool wantsColours() const override;
  void end() override;

 private:
  enum class Target { KeepRows, Pnm, Tiff };

  void takeDescription(const STImage& picture);
  void chooseTarget();
  void startOutput();
  bool openFile();
  void keepRowsInstead();
  MStatus finishFile();
  MStatus writeBlock();
  uint16_t* tiffStrip() const;

  STImage& in_;
  STImage& out_;
  STImage* picture_ = nullptr;  // the picture being read
  STImageRowKeeper keep_{true};
  Target target_ = Target::KeepRows;
  bool topFirst_ = false;
  bool toFile_ = false;       // rows go to the file as they come, not into the block
  uint32_t rows_ = 0;         // rows encoded so far
  bool rowsComplete_ = true;  // every row encoded held width values
  std::optional<STPnmEncoder> pnm_;
  STSampleBlock
      samples_;  // PNM: height rows of binaryRowBytes(); TIFF: height rows of width samples
  std::optional<STPnmFile> pnmFile_;
  std::vector<unsigned char> pnmRow_;
  std::optional<STTiffRowWriter> tiffFile_;
  STImage writeLog_;  // libtiff's texts while the rows are written
};
