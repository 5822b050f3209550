// STImageConverter: one picture file read and saved under another name and format, as the
// height-map command's convert mode does. Where the output is a binary PNM or a 16-bit TIFF, each
// row goes from the reader straight into the picture writer, so no whole picture of colours and
// heights is built: rows that come bottom row first (binary PNM, the host reader) are written to
// the file as they come, a block of rows per write; rows that come top row first (TIFF, text
// PNM) are encoded into one block at their final place and written at the end. Every other
// output keeps the rows and saves them with STImage::saveFile. Either way the file written is
// the same.
#pragma once

#include "image/STImage.h"
#include "image/STImageRowSink.h"
#include "image/STPictureWriter.h"
#include "image/STSampleBlock.h"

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
  // Grey samples go to a grey binary output through a table of every sample's encoding, which
  // gives the bytes the heights v / divisor would give.
  bool takesSamples(double divisor) override;
  void samples(const uint16_t* values) override;
  void end() override;

 private:
  void takeDescription(const STImage& picture);
  bool chooseStreaming();
  void startOutput();
  void keepRowsInstead();
  unsigned char* nextRowDestination(bool& ready);
  MStatus writeStreamed();
  void writePendingRows();

  STImage& in_;
  STImage& out_;
  STImage* picture_ = nullptr;  // the picture being read
  STImageRowKeeper keep_{true};
  bool streaming_ = false;  // rows go to the writer, not into kept rows
  bool topFirst_ = false;
  bool toFile_ = false;       // rows go to the file as they come, not into the block
  uint32_t rows_ = 0;         // rows encoded so far
  bool rowsComplete_ = true;  // every row encoded held width values
  STImage target_;            // the output file as the writer writes it
  STImage writeLog_;          // the writer's texts while the rows are written
  std::optional<STPictureWriter> writer_;
  STSampleBlock samples_;  // height rows of encodedRowBytes(), when rows come top row first
  std::vector<unsigned char> sampleTable_;  // encoded bytes of each sample, when samples come
  double divisor_ = 1.0;                    // each sample's height is the sample / divisor_
  bool identityTable_ = false;              // the table gives every sample's own native bytes
  std::vector<unsigned char> encoded_;  // encoded rows not written yet, when rows go to the file
  std::size_t blockRows_ = 1;           // rows encoded_ holds
  std::size_t pendingRows_ = 0;         // rows in encoded_ not written yet
};
