// A bounding volume hierarchy over a mesh's fan triangles for ray and closest-point queries.
// Results equal the brute-force references of MeshQuery.h exactly (same triangle test, same
// tie order). After vertices move, refit() updates only the boxes on the paths above them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mesh/MeshQuery.h"

namespace host {

class Mesh;

class RayIndex {
 public:
  // Builds the hierarchy over the current positions of mesh.
  explicit RayIndex(const Mesh& mesh);

  // Updates the boxes after the given vertices moved (ids may repeat).
  void refit(const Mesh& mesh, std::span<const int> movedVertices);
  // Counts the refits, so a mesh copy that borrowed this index can tell whether it still holds
  // the boxes it was copied with.
  std::uint64_t version() const { return version_; }

  std::optional<RayHit> closestHit(const Mesh& mesh, const Ray& ray, const RayQuery& q) const;
  // Whether anything is hit; stops at the first hit found.
  bool anyHit(const Mesh& mesh, const Ray& ray, const RayQuery& q) const;
  std::optional<SurfacePoint> closestPoint(const Mesh& mesh, const Vec3d& p) const;

  std::size_t nodeCount() const { return nodes_.size(); }
  std::size_t bytes() const;

 private:
  struct Node {
    float min[3];
    std::int32_t first;  // leaf: first slot in order_; inner: index of the right child
    float max[3];
    std::int32_t count;  // leaf: number of triangles; inner: 0 (left child is the next node)
  };

  struct BuildItem {
    float c[3];  // box centre
    std::int32_t tri;
  };
  struct BuildState {
    std::vector<float> boxes;  // per triangle: min xyz, max xyz
    std::vector<BuildItem> items;
  };
  int build(int begin, int end, int parent, int depth, BuildState& st);
  // Where the corners of fan triangles are found: the mesh's face offsets, face-vertex ids and
  // triangle-to-face table.
  struct FanCorners {
    const int* offsets;
    const int* ids;
    const int* triangleFace;
  };
  // The leaf's box over its triangles' current corners; grows the padding figures with them.
  void fitLeaf(Node& node, const Mesh& mesh, const FanCorners& fans);
  void fitInner(int node);
  // Parameter interval [t0, t1] where the ray is inside node's box grown by pad; false if none.
  bool slab(const Node& n, const Ray& r, double pad, double& t0, double& t1) const;
  double pad(double tolerance) const;

  std::vector<Node> nodes_;
  std::vector<std::int32_t> parent_;  // node -> parent, -1 for the root
  std::vector<std::int32_t> order_;   // leaf slots -> triangle ids
  std::vector<std::int32_t> leafOf_;  // triangle id -> leaf node
  double maxTriangleExtent_ = 0;      // largest box side of any triangle (only grows on refit)
  double coordinateScale_ = 0;        // largest coordinate magnitude (only grows on refit)
  std::vector<std::uint8_t> mark_;    // scratch for refit
  std::vector<std::int32_t> dirty_;   // scratch for refit
  std::uint64_t version_ = 0;
};

}  // namespace host
