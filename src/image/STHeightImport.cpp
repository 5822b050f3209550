// Height-map import: sampling the picture's rows and writing the grid rows to the mesh in parts.
#include "image/STHeightImport.h"

#include "image/STHeightSamples.h"
#include "image/STMeshGrid.h"
#include "image/STProgressRowSink.h"
#include "util/VTApiError.h"
#include "util/VTProgress.h"

#include <maya/MDagPath.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MPxCommand.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Grid = std::vector<std::vector<double>>;

MStatus showError(const MString& text) {
  MPxCommand::displayError(text);
  return MS::kFailure;
}

// Samples the picture (row 0 at the top) at fractional positions: every grid row at the same
// columns, fx = 0, step, 2 × step ... while fx + 0.5 < the picture's columns. A few decoded rows
// are kept.
class PictureSampler {
 public:
  PictureSampler(const STHeightSamples& picture, double step, int mode, int radius)
      : picture_(picture),
        mode_(mode),
        radius_(radius),
        rows_(picture.rows()),
        columns_(picture.columns()),
        // Linear sampling reads two rows at a time, the windows 2 × radius + 1.
        ring_(std::min<std::size_t>(rows_,
                                    mode == 0 ? 2 : (mode <= 2 ? 2 * std::size_t(radius) + 2 : 1))),
        tags_(ring_, UINT32_MAX),
        decoded_(ring_ * columns_) {
    for (double fx = 0; fx + 0.5 < double(columns_); fx += step) {
      const uint32_t c0 = uint32_t(fx);
      c0_.push_back(c0);
      wx_.push_back(fx - double(c0));
      if (c0 + 1 < columns_) linearEnd_ = c0_.size();
      consecutive_ = consecutive_ && c0 == c0_.size() - 1;
    }
  }

  // The grid row of samples at picture row fy.
  void sampleRow(double fy, std::vector<double>& out) {
    out.resize(c0_.size());
    const uint32_t r0 = uint32_t(fy);
    if (mode_ == 0) {
      const double* row = heights(r0);
      const double* next = r0 + 1 < rows_ ? heights(r0 + 1) : nullptr;
      linearRow(row, next, fy - double(r0), out.data());
    } else if (mode_ == 1 || mode_ == 2) {
      for (std::size_t k = 0; k < c0_.size(); ++k) out[k] = window(c0_[k], r0);
    } else {
      std::fill(out.begin(), out.end(), 0.0);
    }
  }

 private:
  // The mean of the horizontal and the vertical linear interpolation; the last column and the
  // last row have nothing to interpolate towards.
  void linearRow(const double* row, const double* next, double wy, double* out) const {
    const uint32_t* c0 = c0_.data();
    const double* wx = wx_.data();
    if (next && consecutive_) {
      // A step of 1: sample k lies in column k, and the loop runs over contiguous rows.
      for (std::size_t k = 0; k < linearEnd_; ++k) {
        const double hx = (1 - wx[k]) * row[k] + wx[k] * row[k + 1];
        out[k] = 0.5 * (hx + (1 - wy) * row[k] + wy * next[k]);
      }
    } else if (next) {
      for (std::size_t k = 0; k < linearEnd_; ++k) {
        const double hx = (1 - wx[k]) * row[c0[k]] + wx[k] * row[c0[k] + 1];
        out[k] = 0.5 * (hx + (1 - wy) * row[c0[k]] + wy * next[c0[k]]);
      }
    } else {
      for (std::size_t k = 0; k < linearEnd_; ++k)
        out[k] = (1 - wx[k]) * row[c0[k]] + wx[k] * row[c0[k] + 1];
    }
    for (std::size_t k = linearEnd_; k < c0_.size(); ++k) out[k] = row[c0[k]];
  }

  // The peak (mode 1, never below 0) or the mean (mode 2) of rows r0 - radius .. r0 + radius
  // and columns c0 - radius .. c0 + radius, clipped to the picture.
  double window(uint32_t c0, uint32_t r0) {
    const int64_t first = std::max<int64_t>(int64_t(c0) - radius_, 0);
    const int64_t last = std::min<int64_t>(int64_t(c0) + radius_, int64_t(columns_) - 1);
    double peak = 0.0, sum = 0.0;
    std::size_t count = 0;
    for (int64_t i = int64_t(r0) - radius_; i <= int64_t(r0) + radius_; ++i) {
      if (i < 0 || i >= int64_t(rows_)) continue;
      const double* row = heights(uint32_t(i));
      for (int64_t j = first; j <= last; ++j) {
        peak = row[j] > peak ? row[j] : peak;
        sum += row[j];
      }
      count += last >= first ? std::size_t(last - first + 1) : 0;
    }
    return mode_ == 1 ? peak : sum / float(count);
  }

  const double* heights(uint32_t r) {
    const std::size_t slot = r % ring_;
    double* at = decoded_.data() + slot * columns_;
    if (tags_[slot] != r) {
      picture_.topRow(r, at);
      tags_[slot] = r;
    }
    return at;
  }

  const STHeightSamples& picture_;
  int mode_;
  int radius_;
  uint32_t rows_;
  uint32_t columns_;
  std::size_t ring_;
  std::vector<uint32_t> tags_;
  std::vector<double> decoded_;
  std::vector<uint32_t> c0_;   // the column of each sample
  std::vector<double> wx_;     // its weight towards the next column
  std::size_t linearEnd_ = 0;  // samples before this one have a next column
  bool consecutive_ = true;    // sample k lies in column k
};

// Grid rows in order, sampled with the same step in both directions. Sampling stops once
// `needed` samples and `extraRows` rows after them exist; more tells whether the picture had
// samples left over.
struct GridWalk {
  std::size_t needed = 0;
  std::size_t extraRows = 0;
  bool more = false;
};

// visit returns false to stop the walk.
using RowVisit = std::function<bool(const std::vector<double>&)>;

void walkGrid(PictureSampler& sampler, const STHeightSamples& picture, double step, GridWalk& walk,
              const RowVisit& visit) {
  std::vector<double> line;
  std::size_t taken = 0, rowsAfter = 0;
  walk.more = false;
  const double rows = double(picture.rows());
  for (double fy = 0; fy + 0.5 < rows; fy += step) {
    if (taken >= walk.needed && rowsAfter++ >= walk.extraRows) {
      walk.more = true;
      break;
    }
    sampler.sampleRow(fy, line);
    taken += line.size();
    if (!visit(line)) return;
  }
  walk.more = walk.more || taken > walk.needed;
}

// --- smoothing ---------------------------------------------------------------------------------

// The samples within r rows and columns of a grid sample. The walk covers the grid rows only, so
// a radius beyond the picture costs no more than one reaching its edges.
Grid gridWindow(const Grid& grid, int64_t row, int64_t column, int r) {
  Grid window;
  const int64_t lastRow = std::min<int64_t>(row + r, int64_t(grid.size()) - 1);
  for (int64_t i = std::max<int64_t>(row - r, 0); i <= lastRow; ++i) {
    const auto& source = grid[std::size_t(i)];
    std::vector<double> collected;
    for (int64_t j = std::max<int64_t>(column - r, 0);
         j <= column + r && j < int64_t(source.size()); ++j)
      collected.push_back(source[std::size_t(j)]);
    window.push_back(std::move(collected));
  }
  return window;
}

double windowMean(const Grid& window) {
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
bool reverses(std::size_t length, At at, double threshold) {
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
double smoothedSample(const Grid& grid, std::size_t row, std::size_t column, int radius,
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

// --- writing -----------------------------------------------------------------------------------

// Gives each grid row, in order, to visit: sampled as the walk goes, or smoothed over the whole
// grid when the settings ask for smoothing.
void forEachHeightRow(const STHeightSamples& picture, const STHeightImportSettings& s, double step,
                      GridWalk& walk, const RowVisit& visit) {
  PictureSampler sampler(picture, step, s.interpMode, int(0.5 * step));
  if (s.smoothRadius <= 0) return walkGrid(sampler, picture, step, walk, visit);
  Grid grid;
  walkGrid(sampler, picture, step, walk, [&grid](const std::vector<double>& line) {
    grid.push_back(line);
    return true;
  });
  std::vector<double> smoothed;
  std::size_t index = 0;
  for (std::size_t row = 0; row < grid.size() && index < walk.needed; ++row) {
    smoothed.resize(grid[row].size());
    for (std::size_t c = 0; c < grid[row].size(); ++c)
      smoothed[c] = smoothedSample(grid, row, c, s.smoothRadius, s.smoothWeight);
    index += smoothed.size();
    if (!visit(smoothed)) return;
  }
}

// Writes grid rows into consecutive vertices from vertex 0 on, a part of the mesh at a time;
// samples past the last vertex are dropped.
class HeightWriter {
 public:
  HeightWriter(MFnMesh& mesh, std::size_t vertices, double scale)
      : mesh_(mesh), vertices_(vertices), scale_(scale) {}

  // With dryRun nothing is written: the first height the mesh cannot store (not finite in
  // single precision) is remembered instead.
  void write(const std::vector<double>& line, bool dryRun) {
    const std::size_t n = std::min(line.size(), vertices_ - std::min(index_, vertices_));
    if (n == 0 || !status_) return;
    if (dryRun) {
      for (std::size_t k = 0; k < n && badIndex_ < 0; ++k)
        if (!storable(line[k] * scale_)) badIndex_ = long(index_ + k);
      index_ += n;
      return;
    }
    heights_.setLength(unsigned(n));
    float* y = heights_.data();
    for (std::size_t k = 0; k < n; ++k) y[k] = float(line[k] * scale_);
    status_ = mesh_.setPointCoordinates(int(index_), 1, heights_);
    index_ += n;
  }

  std::size_t written() const { return index_; }
  long badIndex() const { return badIndex_; }
  const MStatus& status() const { return status_; }
  // The mesh's own refusal of the height at badIndex(), the whole mesh left as it was.
  MStatus refuseBadIndex() {
    MFloatPointArray one;
    mesh_.getPointRange(int(badIndex_), 1, one);
    if (one.length() == 1) one[0].y = NAN;
    return mesh_.setPointRange(int(badIndex_), one);
  }

 private:
  static bool storable(double v) { return std::isfinite(v) && std::isfinite(float(v)); }

  MFnMesh& mesh_;
  std::size_t vertices_;
  double scale_;
  std::size_t index_ = 0;
  long badIndex_ = -1;
  MStatus status_;
  MFloatArray heights_;  // object-space Y of the vertices being written
};

// Whether every height the import can produce is certainly storable: all of them lie within the
// picture's range (interpolations, peaks and means do not leave it, but for rounding) or are 0.
bool heightsCertainlyStorable(const STHeightSamples& picture, double scale) {
  double lowest = 0, highest = 0;
  if (!picture.range(lowest, highest) || !std::isfinite(scale)) return false;
  const double bound = std::max(std::fabs(lowest), std::fabs(highest)) * (1 + 1e-6);
  return bound * std::fabs(scale) < double(FLT_MAX) / 2;
}

void warnAboutSampleCount(const GridWalk& walk, std::size_t written, int vertexCount) {
  if (walk.more)
    MPxCommand::displayWarning(
        MString("STHeightMap: the picture gives more samples than the mesh's ") +
        MString(std::to_string(vertexCount)) + " vertices; the extra samples are dropped.");
  else if (written < walk.needed)
    MPxCommand::displayWarning(MString("STHeightMap: the picture gives ") +
                               MString(std::to_string(written)) + " samples for the mesh's " +
                               MString(std::to_string(vertexCount)) +
                               " vertices; the other vertices keep their positions.");
}

MStatus cancelled() {
  MPxCommand::displayError("STHeightMap: height map import cancelled; the mesh is unchanged.");
  return MS::kFailure;
}

// Counts grid rows as progress of one pass over the grid; false once the user cancelled.
class RowProgress {
 public:
  RowProgress(VTProgress& progress, const MString& status, std::size_t rows) : progress_(progress) {
    progress_.phase(status, rows);
  }
  bool next() { return ++rows_ % kRowsPerReport != 0 || progress_.step(rows_); }

 private:
  static constexpr uint64_t kRowsPerReport = 16;
  VTProgress& progress_;
  uint64_t rows_ = 0;
};

// A copy of the mesh as it was (sharing its storage until written), so a cancelled import can
// put it back; only taken where the import can be cancelled.
class MeshBackup {
 public:
  MeshBackup(const MObject& shape, bool wanted) {
    if (!wanted) return;
    MFnMeshData data;
    copy_ = data.create();
    MStatus status;
    MFnMesh().copy(shape, copy_, &status);
    if (!status) copy_ = MObject();
  }
  bool restore(MFnMesh& mesh) const { return bool(mesh.setPointsFrom(copy_)); }
  bool taken() const { return !copy_.isNull(); }

 private:
  MObject copy_;
};

// Resamples the picture onto the mesh's vertices.
MStatus writeHeights(const STHeightSamples& picture, MFnMesh& mesh, const MObject& shape,
                     int vertexCount, unsigned columns, const STHeightImportSettings& s,
                     VTProgress& progress) {
  const double step = double(picture.columns()) / columns;
  GridWalk walk;
  walk.needed = std::size_t(vertexCount);
  // Smoothing reads up to `radius` rows below the last written one; the rows sampled for it are
  // capped at the vertex count.
  walk.extraRows = s.smoothRadius > 0 ? std::min<std::size_t>(s.smoothRadius, walk.needed) : 0;

  // Heights the mesh cannot store fail the import before anything is written.
  const std::size_t gridRows = std::size_t(vertexCount) / columns;
  const bool dryRun = !heightsCertainlyStorable(picture, s.heightScale);
  if (dryRun) {
    HeightWriter check(mesh, walk.needed, s.heightScale);
    RowProgress rows(progress, "Checking the heights", gridRows);
    forEachHeightRow(picture, s, step, walk, [&](const std::vector<double>& line) {
      check.write(line, true);
      return rows.next();
    });
    if (progress.cancelled()) return cancelled();
    if (check.badIndex() >= 0) {
      warnAboutSampleCount(walk, check.written(), vertexCount);
      return check.refuseBadIndex();
    }
  }
  // The user can stop the writing only where the mesh can be put back as it was.
  const MeshBackup backup(shape, progress.active());
  HeightWriter writer(mesh, walk.needed, s.heightScale);
  RowProgress rows(progress, "Writing the heights", gridRows);
  forEachHeightRow(picture, s, step, walk, [&](const std::vector<double>& line) {
    writer.write(line, false);
    return rows.next() || !backup.taken();
  });
  if (progress.cancelled() && backup.taken()) {
    if (!backup.restore(mesh))
      return showError("STHeightMap: the import was cancelled; the mesh could not be restored.");
    return cancelled();
  }
  warnAboutSampleCount(walk, writer.written(), vertexCount);
  return writer.status();
}

}  // namespace

MStatus STHeightImport::showPictureErrors(STImage& picture) {
  MPxCommand::displayError("STHeightMap Error: Problems reading image.");
  for (const MString& message : picture.messages) MPxCommand::displayError(message);
  picture.messages.clear();
  return MS::kFailure;
}

MStatus STHeightImport::run(STImage& picture, const MSelectionList& meshes,
                            const STHeightImportSettings& s) {
  VTProgress progress("Importing a height map", true);
  STHeightSamples samples;
  STProgressRowSink reading(samples, progress);
  const MStatus read = picture.readFile(nullptr, reading);
  if (reading.cancelled()) return cancelled();
  if (!read || samples.failed() || samples.rows() == 0) return showPictureErrors(picture);
  if (s.crop) {
    // Rows count from the bottom here: the picture is still bottom row first.
    const MStatus status = samples.crop(picture, uint32_t(s.cropWidth), uint32_t(s.cropHeight),
                                        uint32_t(s.cropX), uint32_t(s.cropY));
    if (!status) VTReportApiError(VTApiErrorAt::kHeightMapCrop, status);
  }

  MDagPath path;
  MStatus status = meshes.getDagPath(0, path);
  if (!status) VTReportApiError(VTApiErrorAt::kHeightMapMeshPath, status);
  if (!path.extendToShape()) return showError("STHeightMap Error: Problems reading mesh shape.");
  MFnMesh mesh(path, &status);
  const int vertexCount = status ? mesh.numVertices(&status) : 0;
  if (!status || vertexCount < 1)
    return showError("STHeightMap Error: Problems reading mesh vertices.");
  MFloatPointArray first;
  status = mesh.getPointRange(0, 1, first);
  if (!status) VTReportApiError(VTApiErrorAt::kHeightMapPoints, status);

  const unsigned columns = status ? STMeshGrid::columns(mesh, unsigned(vertexCount))
                                  : STMeshGrid::fallbackColumns(unsigned(vertexCount));
  if (samples.columns() == 0 || samples.rows() == 0)
    return showError("STHeightMap Error: the crop leaves no pixels of the picture.");
  return writeHeights(samples, mesh, path.node(), vertexCount, columns, s, progress);
}
