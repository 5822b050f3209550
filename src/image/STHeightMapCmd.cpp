// STHeightMap: argument parsing and the import, export, convert and query modes.
#include "image/STHeightMapCmd.h"

#include "image/STHeightMapArgs.h"
#include "image/STImage.h"
#include "image/STImageConverter.h"
#include "util/VTApiError.h"
#include "util/VTMelString.h"

#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Mode = STHeightMapArgs::Mode;

// Everything one invocation works on: the parsed arguments and the two pictures.
struct Request : STHeightMapArgs {
  STImage input;
  STImage output;
};

// Rows of height samples; every row of a grid has the same length.
using Grid = std::vector<std::vector<double>>;

MStatus showError(const MString& text, MStatus status = MS::kFailure) {
  MPxCommand::displayError(text);
  return status;
}

// Reads the arguments and hands the pictures their file names and output settings.
MStatus parseArguments(const MArgList& args, Request& r) {
  const MStatus status = r.parse(args);
  if (!status) return status;
  r.input.fileName = r.inputFile;
  r.output.fileName = r.outputFile;
  r.output.bitDepth = uint32_t(r.bitDepth);
  r.output.width = uint32_t(r.width);
  r.output.height = uint32_t(r.height);
  r.output.channels = uint32_t(r.channels);
  r.output.asciiPnm = r.asciiPnm;
  return status;
}

// --- grids -------------------------------------------------------------------------------------

// Vertices in index order are rows of a grid: the columns end where X comes back to vertex 0's.
unsigned int gridColumns(const MPointArray& points) {
  const unsigned int n = points.length();
  for (unsigned int b = 1; b < n; ++b)
    if (std::fabs(points[b].x - points[0].x) < 0.001) return b;
  return std::max(1u, unsigned(std::sqrt(double(n))));
}

// The window of rows row - r .. row + r and columns column - r .. column + r, clipped to the grid.
Grid gridWindow(const Grid& grid, int64_t row, int64_t column, int r) {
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

// One sample of the picture at a fractional position (column fx, row fy).
double pictureSample(const STImage& picture, double fx, double fy, int mode, int radius) {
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
Grid samplePicture(const STImage& picture, double step, int mode, std::size_t needed,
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

// --- modes -------------------------------------------------------------------------------------

MStatus showPictureErrors(STImage& picture) {
  MPxCommand::displayError("STHeightMap Error: Problems reading image.");
  for (const MString& message : picture.messages) MPxCommand::displayError(message);
  picture.messages.clear();
  return MS::kFailure;
}

MStatus importHeights(Request& r) {
  STImage& picture = r.input;
  if (!picture.readFile() || picture.heights.empty()) return showPictureErrors(picture);
  if (r.crop) {
    // Rows count from the bottom here: the picture is still bottom row first.
    const MStatus status = picture.crop(uint32_t(r.cropWidth), uint32_t(r.cropHeight),
                                        uint32_t(r.cropX), uint32_t(r.cropY));
    if (!status) VTReportApiError(VTApiErrorAt::kHeightMapCrop, status);
  }

  MDagPath path;
  MStatus status = r.meshes.getDagPath(0, path);
  if (!status) VTReportApiError(VTApiErrorAt::kHeightMapMeshPath, status);
  if (!path.extendToShape()) return showError("STHeightMap Error: Problems reading mesh shape.");
  MFnMesh mesh(path, &status);
  const int vertexCount = status ? mesh.numVertices(&status) : 0;
  if (!status || vertexCount < 1)
    return showError("STHeightMap Error: Problems reading mesh vertices.");
  MPointArray points;
  status = mesh.getPoints(points, MSpace::kObject);
  if (!status) VTReportApiError(VTApiErrorAt::kHeightMapPoints, status);

  const unsigned int columns = points.length()
                                   ? gridColumns(points)
                                   : std::max(1u, unsigned(std::sqrt(double(vertexCount))));
  const double pictureWidth = picture.width;
  if (pictureWidth == 0 || picture.heights.empty() || picture.heights[0].length() == 0)
    return showError("STHeightMap Error: the crop leaves no pixels of the picture.");
  picture.flipVertical();

  const double step = pictureWidth / columns;
  const std::size_t needed = std::size_t(vertexCount);
  // Smoothing reads up to `radius` rows below the last written one; the rows sampled for it
  // are capped at the vertex count.
  const std::size_t radius = r.smoothRadius > 0 ? std::min<std::size_t>(r.smoothRadius, needed) : 0;
  bool more = false;
  const Grid grid = samplePicture(picture, step, r.interpMode, needed, radius, more);

  std::size_t index = 0;
  const std::size_t writable = std::min<std::size_t>(points.length(), needed);
  for (std::size_t row = 0; row < grid.size() && index < writable; ++row) {
    for (std::size_t column = 0; column < grid[row].size() && index < writable; ++column, ++index) {
      const double value = r.smoothRadius > 0
                               ? smoothedSample(grid, row, column, r.smoothRadius, r.smoothWeight)
                               : grid[row][column];
      points[unsigned(index)].y = value * r.heightScale;
    }
  }
  if (more)
    MPxCommand::displayWarning(
        MString("STHeightMap: the picture gives more samples than the mesh's ") +
        MString(std::to_string(vertexCount)) + " vertices; the extra samples are dropped.");
  else if (index < needed)
    MPxCommand::displayWarning(MString("STHeightMap: the picture gives ") +
                               MString(std::to_string(index)) + " samples for the mesh's " +
                               MString(std::to_string(vertexCount)) +
                               " vertices; the other vertices keep their positions.");
  return mesh.setPoints(points, MSpace::kObject);
}

// Bilinear sample of the grid; a grid of one row or one column repeats its last row or column.
double gridSample(const Grid& G, std::size_t gr, std::size_t gc, double fx, double fy) {
  const std::size_t gr1 = std::min(gr + 1, G.size() - 1);
  const std::size_t gc1 = std::min(gc + 1, G[gr].size() - 1);
  return (1 - fy) * (1 - fx) * G[gr][gc] + (1 - fy) * fx * G[gr][gc1] + fy * (1 - fx) * G[gr1][gc] +
         fy * fx * G[gr1][gc1];
}

MStatus exportHeights(Request& r) {
  STImage& out = r.output;
  if (out.width == 0 || out.height == 0)
    return showError("Image save error: invalid or missing image width or height");
  if (out.bitDepth == 0 || out.channels == 0)
    return showError(
        "Image save error: invalid or missing image bit depth or number of color channels");
  if (r.rangeMax == 0.0) return showError("Image save error: invalid or missing height max range.");
  if (out.width > STImage::kMaxSide || out.height > STImage::kMaxSide ||
      uint64_t(out.width) * out.height > STImage::kMaxPixels)
    return showError(
        "Image save error: the image may have at most 65536 pixels a side and "
        "268435456 pixels in all.");

  MDagPath path;
  MStatus status = r.meshes.getDagPath(0, path);
  if (status) status = path.extendToShape();
  MFnMesh mesh;
  if (status) status = mesh.setObject(path);
  const int vertexCount = status ? mesh.numVertices(&status) : 0;
  MPointArray points;
  if (status && vertexCount > 0) status = mesh.getPoints(points, MSpace::kObject);
  if (!status || vertexCount < 1 || points.length() != unsigned(vertexCount))
    return showError("Image save error: cannot read mesh.");

  const std::size_t C = gridColumns(points);
  const std::size_t R = std::size_t(vertexCount) / C;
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
  const MStatus saved = out.saveFile();
  for (const MString& message : out.messages) MPxCommand::displayError(message);
  out.messages.clear();
  return saved;
}

MStatus convertPicture(Request& r) {
  if (r.input.fileName.isEmpty() || r.output.fileName.isEmpty())
    return showError(
        "Error in STHeightMap: -convertImage need boths inputFile and outputFile to envoke.");
  STImageConverter converter(r.input, r.output);
  if (!converter.read() || !converter.hasRows()) return showPictureErrors(r.input);
  const MStatus saved = converter.save();
  for (const MString& message : r.output.messages) MPxCommand::displayError(message);
  r.output.messages.clear();
  return saved;
}

MStatus queryPicture(Request& r) {
  STImage& picture = r.input;
  picture.readFileInfo();  // a file that cannot be read publishes what is known: zeros

  const char* const attributes[] = {".width", ".height", ".bitDepth", ".channels", ".fileName"};
  MString script("string $node = \"STHeightMapUI\"; \n");
  script += "if(!`objExists $node`) { \n scriptNode -st 1 -name $node; \n ";
  script += "addAttr -s true -at short -k false -shortName \"w\" -longName \"width\" $node; \n";
  script += "addAttr -s true -at short -k false -shortName \"h\" -longName \"height\" $node; \n";
  script += "addAttr -s true -at short -k false -shortName \"bd\" -longName \"bitDepth\" $node; \n";
  script += "addAttr -s true -at short -k false -shortName \"ch\" -longName \"channels\" $node; \n";
  script +=
      "addAttr -s true -dt \"string\" -uaf -k false -shortName \"fn\" -longName \"fileName\" "
      "$node;  } \n";
  for (const char* attribute : attributes)
    script += MString("setAttr -lock false ($node + \"") + attribute + "\") ;";
  script += "setAttr ($node + \".width\") ";
  script += picture.width;
  script += " ;\n";
  script += "setAttr ($node + \".height\") ";
  script += picture.height;
  script += " ;\n";
  script += "setAttr ($node + \".bitDepth\") ";
  script += picture.bitDepth;
  script += " ;\n";
  script += "setAttr ($node + \".channels\") ";
  script += picture.channels;
  script += " ;\n";
  script += "setAttr ($node + \".fileName\") -type \"string\" ";
  // Quoted as a MEL string, so any character of the name is stored as given.
  script += VTMelQuote(picture.fileName);
  script += ";\n";
  for (const char* attribute : attributes)
    script += MString("setAttr -lock true ($node + \"") + attribute + "\") ;";
  MGlobal::executeCommand(script, false, false);
  return MS::kSuccess;
}

}  // namespace

void* STHeightMap::creator() { return new STHeightMap; }

MStatus STHeightMap::doIt(const MArgList& args) {
  Request request;
  const MStatus parsed = parseArguments(args, request);
  if (!parsed) return parsed;
  switch (request.mode) {
    case Mode::Import: return importHeights(request);
    case Mode::Export: return exportHeights(request);
    case Mode::Convert: return convertPicture(request);
    case Mode::Query: return queryPicture(request);
  }
  return MS::kFailure;
}
