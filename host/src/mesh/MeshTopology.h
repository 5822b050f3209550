// Face topology of a polygon mesh and the adjacency derived from it. Immutable once built and
// shared by every copy of a mesh; the adjacency is computed on first use.
#pragma once

#include <array>
#include <mutex>
#include <span>
#include <vector>

namespace host {

// Relations derived from the faces. Corners are face-vertex slots: corner c of face f is
// faceVertices[faceOffsets[f] + k].
struct MeshAdjacency {
  std::vector<int> cornerFace;           // corner -> face
  std::vector<int> vertexCornerOffsets;  // CSR: vertex -> its corners, ascending
  std::vector<int> vertexCorners;
  // CSR: vertex -> edge-connected vertices, ordered by edge id (edges are numbered in the order
  // they first appear walking the faces in id order and each face's vertices in order).
  std::vector<int> neighbourOffsets;
  std::vector<int> neighbours;
  std::vector<std::array<int, 2>> edges;  // edge id -> its two vertices, as first walked
  std::vector<int> triangleFace;          // fan triangle id -> face
};

class MeshTopology {
 public:
  MeshTopology(int numVertices, std::vector<int> faceOffsets, std::vector<int> faceVertices)
      : numVertices_(numVertices),
        faceOffsets_(std::move(faceOffsets)),
        faceVertices_(std::move(faceVertices)) {}

  int numVertices() const { return numVertices_; }
  int numFaces() const { return int(faceOffsets_.size()) - 1; }
  int numFaceVertices() const { return int(faceVertices_.size()); }
  // Faces are fan-triangulated: face f with n vertices has n - 2 triangles, ids from
  // firstTriangle(f); triangle k of f is (v0, v(k+1), v(k+2)).
  int numTriangles() const { return numFaceVertices() - 2 * numFaces(); }
  int firstTriangle(int face) const { return faceOffsets_[face] - 2 * face; }

  std::span<const int> faceOffsets() const { return faceOffsets_; }
  std::span<const int> faceVertexIds() const { return faceVertices_; }
  std::span<const int> faceVertices(int face) const {
    return {faceVertices_.data() + faceOffsets_[face],
            std::size_t(faceOffsets_[face + 1] - faceOffsets_[face])};
  }
  // The three vertex ids of fan triangle t.
  std::array<int, 3> triangle(int t) const;

  const MeshAdjacency& adjacency() const;
  std::size_t bytes() const;

 private:
  int numVertices_;
  std::vector<int> faceOffsets_;  // numFaces + 1 entries, first 0
  std::vector<int> faceVertices_;
  mutable std::once_flag adjacencyOnce_;
  mutable MeshAdjacency adjacency_;
};

}  // namespace host
