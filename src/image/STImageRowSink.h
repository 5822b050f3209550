// STImageRowSink: where the picture readers put the rows they decode, one row at a time, so a
// picture can be kept whole (STImage's own rows) or passed straight on to a writer.
#pragma once

#include <maya/MColorArray.h>
#include <maya/MDoubleArray.h>

#include <cstdint>

class STImage;

class STImageRowSink {
 public:
  virtual ~STImageRowSink() = default;

  // The picture's size and format fields are set and its rows follow. topFirst: the rows come
  // in a file's order, top row first (PNM and TIFF), and are to be reversed; otherwise they
  // come bottom row first (the host reader).
  virtual void begin(STImage& picture, bool topFirst) = 0;
  // The next row: width colours and width heights. The sink may take the arrays (move from
  // them) or leave them for the reader to fill again.
  virtual void row(MColorArray& colours, MDoubleArray& heights) = 0;
  // Whether the sink would rather have the rows bottom row first, asked before begin. A reader
  // whose rows can be read in any order (binary PNM) then delivers them so, and tells begin.
  virtual bool prefersBottomFirst() const { return false; }
  // Whether row reads the colours, asked after begin. When it does not, a reader may hand over
  // empty colour arrays and save the work of building them.
  virtual bool wantsColours() const { return true; }
  // Grey pictures of 8- or 16-bit integer samples can come as the samples themselves, for a
  // sink that keeps them in their own type: each height is the sample divided by divisor, in
  // double precision. Asked after begin; when it returns true, the reader calls samples() in
  // place of row() for every row.
  virtual bool takesSamples(double divisor) {
    (void)divisor;
    return false;
  }
  // The next row's width samples.
  virtual void samples(const uint16_t* values) { (void)values; }
  // No more rows come, also after a failure part of the way through. Called only after begin.
  virtual void end() = 0;
};

// Keeps the rows in the picture itself: begin replaces the rows it held. With reverse, rows that
// came top row first are reversed at the end, so that row 0 is the picture's bottom row.
class STImageRowKeeper final : public STImageRowSink {
 public:
  explicit STImageRowKeeper(bool reverse) : reverse_(reverse) {}

  void begin(STImage& picture, bool topFirst) override;
  void row(MColorArray& colours, MDoubleArray& heights) override;
  // Colours are kept for colour pictures only: a grey picture's are its heights.
  bool wantsColours() const override;
  void end() override;

 private:
  STImage* picture_ = nullptr;
  bool reverse_;
  bool topFirst_ = false;
};
