// host::Mesh: the kernel polygon mesh. Float positions in copy-on-write chunks, shared face
// topology, one UV set, optional explicit normals, and lazily computed derived data (adjacency,
// normals, bounding box, ray index) that follows position edits incrementally.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mesh/ChunkedArray.h"
#include "mesh/MeshTopology.h"
#include "mesh/Vec3.h"

namespace host {

class RayIndex;
struct NormalCache;

// One UV set: coordinates by UV id and a UV id per face-vertex (corner).
struct MeshUVs {
  std::vector<float> u, v;
  std::vector<int> cornerUVs;  // empty, or one id per corner
};

class Mesh {
 public:
  using PointStore = ChunkedArray<Vec3f, 8>;  // 256 vertices (3 KB) per chunk

  Mesh();
  ~Mesh();
  // A copy shares positions and computed normals chunk by chunk, the topology and the UVs. It
  // borrows the ray index without keeping it alive: on its first query the copy clones the
  // index and refits it to its own edits, unless the original has refitted or dropped it since,
  // in which case the copy builds its own.
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);
  Mesh(Mesh&&) noexcept;
  Mesh& operator=(Mesh&&) noexcept;

  // Builds a mesh from positions and faces given as vertex counts and the concatenated vertex
  // ids of every face. On invalid input returns nothing and sets *error (when given).
  static std::optional<Mesh> create(std::span<const Vec3f> points, std::span<const int> faceCounts,
                                    std::span<const int> faceVertices,
                                    std::string* error = nullptr);
  // Replaces the UV set: coordinates and one UV id per corner. Returns false (mesh unchanged)
  // and sets *error on a size or id mismatch.
  bool setUVs(std::vector<float> u, std::vector<float> v, std::vector<int> cornerUVs,
              std::string* error = nullptr);

  int numVertices() const { return topology_->numVertices(); }
  int numFaces() const { return topology_->numFaces(); }
  int numFaceVertices() const { return topology_->numFaceVertices(); }
  int numTriangles() const { return topology_->numTriangles(); }
  int numEdges() const { return int(topology_->adjacency().edges.size()); }
  int numUVs() const { return int(uvs_->u.size()); }
  bool hasUVs() const { return !uvs_->cornerUVs.empty(); }

  const MeshTopology& topology() const { return *topology_; }
  // The topology as every copy of this mesh shares it; holding it keeps its address unique, so
  // a caller can tell later whether another mesh has the very same faces.
  const std::shared_ptr<const MeshTopology>& sharedTopology() const { return topology_; }
  const MeshUVs& uvs() const { return *uvs_; }
  std::span<const int> faceVertices(int face) const { return topology_->faceVertices(face); }
  int faceVertexCount(int face) const { return int(faceVertices(face).size()); }
  // UV id of corner k of a face, or -1 without UVs.
  int faceVertexUV(int face, int k) const;

  // Positions (object space).
  Vec3f position(int v) const { return positions_[std::size_t(v)]; }
  std::vector<Vec3f> positions() const { return positions_.toVector(); }
  const PointStore& positionStore() const { return positions_; }
  void setPosition(int v, const Vec3f& p);
  // Writes positions first .. first + points.size() - 1 (clipped to the vertex count); only
  // positions that change are written, so unchanged chunks stay shared. Returns the number of
  // vertices that moved.
  std::size_t setPositions(std::size_t first, std::span<const Vec3f> points);
  std::size_t setPositions(std::span<const Vec3f> points) { return setPositions(0, points); }
  // Writes one coordinate (axis 0 x, 1 y, 2 z) of positions first .. first + values.size() - 1
  // (clipped to the vertex count), as setPositions does; returns the number that moved.
  std::size_t setCoordinates(std::size_t first, int axis, std::span<const float> values);
  // Every position of `source` (same vertex count): as setPositions(source.positions()), but a
  // chunk the two meshes share costs one comparison and a changed one is shared, not copied.
  // Returns the number of vertices that moved.
  std::size_t takePositions(const Mesh& source);
  // Whether every position equals `other`'s (same vertex count), chunk by chunk.
  bool samePositions(const Mesh& other) const;
  // The vertices (ascending) whose position differs from `other`'s (same vertex count).
  std::vector<int> positionsDifferingFrom(const Mesh& other) const;

  // Edge-connected vertices of v, in edge id order.
  std::span<const int> neighbours(int v) const;
  // Faces using vertex v, ascending, each once.
  std::vector<int> connectedFaces(int v) const;
  const std::vector<std::array<int, 2>>& edges() const { return topology_->adjacency().edges; }

  // Unit face normal by Newell's method; zero for a face without area.
  Vec3f faceNormal(int face) const;
  // The explicit normal of v when one is set, else the angle-weighted average of the unit normals
  // of the faces around v (each face weighted by its corner angle at v), normalised; zero when
  // the faces around v have no area.
  Vec3f vertexNormal(int v) const;
  std::vector<Vec3f> vertexNormals() const;
  // Sets per-vertex normals (size numVertices()). A normal equal to the computed one is not kept
  // as explicit, so writing back the normals read from the same positions changes nothing.
  void setVertexNormals(std::span<const Vec3f> normals);
  // As setVertexNormals(source.vertexNormals()) (same vertex count). When both meshes share
  // topology and positions, their computed normals agree, so only explicit normals are looked at.
  void takeVertexNormals(const Mesh& source);
  bool hasExplicitNormal(int v) const;
  void clearExplicitNormals();

  // The explicit normals (NaN x where a vertex has none), or an empty store when no vertex has
  // one. Like positionStore(), a copy shares its chunks and a write clones only its chunk, so
  // comparing chunks with a kept copy finds what changed.
  const ChunkedArray<Vec3f, 8>& explicitNormalStore() const { return explicitNormals_; }

  Box3 boundingBox() const;

  // The ray index over the fan triangles, built on first use and refitted after moves.
  const RayIndex& rayIndex() const;

  // Bytes of a complete, unshared copy of this mesh's data (computed normals included, as
  // copies carry them).
  std::size_t fullBytes() const;

 private:
  Mesh(std::shared_ptr<const MeshTopology> topology, PointStore positions);
  void noteMoved(int v) const;
  void dropDerived() const;

  PointStore positions_;
  std::shared_ptr<const MeshTopology> topology_;
  std::shared_ptr<const MeshUVs> uvs_;
  ChunkedArray<Vec3f, 8> explicitNormals_;  // empty, or NaN x where a vertex has none

  mutable std::unique_ptr<NormalCache> normals_;
  void borrowRayIndex(const Mesh& other);

  mutable std::shared_ptr<RayIndex> rayIndex_;      // only this mesh holds it
  mutable std::weak_ptr<const RayIndex> borrowed_;  // the original's index, while this has none
  mutable std::uint64_t borrowedVersion_ = 0;       // its version when borrowed
  mutable std::vector<int>
      rayIndexMoved_;  // vertices moved since the (borrowed) index was refitted
  mutable std::optional<Box3> bounds_;
};

// The broken invariants of a mesh, one text each; empty when the mesh is sound.
std::vector<std::string> validate(const Mesh& mesh);

}  // namespace host
