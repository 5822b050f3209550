// Building the primitive meshes.
#include "mesh/Primitives.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace host {
namespace {

// Generates vertex positions, face corner ids and a separate UV grid for three parametric shapes.
// The three makers clamp their subdivision counts, fill flat arrays and pass them to build, which
// creates the mesh first and then attaches the UVs. Faces are lists of corner counts plus
// concatenated vertex ids, and the UV id list runs parallel to the vertex ids, one per corner.
// Corner order decides which way a face points, so both id lists must be changed together.
Mesh build(const std::vector<Vec3f>& points, const std::vector<int>& counts,
           const std::vector<int>& ids, std::vector<float> u, std::vector<float> v,
           std::vector<int> uvIds) {
  std::string error;
  auto mesh = Mesh::create(points, counts, ids, &error);
  assert(mesh && "primitive topology is valid");
  // The call stays outside the assert so the UVs are still set when NDEBUG removes assertions; ok
  // is then unused.
  [[maybe_unused]] const bool ok =
      mesh->setUVs(std::move(u), std::move(v), std::move(uvIds), &error);
  assert(ok);
  // Dereferencing the optional gives an lvalue, so the explicit move is what avoids copying the
  // mesh.
  return std::move(*mesh);
}

}  // namespace

Mesh makePlane(double width, double height, int sx, int sy) {
  sx = std::max(1, sx);
  sy = std::max(1, sy);
  const int cols = sx + 1;
  std::vector<Vec3f> points;
  std::vector<float> u, v;
  points.reserve(std::size_t(cols) * (sy + 1));
  for (int r = 0; r <= sy; ++r)
    for (int c = 0; c <= sx; ++c) {
      // Dividing the index by the count makes the last column and row exactly 1, so the border
      // does not drift through accumulated steps.
      const double fu = double(c) / sx, fv = double(r) / sy;
      points.push_back(Vec3d(-width / 2 + width * fu, 0, height / 2 - height * fv).toFloat());
      u.push_back(float(fu));
      v.push_back(float(fv));
    }
  std::vector<int> counts(std::size_t(sx) * sy, 4), ids;
  ids.reserve(counts.size() * 4);
  for (int r = 0; r < sy; ++r)
    for (int c = 0; c < sx; ++c) {
      // The corners go along +X and then towards -Z, which gives the +Y normal. With sx = 2 there
      // are 3 columns, and face 0 is 0, 1, 4, 3.
      const int a = r * cols + c;
      ids.insert(ids.end(), {a, a + 1, a + 1 + cols, a + cols});
    }
  // Points and UVs were pushed in the same loop, one UV per vertex, so the vertex ids serve as UV
  // ids too.
  std::vector<int> uvIds = ids;
  return build(points, counts, ids, std::move(u), std::move(v), std::move(uvIds));
}

Mesh makeCube(double width, double height, double depth, int sx, int sy, int sz) {
  const int n[3] = {std::max(1, sx), std::max(1, sy), std::max(1, sz)};
  const double size[3] = {width, height, depth};
  std::map<std::tuple<int, int, int>, int> lattice;  // surface lattice point -> vertex id
  std::vector<Vec3f> points;
  // Returns the id of a surface lattice point, creating the vertex on first use. Sides meeting at
  // an edge ask for the same (i, j, k) and so share it; ids follow the order of first visit.
  auto vertex = [&](int i, int j, int k) {
    auto [it, fresh] = lattice.try_emplace({i, j, k}, int(points.size()));
    if (fresh) {
      const int c[3] = {i, j, k};
      Vec3d p;
      double* out[3] = {&p.x, &p.y, &p.z};
      // Maps lattice index 0..n to -size/2..+size/2: with size 2 and n = 4, index 1 gives 2 *
      // (0.25 - 0.5) = -0.5.
      for (int a = 0; a < 3; ++a) *out[a] = size[a] * (double(c[a]) / n[a] - 0.5);
      points.push_back(p.toFloat());
    }
    return it->second;
  };
  std::vector<int> counts, ids, uvIds;
  std::vector<float> u, v;
  // Sides: fixed axis, its lattice value, the two running axes (ordered so the normal faces out)
  // and the UV tile.
  struct Side {
    int fixed, at, a, b, tileU, tileV;
  };
  // Axis a crossed with axis b must point out of the box. X then Y gives +Z for the side at n[2];
  // the opposite side swaps them to Y then X for -Z.
  const Side sides[6] = {{2, n[2], 0, 1, 0, 0}, {2, 0, 1, 0, 1, 0},    {0, n[0], 1, 2, 2, 0},
                         {0, 0, 2, 1, 0, 1},    {1, n[1], 2, 0, 1, 1}, {1, 0, 0, 2, 2, 1}};
  for (const Side& s : sides) {
    const int na = n[s.a], nb = n[s.b];
    // UVs are not shared between sides, so a 1 by 1 by 1 cube has 8 vertices but 24 UVs.
    const int uvBase = int(u.size());
    for (int j = 0; j <= nb; ++j)
      for (int i = 0; i <= na; ++i) {
        // Squeezes the side into its tile: halfway across a side with tileU = 2, u is 2.5 / 3,
        // about 0.833.
        u.push_back(float((s.tileU + double(i) / na) / 3.0));
        v.push_back(float((s.tileV + double(j) / nb) / 2.0));
      }
    for (int j = 0; j < nb; ++j)
      for (int i = 0; i < na; ++i) {
        int cell[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
        counts.push_back(4);
        for (auto& [ci, cj] : cell) {
          int c[3];
          // fixed, a and b are three different axes in each table row, so these assignments fill
          // all of c.
          c[s.fixed] = s.at;
          c[s.a] = ci;
          c[s.b] = cj;
          ids.push_back(vertex(c[0], c[1], c[2]));
          uvIds.push_back(uvBase + cj * (na + 1) + ci);
        }
      }
  }
  return build(points, counts, ids, std::move(u), std::move(v), std::move(uvIds));
}

Mesh makeSphere(double radius, int axis, int heightBands) {
  axis = std::max(3, axis);
  heightBands = std::max(2, heightBands);
  const int rings = heightBands - 1;
  std::vector<Vec3f> points;
  for (int r = 1; r <= rings; ++r) {
    const double phi = std::numbers::pi * (double(r) / heightBands - 0.5);  // latitude
    for (int k = 0; k < axis; ++k) {
      const double theta = 2 * std::numbers::pi * k / axis;
      points.push_back(Vec3d(radius * std::cos(phi) * std::cos(theta), radius * std::sin(phi),
                             -radius * std::cos(phi) * std::sin(theta))
                           .toFloat());
    }
  }
  // The poles come after the rings, which lets ringVertex work without an offset.
  const int bottom = int(points.size()), top = bottom + 1;
  points.push_back(Vec3d(0, -radius, 0).toFloat());
  points.push_back(Vec3d(0, radius, 0).toFloat());
  // UVs: a grid of (axis + 1) columns by (heightBands + 1) rows; pole corners use their column.
  std::vector<float> u, v;
  for (int r = 0; r <= heightBands; ++r)
    for (int k = 0; k <= axis; ++k) {
      u.push_back(float(double(k) / axis));
      v.push_back(float(double(r) / heightBands));
    }
  auto uvId = [&](int r, int k) { return r * (axis + 1) + k; };
  // Column axis wraps to column 0 for vertices but not for UVs. With axis = 8, ringVertex(2, 8)
  // equals ringVertex(2, 0), which is 8, while uvId gives 26 and 18, so the seam ends at u = 1.
  auto ringVertex = [&](int r, int k) { return (r - 1) * axis + (k % axis); };
  std::vector<int> counts, ids, uvIds;
  for (int k = 0; k < axis; ++k) {  // bottom cap
    counts.push_back(3);
    // The ring corners run backwards compared with the top cap, so that these triangles face down.
    ids.insert(ids.end(), {bottom, ringVertex(1, k + 1), ringVertex(1, k)});
    uvIds.insert(uvIds.end(), {uvId(0, k), uvId(1, k + 1), uvId(1, k)});
  }
  // With two bands there is a single ring, this loop adds nothing and the two caps meet at that
  // ring.
  for (int r = 1; r < rings; ++r)
    for (int k = 0; k < axis; ++k) {
      counts.push_back(4);
      ids.insert(ids.end(), {ringVertex(r, k), ringVertex(r, k + 1), ringVertex(r + 1, k + 1),
                             ringVertex(r + 1, k)});
      uvIds.insert(uvIds.end(), {uvId(r, k), uvId(r, k + 1), uvId(r + 1, k + 1), uvId(r + 1, k)});
    }
  for (int k = 0; k < axis; ++k) {  // top cap
    counts.push_back(3);
    ids.insert(ids.end(), {top, ringVertex(rings, k), ringVertex(rings, k + 1)});
    uvIds.insert(uvIds.end(), {uvId(heightBands, k), uvId(rings, k), uvId(rings, k + 1)});
  }
  return build(points, counts, ids, std::move(u), std::move(v), std::move(uvIds));
}

}  // namespace host
