// Grid columns of a mesh read as a height map.
#include "image/STMeshGrid.h"

#include <maya/MFloatPointArray.h>

#include <algorithm>
#include <cmath>

// Finds the length of a mesh's first row by scanning vertices in index order until X returns to
// that of vertex 0, with a square-root guess when it never does.
bool STMeshGrid::closesFirstRow(double x, double x0, double x1) {
  const double offset = std::fabs(x - x0);
  // With x0 = 0 and x1 = 0.0008, vertex 1 passes the first test but fails the second, whose limit
  // is 0.0004.
  return offset < 0.001 && offset <= 0.5 * std::fabs(x1 - x0);
}

unsigned STMeshGrid::fallbackColumns(unsigned vertexCount) {
  return std::max(1u, unsigned(std::sqrt(double(vertexCount))));
}

unsigned STMeshGrid::columns(const double* x, std::size_t count) {
  for (std::size_t b = 1; b < count; ++b)
    if (closesFirstRow(x[b], x[0], x[1])) return unsigned(b);
  return fallbackColumns(unsigned(count));
}

unsigned STMeshGrid::columns(const MFnMesh& mesh, unsigned vertexCount) {
  constexpr int kPart = 4096;
  MFloatPointArray part;
  double x0 = 0.0, x1 = 0.0;
  for (unsigned first = 0; first < vertexCount; first += kPart) {
    if (!mesh.getPointRange(int(first), kPart, part) || part.length() == 0) break;
    if (first == 0) {
      x0 = part[0].x;
      x1 = part.length() > 1 ? double(part[1].x) : x0;
    }
    // Vertex 0 would match itself, so the first part starts at 1; k = 2 in the second part gives
    // 4098.
    for (unsigned k = first == 0 ? 1 : 0; k < part.length(); ++k)
      if (closesFirstRow(part[k].x, x0, x1)) return first + k;
  }
  return fallbackColumns(vertexCount);
}
