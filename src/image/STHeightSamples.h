// STHeightSamples: a picture's heights held once, for the height-map import: 8- and 16-bit grey
// samples in one block of 16-bit samples with the divisor that makes them heights, every other
// picture in one block of heights. Crops are views; rows are decoded into heights on demand.
#pragma once

#include "image/STImageRowSink.h"
#include "image/STSampleBlock.h"

#include <maya/MStatus.h>

#include <cstdint>

class STHeightSamples final : public STImageRowSink {
 public:
  // Rows delivered by the reader, bottom row first as STImage keeps them.
  uint32_t rows() const { return rows_; }
  // Columns of every row.
  uint32_t columns() const { return columns_; }
  // Whether a row could not be kept (out of memory); the picture then counts as unread.
  bool failed() const { return failed_; }

  // Keeps columns x .. x + w - 1 of rows y .. y + h - 1 (row 0 at the bottom), clipped to the
  // picture as STImage::crop clips; sets picture's width and height to what is left. Fails,
  // changing nothing, when there are no rows.
  MStatus crop(STImage& picture, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The heights of row r counted from the top (row 0 is the picture's top row), columns()
  // values into out, exactly as the reader would have computed them.
  void topRow(uint32_t r, double* out) const;
  // The smallest and largest height, false when a height is not a finite number.
  bool range(double& lowest, double& highest) const;

  void begin(STImage& picture, bool topFirst) override;
  void row(MColorArray& colours, MDoubleArray& heights) override;
  bool prefersBottomFirst() const override { return true; }
  bool wantsColours() const override { return false; }
  bool takesSamples(double divisor) override;
  void samples(const uint16_t* values) override;
  void end() override {}

 private:
  // Where the row arriving as the index-th of the file lies in the block.
  unsigned char* slot(uint32_t index, std::size_t rowBytes);
  // The block row holding row r counted from the bottom of the uncropped picture.
  uint32_t storedRow(uint32_t r) const;

  STImage* picture_ = nullptr;  // the picture being read, for the texts
  STSampleBlock block_;
  bool useSamples_ = false;
  double divisor_ = 1.0;
  bool topFirst_ = false;
  bool failed_ = false;
  uint32_t width_ = 0;     // columns of the rows as read
  uint32_t expected_ = 0;  // rows announced
  uint32_t arrived_ = 0;   // rows delivered
  // The crop: rows firstRow_ .. firstRow_ + rows_ - 1, columns firstColumn_ .. + columns_ - 1.
  uint32_t firstRow_ = 0;
  uint32_t rows_ = 0;
  uint32_t firstColumn_ = 0;
  uint32_t columns_ = 0;
};
