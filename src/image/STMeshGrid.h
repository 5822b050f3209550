// STMeshGrid: how the height-map command reads a mesh's vertices, in index order, as the rows of
// a regular grid: where the first row ends.
#pragma once

#include <maya/MFnMesh.h>

#include <cstddef>

class STMeshGrid {
 public:
  // The grid's columns: the smallest index b >= 1 whose vertex has an object-space X within the
  // tolerance of vertex 0's, or ⌊√vertexCount⌋ (at least 1) when no vertex is. The mesh is read
  // a part at a time.
  static unsigned columns(const MFnMesh& mesh, unsigned vertexCount);
  // The same rule over the X values of the vertices in index order.
  static unsigned columns(const double* x, std::size_t count);
  // Whether a vertex at x closes the first row of a grid whose vertices 0 and 1 lie at x0 and
  // x1: within 0.001 of x0, and never further than half the spacing of the first row, so a
  // fine grid (spacing below 0.002) is not read as one column.
  static bool closesFirstRow(double x, double x0, double x1);
  // The grid's columns when no vertex closes the first row.
  static unsigned fallbackColumns(unsigned vertexCount);
};
