// Height-map export: grid rows read from the mesh as the picture rows need them.
#include "image/STHeightExport.h"

#include "image/STMeshGrid.h"
#include "image/STPictureWriter.h"
#include "util/VTProgress.h"

#include <maya/MDagPath.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnMesh.h>
#include <maya/MPxCommand.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

MStatus showError(const MString& text) {
  MPxCommand::displayError(text);
  return MS::kFailure;
}

// The rows of the height grid: row r holds the normalised Y of vertices r × C .. r × C + C - 1,
// read from the mesh when asked for; the last two rows asked for are kept.
class GridRows {
 public:
  GridRows(const MFnMesh& mesh, std::size_t columns, double rangeMin, double rangeMax)
      : mesh_(mesh),
        columns_(columns),
        rangeMin_(rangeMin),
        rangeMax_(rangeMax),
        offset_(rangeMin < 0 ? -rangeMin : 0.0),
        values_(2 * columns) {}

  const double* row(std::size_t r) {
    const std::size_t slot = r % 2;
    double* values = values_.data() + slot * columns_;
    if (tags_[slot] == r) return values;
    if (!mesh_.getPointRange(int(r * columns_), int(columns_), part_) ||
        part_.length() != columns_) {
      ok_ = false;
      std::fill(values, values + columns_, 0.0);
      return values;
    }
    for (std::size_t c = 0; c < columns_; ++c) {
      const double y = part_[unsigned(c)].y;
      values[c] = (std::min(rangeMax_, std::max(rangeMin_, y)) + offset_) / (offset_ + rangeMax_);
    }
    tags_[slot] = r;
    return values;
  }

  bool ok() const { return ok_; }

 private:
  const MFnMesh& mesh_;
  std::size_t columns_;
  double rangeMin_, rangeMax_, offset_;
  std::vector<double> values_;
  std::size_t tags_[2] = {SIZE_MAX, SIZE_MAX};
  MFloatPointArray part_;
  bool ok_ = true;
};

// Bilinear sample between grid rows g0 and g1 (row gr and the next, or gr again at the last
// row); a grid of one column repeats its last column.
double gridSample(const double* g0, const double* g1, std::size_t gc, std::size_t columns,
                  double fx, double fy) {
  const std::size_t gc1 = std::min(gc + 1, columns - 1);
  return (1 - fy) * (1 - fx) * g0[gc] + (1 - fy) * fx * g0[gc1] + fy * (1 - fx) * g1[gc] +
         fy * fx * g1[gc1];
}

// The picture's rows, top row first, each given to the writer as soon as it is computed; false
// when the user cancelled part of the way.
bool writeRows(const STImage& out, GridRows& grid, std::size_t C, std::size_t R,
               STPictureWriter& writer, VTProgress& progress) {
  progress.phase("Writing " + out.fileName, out.height);
  const double sx = double(out.width) / double(C);
  const double sy = double(out.height) / double(R);
  const double dx = 1 / sx;
  const double dy = 1 / sy;
  const bool wantColours = writer.wantsColours();
  std::vector<double> heights(out.width);
  std::vector<MColor> colours(wantColours ? out.width : 0);
  std::size_t gr = 0;
  double fy = 0;
  for (uint32_t py = 0; py < out.height; ++py) {
    if (py % 64 == 0 && !progress.step(py)) return false;
    const double* g0 = sx > 1 ? grid.row(gr) : nullptr;
    const double* g1 = sx > 1 ? grid.row(std::min(gr + 1, R - 1)) : nullptr;
    const double* direct = sx <= 1 && py < R ? grid.row(py) : nullptr;
    const double* values = heights.data();
    if (sx > 1) {
      std::size_t gc = 0;
      double fx = 0;
      for (uint32_t px = 0; px < out.width; ++px) {
        heights[px] = gridSample(g0, g1, gc, C, fx, fy);
        if (1 - dx > fx) {
          fx += dx;
        } else {
          fx = 0;
          if (gc + 1 < C - 1) ++gc;
        }
      }
    } else {
      // The picture is not wider than the grid: no resampling in either direction, and pixels
      // past the grid are 0.
      if (direct && out.width <= C) {
        values = direct;
      } else {
        const uint32_t inside = direct ? uint32_t(std::min<std::size_t>(out.width, C)) : 0;
        std::copy(direct, direct + inside, heights.begin());
        std::fill(heights.begin() + inside, heights.end(), 0.0);
      }
    }
    if (wantColours)
      for (uint32_t px = 0; px < out.width; ++px) {
        const float v = float(values[px]);
        colours[px] = MColor(v, v, v, 1.0f);
      }
    writer.writeRow(colours.data(), values);
    if (1 - dy > fy) {
      fy += dy;
    } else {
      fy = 0;
      if (gr + 1 < R - 1) ++gr;
    }
  }
  return true;
}

// The picture writer's texts, shown and cleared.
MStatus showWriterMessages(STImage& out, MStatus status) {
  for (const MString& message : out.messages) MPxCommand::displayError(message);
  out.messages.clear();
  return status;
}

}  // namespace

MStatus STHeightExport::run(STImage& out, const MSelectionList& meshes, double rangeMin,
                            double rangeMax) {
  if (out.width == 0 || out.height == 0)
    return showError("Image save error: invalid or missing image width or height");
  if (out.bitDepth == 0 || out.channels == 0)
    return showError(
        "Image save error: invalid or missing image bit depth or number of color channels");
  // The heights are divided by the span from the range's lower end (0 unless it is negative) to
  // its upper end: a span of 0 or a range end that is not a finite number is refused.
  if (rangeMax == 0.0 || !std::isfinite(rangeMax) || !std::isfinite(rangeMin) ||
      (rangeMin < 0.0 && rangeMax == rangeMin))
    return showError("Image save error: invalid or missing height max range.");
  if (out.width > STImage::kMaxSide || out.height > STImage::kMaxSide ||
      uint64_t(out.width) * out.height > STImage::kMaxPixels)
    return showError(
        "Image save error: the image may have at most 65536 pixels a side and "
        "268435456 pixels in all.");

  MDagPath path;
  MStatus status = meshes.getDagPath(0, path);
  if (status) status = path.extendToShape();
  MFnMesh mesh;
  if (status) status = mesh.setObject(path);
  const int vertexCount = status ? mesh.numVertices(&status) : 0;
  MFloatPointArray first;
  if (status && vertexCount > 0) status = mesh.getPointRange(0, 1, first);
  if (!status || vertexCount < 1 || first.length() != 1)
    return showError("Image save error: cannot read mesh.");

  const std::size_t C = STMeshGrid::columns(mesh, unsigned(vertexCount));
  const std::size_t R = std::size_t(vertexCount) / C;

  if (out.fileName.isEmpty()) {
    out.messages.append("Save file error: no filename.");
    return showWriterMessages(out, MS::kFailure);
  }
  if (!STPictureWriter::canWrite(out)) return showWriterMessages(out, MS::kFailure);
  STPictureWriter writer(out, out);
  if (!writer.open()) return showWriterMessages(out, MS::kFailure);
  GridRows grid(mesh, C, rangeMin, rangeMax);
  // A writer left unfinished discards its file, leaving the previous one: so the user may stop
  // the export, and rows the mesh could not give fail it.
  VTProgress progress("Exporting a height map", true);
  if (!writeRows(out, grid, C, R, writer, progress))
    return showError("STHeightMap: height map export cancelled; the file is unchanged.");
  // The mesh stopped giving rows part of the way (it changed while the export ran): the file
  // is discarded as for a cancel, with the text of a mesh that cannot be read.
  if (!grid.ok()) return showError("Image save error: cannot read mesh.");
  return showWriterMessages(out, writer.finish());
}
