// Building the adjacency of a face list.
#include "mesh/MeshTopology.h"

#include <algorithm>
#include <utility>

namespace host {
namespace {

// Derives the adjacency tables from the face list in three passes, run once on the first
// adjacency() call. Corners come first, since the neighbour pass reads each vertex's corners and
// their faces. That pass also notes the corner where each edge is first walked, which the edge
// pass uses to emit every edge once, in an order matching the neighbour lists.
void buildCorners(const MeshTopology& t, MeshAdjacency& a) {
  const int nf = t.numFaces(), nc = t.numFaceVertices(), nv = t.numVertices();
  const auto offsets = t.faceOffsets();
  const auto fv = t.faceVertexIds();
  a.cornerFace.resize(nc);
  for (int f = 0; f < nf; ++f)
    std::fill(a.cornerFace.begin() + offsets[f], a.cornerFace.begin() + offsets[f + 1], f);
  a.vertexCornerOffsets.assign(nv + 1, 0);
  // Counts go one slot up so that the running sum turns them into start offsets. Faces (0,1,2) and
  // (0,2,3) give offsets 0, 2, 3, 5, 6.
  for (int c = 0; c < nc; ++c) ++a.vertexCornerOffsets[fv[c] + 1];
  for (int v = 0; v < nv; ++v) a.vertexCornerOffsets[v + 1] += a.vertexCornerOffsets[v];
  a.vertexCorners.resize(nc);
  std::vector<int> fill(a.vertexCornerOffsets.begin(), a.vertexCornerOffsets.end() - 1);
  for (int c = 0; c < nc; ++c) a.vertexCorners[fill[fv[c]]++] = c;
  a.triangleFace.resize(t.numTriangles());
  for (int f = 0; f < nf; ++f) {
    const int n = offsets[f + 1] - offsets[f];
    std::fill_n(a.triangleFace.begin() + t.firstTriangle(f), std::max(0, n - 2), f);
  }
}

// Each vertex's neighbours with the corner where their edge is first walked, ascending.
void buildNeighbours(const MeshTopology& t, MeshAdjacency& a, std::vector<int>& firstCorner) {
  const auto offsets = t.faceOffsets();
  const auto fv = t.faceVertexIds();
  a.neighbourOffsets.assign(1, 0);
  a.neighbourOffsets.reserve(t.numVertices() + 1);
  a.neighbours.reserve(fv.size());
  firstCorner.reserve(fv.size());
  std::vector<std::pair<int, int>> cand;  // (corner where the edge starts, neighbour)
  for (int v = 0; v < t.numVertices(); ++v) {
    cand.clear();
    for (int i = a.vertexCornerOffsets[v]; i < a.vertexCornerOffsets[v + 1]; ++i) {
      const int c = a.vertexCorners[i], f = a.cornerFace[c];
      const int base = offsets[f], n = offsets[f + 1] - base, k = c - base;
      // Adding n before subtracting keeps the index non-negative: corner 0 of a quad wraps to 3.
      const int next = base + (k + 1) % n, prev = base + (k + n - 1) % n;
      auto note = [&](int corner, int w) {
        if (w == v) return;
        for (auto& e : cand)
          if (e.second == w) {
            // An edge shared by several faces is met more than once; keeping the lowest corner
            // gives both its ends the same value.
            e.first = std::min(e.first, corner);
            return;
          }
        cand.emplace_back(corner, w);
      };
      note(c, fv[next]);
      note(prev, fv[prev]);
    }
    // Edges are numbered by first corner, so this sort puts neighbours in edge id order.
    std::sort(cand.begin(), cand.end());
    for (const auto& [corner, w] : cand) {
      a.neighbours.push_back(w);
      firstCorner.push_back(corner);
    }
    a.neighbourOffsets.push_back(int(a.neighbours.size()));
  }
}

void buildEdges(const MeshTopology& t, MeshAdjacency& a, const std::vector<int>& firstCorner) {
  const auto offsets = t.faceOffsets();
  const auto fv = t.faceVertexIds();
  a.edges.reserve(a.neighbours.size() / 2);
  for (int f = 0; f < t.numFaces(); ++f) {
    const int base = offsets[f], n = offsets[f + 1] - base;
    for (int k = 0; k < n; ++k) {
      const int c = base + k, v = fv[c], w = fv[base + (k + 1) % n];
      for (int i = a.neighbourOffsets[v]; i < a.neighbourOffsets[v + 1]; ++i)
        if (a.neighbours[i] == w) {
          // Only the first walk adds the edge. For faces (0,1,2) and (0,2,3), corner 2 adds {2,0}
          // and corner 3 meets it again without adding.
          if (firstCorner[i] == c) a.edges.push_back({v, w});
          break;
        }
    }
  }
}

}  // namespace

std::array<int, 3> MeshTopology::triangle(int t) const {
  const int f = adjacency().triangleFace[t];
  // k is the triangle's place in its face's fan; k = 1 in a quad gives its vertices 0, 2 and 3.
  const int base = faceOffsets_[f], k = t - firstTriangle(f);
  return {faceVertices_[base], faceVertices_[base + k + 1], faceVertices_[base + k + 2]};
}

const MeshAdjacency& MeshTopology::adjacency() const {
  // Concurrent first callers wait here until the tables are complete. The build passes must not
  // call adjacency() or triangle() on this topology, since re-entering the same once_flag would
  // deadlock.
  std::call_once(adjacencyOnce_, [this] {
    buildCorners(*this, adjacency_);
    std::vector<int> firstCorner;
    buildNeighbours(*this, adjacency_, firstCorner);
    buildEdges(*this, adjacency_, firstCorner);
  });
  return adjacency_;
}

std::size_t MeshTopology::bytes() const {
  // Counts the face arrays only, leaving out the derived adjacency.
  return (faceOffsets_.size() + faceVertices_.size()) * sizeof(int);
}

}  // namespace host
