// A picture's heights in one block, kept in the samples' own type where the reader offers them.
#include "image/STHeightSamples.h"

#include "image/STImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// Must come before takesSamples, since it switches back to storing heights. The block is not
// allocated here: the size of a row is known only once the first one arrives.
void STHeightSamples::begin(STImage& picture, bool topFirst) {
  picture_ = &picture;
  topFirst_ = topFirst;
  useSamples_ = false;
  failed_ = false;
  // Copied because crop later changes the picture's own size, while the block keeps the row length
  // it was read with.
  width_ = picture.width;
  expected_ = picture.height;
  arrived_ = 0;
  firstRow_ = rows_ = firstColumn_ = columns_ = 0;
}

// Accepting makes the PNM reader deliver through samples instead of row, at two bytes a pixel
// rather than eight.
bool STHeightSamples::takesSamples(double divisor) {
  useSamples_ = true;
  divisor_ = divisor;
  return true;
}

// A failure is sticky: once a row is refused, later ones are too, so the block never has a gap.
unsigned char* STHeightSamples::slot(uint32_t index, std::size_t rowBytes) {
  if (failed_ || index >= expected_) {
    failed_ = true;
    return nullptr;
  }
  // The first row allocates room for all. A 1000 x 500 picture takes 1,000,000 bytes as samples
  // and 4,000,000 as heights.
  if (index == 0 && !block_.allocate(rowBytes * expected_)) {
    failed_ = true;
    picture_->messages.append(MString("Not enough memory for a picture of ") +
                              MString(std::to_string(width_)) + " x " +
                              MString(std::to_string(expected_)) + " pixels.");
    return nullptr;
  }
  return block_.data() + rowBytes * index;
}

void STHeightSamples::samples(const uint16_t* values) {
  const std::size_t bytes = std::size_t(width_) * sizeof(uint16_t);
  if (unsigned char* at = slot(arrived_, bytes)) {
    std::memcpy(at, values, bytes);
    // The view grows with each stored row, so before any crop it covers exactly what arrived.
    rows_ = ++arrived_;
    columns_ = width_;
  }
}

void STHeightSamples::row(MColorArray&, MDoubleArray& heights) {
  const std::size_t bytes = std::size_t(width_) * sizeof(double);
  // The copy below takes exactly width_ values, so a shorter row would be read past its end.
  if (heights.length() != width_) {
    failed_ = true;
    return;
  }
  if (unsigned char* at = slot(arrived_, bytes)) {
    std::memcpy(at, heights.data(), bytes);
    rows_ = ++arrived_;
    columns_ = width_;
  }
}

// Counts from arrived_, not rows_, because a crop shrinks rows_ but moves nothing in the block.
// With 4 rows delivered top first, bottom row 0 is block row 3.
uint32_t STHeightSamples::storedRow(uint32_t r) const {
  // Rows that came top row first are reversed, as STImage reverses them after reading.
  return topFirst_ ? arrived_ - 1 - r : r;
}

MStatus STHeightSamples::crop(STImage& picture, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  if (rows_ == 0) return MS::kFailure;
  // Unsigned clamping: an offset at or beyond an edge leaves no rows or no columns.
  if (uint64_t(y) + h > picture.height) h = picture.height - y;
  if (uint64_t(x) + w > picture.width) w = picture.width - x;
  // The sums are 64-bit so that a wrapped size cannot pass as a small one. With height 100, y 120
  // and h 10, h wraps to 4294967276, lastRow is held to 100, and as that is not above y no rows
  // remain.
  const uint64_t lastRow = std::min<uint64_t>(uint64_t(y) + h, rows_);
  const uint64_t lastColumn = std::min<uint64_t>(uint64_t(x) + w, columns_);
  const uint32_t rows = lastRow > y ? uint32_t(lastRow - y) : 0;
  const uint32_t columns = rows > 0 && lastColumn > x ? uint32_t(lastColumn - x) : 0;
  // Added rather than assigned, so a second crop counts from the corner of the first.
  firstRow_ += rows > 0 ? y : 0;
  firstColumn_ += columns > 0 ? x : 0;
  rows_ = rows;
  columns_ = columns;
  picture.height = rows;
  picture.width = columns;
  return MS::kSuccess;
}

// Needs r below rows(), or the subtraction wraps. After a crop to 5 rows from y 10, r 0 is row 14
// from the bottom and r 4 is row 10.
void STHeightSamples::topRow(uint32_t r, double* out) const {
  const uint32_t stored = storedRow(firstRow_ + rows_ - 1 - r);
  if (useSamples_) {
    const auto* v = reinterpret_cast<const uint16_t*>(block_.data()) +
                    std::size_t(stored) * width_ + firstColumn_;
    const double divisor = divisor_;
    for (uint32_t c = 0; c < columns_; ++c) out[c] = double(v[c]) / divisor;
  } else {
    const auto* v = reinterpret_cast<const double*>(block_.data()) + std::size_t(stored) * width_ +
                    firstColumn_;
    std::copy(v, v + columns_, out);
  }
}

bool STHeightSamples::range(double& lowest, double& highest) const {
  // An empty view reports 0 for both and counts as success.
  lowest = highest = 0.0;
  if (rows_ == 0 || columns_ == 0) return true;
  if (useSamples_) {
    // Dividing by a positive divisor keeps the order of the samples.
    uint16_t low = UINT16_MAX, high = 0;
    // Only the two extremes are divided, not every pixel: samples from 51 to 204 with divisor 255
    // give 0.2 and 0.8.
    for (uint32_t r = 0; r < rows_; ++r) {
      const auto* v = reinterpret_cast<const uint16_t*>(block_.data()) +
                      std::size_t(storedRow(firstRow_ + r)) * width_ + firstColumn_;
      for (uint32_t c = 0; c < columns_; ++c) {
        low = std::min(low, v[c]);
        high = std::max(high, v[c]);
      }
    }
    lowest = double(low) / divisor_;
    highest = double(high) / divisor_;
    return true;
  }
  std::vector<double> row(columns_);
  lowest = INFINITY;
  highest = -INFINITY;
  for (uint32_t r = 0; r < rows_; ++r) {
    topRow(r, row.data());
    for (double v : row) {
      // Tested explicitly because std::min and std::max would silently pass over a NaN here. After
      // false, lowest and highest cover only part of the picture.
      if (!std::isfinite(v)) return false;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
  }
  return true;
}
