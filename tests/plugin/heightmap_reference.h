// The height-map import and export as they were before they streamed rows: whole grids of
// doubles, the picture kept whole. The tests compare the command against it.
#pragma once

#include "image/STImage.h"

#include <maya/MColor.h>
#include <maya/MPointArray.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace heightref {

using Grid = std::vector<std::vector<double>>;

struct ImportSettings {
  double heightScale = 1.0;
  int interpMode = 0;
  int smoothRadius = 0;
  int smoothWeight = 0;
};

struct ExportSettings {
  double rangeMin = 0.0;
  double rangeMax = 0.0;
};

// Vertices in index order are rows of a grid: the columns end where X comes back to vertex 0's.
inline unsigned int gridColumns(const MPointArray& points) {
  const unsigned int n = points.length();
  for (unsigned int b = 1; b < n; ++b)
    if (std::fabs(points[b].x - points[0].x) < 0.001) return b;
  return std::max(1u, unsigned(std::sqrt(double(n))));
}

// The window of rows row - r .. row + r and columns column - r .. column + r, clipped to the grid.
inline Grid gridWindow(const Grid& grid, int64_t row, int64_t column, int r) {
  Grid window;
  for (int64_t i = row - r; i <= row + r; ++i) {
    if (i < 0 || i >= int64_t(grid.size())) continue;
    const auto& source = grid[std::size_t(i)];
    std::vector<double> collected;
    for (int64_t j = std::max<int64_t>(column - r, 0);
         j <= column + r && j < int64_t(source.size()); ++j)
      collected.push_back(source[std::size_t(j)]);
    window.push_back(std::move(collected));
  }
  return window;
}

inline double windowMean(const Grid& window) {
  double sum = 0.0;
  std::size_t count = 0;
  for (const auto& row : window) {
    for (double v : row) sum += v;
    count += row.size();
  }
  return sum / float(count);
}

// True when successive differences along one line reverse more strongly than the threshold.
template <class At>
inline bool reverses(std::size_t length, At at, double threshold) {
  if (length < 2) return false;
  double previous = at(1) - at(0);
  for (std::size_t j = 1; j < length; ++j) {
    const double d = at(j) - at(j - 1);
    if (threshold > previous * d) return true;
    previous = d;
  }
  return false;
}

// The smoothed value of one grid sample. A weight above 1 keeps spikes and pits: when a row or a
// column of the window changes direction more than the weight allows, the window's centre sample
// is kept as it is.
inline double smoothedSample(const Grid& grid, std::size_t row, std::size_t column, int radius,
                             int weight) {
  const Grid window = gridWindow(grid, int64_t(row), int64_t(column), radius);
  if (weight > 1 && !window.empty()) {
    const double w = weight;
    const double threshold = (1.0 - w / 100.0) * (-0.25 / w);
    bool keep = false;
    for (const auto& line : window)
      keep = keep || reverses(
                         line.size(), [&](std::size_t j) { return line[j]; }, threshold);
    std::size_t columns = window[0].size();
    for (const auto& line : window) columns = std::min(columns, line.size());
    for (std::size_t c = 0; c < columns && !keep; ++c)
      keep = reverses(
          window.size(), [&](std::size_t i) { return window[i][c]; }, threshold);
    if (keep) {
      const auto& centre = window[window.size() / 2];
      if (!centre.empty()) return centre[centre.size() / 2];
    }
  }
  return windowMean(window);
}

// One sample of the picture at a fractional position (column fx, row fy).
inline double pictureSample(const STImage& picture, double fx, double fy, int mode, int radius) {
  const auto& H = picture.heights;
  const std::size_t r0 = std::size_t(fy);
  const std::size_t c0 = std::size_t(fx);
  switch (mode) {
    case 0: {
      const double wx = fx - double(c0);
      const double wy = fy - double(r0);
      const MDoubleArray& row = H[r0];
      if (c0 + 1 >= row.length()) return row[unsigned(c0)];
      const double hx = (1 - wx) * row[unsigned(c0)] + wx * row[unsigned(c0 + 1)];
      if (r0 + 1 >= H.size() || c0 >= H[r0 + 1].length()) return hx;
      // The mean of the horizontal and the vertical interpolation.
      return 0.5 * (hx + (1 - wy) * row[unsigned(c0)] + wy * H[r0 + 1][unsigned(c0)]);
    }
    case 1: return STImage::getPeakVal(picture.getLocalValues(uint32_t(c0), uint32_t(r0), radius));
    case 2:
      return STImage::getAverageVal(picture.getLocalValues(uint32_t(c0), uint32_t(r0), radius));
    default: return 0.0;
  }
}

// Samples the picture (row 0 at the top) with the same step in both directions. Samples past
// `needed` are dropped by the caller, so sampling stops once `needed` samples and `extraRows`
// rows after them exist; *more* tells whether the picture had samples left.
inline Grid samplePicture(const STImage& picture, double step, int mode, std::size_t needed,
                          std::size_t extraRows, bool& more) {
  const int radius = int(0.5 * step);
  Grid grid;
  std::size_t taken = 0;
  std::size_t rowsAfter = 0;
  more = false;
  const double rows = double(picture.heights.size());
  for (double fy = 0; fy + 0.5 < rows; fy += step) {
    if (taken >= needed && rowsAfter++ >= extraRows) {
      more = true;
      break;
    }
    const double length = picture.heights[std::size_t(fy)].length();
    std::vector<double> line;
    for (double fx = 0; fx + 0.5 < length; fx += step)
      line.push_back(pictureSample(picture, fx, fy, mode, radius));
    taken += line.size();
    grid.push_back(std::move(line));
  }
  more = more || taken > needed;
  return grid;
}

// The positions after importing picture (read whole, cropped as the command crops it) onto
// points; returns the number of samples written.
inline std::size_t importOnto(STImage picture, MPointArray& points, const ImportSettings& r) {
  const std::size_t vertexCount = points.length();
  const unsigned int columns = gridColumns(points);
  const double pictureWidth = picture.width;
  picture.flipVertical();
  const double step = pictureWidth / columns;
  const std::size_t needed = vertexCount;
  const std::size_t radius = r.smoothRadius > 0 ? std::min<std::size_t>(r.smoothRadius, needed) : 0;
  bool more = false;
  const Grid grid = samplePicture(picture, step, r.interpMode, needed, radius, more);
  std::size_t index = 0;
  const std::size_t writable = needed;
  for (std::size_t row = 0; row < grid.size() && index < writable; ++row) {
    for (std::size_t column = 0; column < grid[row].size() && index < writable; ++column, ++index) {
      const double value = r.smoothRadius > 0
                               ? smoothedSample(grid, row, column, r.smoothRadius, r.smoothWeight)
                               : grid[row][column];
      points[unsigned(index)].y = value * r.heightScale;
    }
  }
  return index;
}

// Bilinear sample of the grid; a grid of one row or one column repeats its last row or column.
inline double gridSample(const Grid& G, std::size_t gr, std::size_t gc, double fx, double fy) {
  const std::size_t gr1 = std::min(gr + 1, G.size() - 1);
  const std::size_t gc1 = std::min(gc + 1, G[gr].size() - 1);
  return (1 - fy) * (1 - fx) * G[gr][gc] + (1 - fy) * fx * G[gr][gc1] + fy * (1 - fx) * G[gr1][gc] +
         fy * fx * G[gr1][gc1];
}

// Fills out (width, height, bitDepth, channels and asciiPnm set) with the picture exported from
// points, and saves it.
inline MStatus exportFrom(const MPointArray& points, STImage& out, const ExportSettings& r) {
  const std::size_t vertexCount = points.length();
  const std::size_t C = gridColumns(points);
  const std::size_t R = vertexCount / C;
  const double offset = r.rangeMin < 0 ? -r.rangeMin : 0.0;
  Grid G(R, std::vector<double>(C));
  for (std::size_t row = 0; row < R; ++row)
    for (std::size_t c = 0; c < C; ++c) {
      const double y = points[unsigned(row * C + c)].y;
      G[row][c] = (std::min(r.rangeMax, std::max(r.rangeMin, y)) + offset) / (offset + r.rangeMax);
    }

  out.pixels.clear();
  out.heights.clear();
  const double sx = double(out.width) / double(C);
  const double sy = double(out.height) / double(R);
  const double dx = 1 / sx;
  const double dy = 1 / sy;
  std::size_t gr = 0;
  double fy = 0;
  for (uint32_t py = 0; py < out.height; ++py) {
    MDoubleArray heights(out.width);
    MColorArray colours(out.width);
    std::size_t gc = 0;
    double fx = 0;
    for (uint32_t px = 0; px < out.width; ++px) {
      double value;
      if (sx > 1)
        value = gridSample(G, gr, gc, fx, fy);
      else
        value = py < R && px < C ? G[py][px] : 0.0;
      heights[px] = value;
      colours[px] = MColor(float(value), float(value), float(value), 1.0f);
      if (1 - dx > fx) {
        fx += dx;
      } else {
        fx = 0;
        if (gc + 1 < G[gr].size() - 1) ++gc;
      }
    }
    out.heights.push_back(std::move(heights));
    out.pixels.push_back(std::move(colours));
    if (1 - dy > fy) {
      fy += dy;
    } else {
      fy = 0;
      if (gr + 1 < R - 1) ++gr;
    }
  }
  return out.saveFile();
}

}  // namespace heightref
