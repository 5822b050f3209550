// One mesh's drawing data in OpenGL buffers, kept from frame to frame and brought up to date only
// where positions or explicit normals changed since the last upload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "mesh/Mesh.h"

namespace host::render {

// What one update sent to the GL.
struct BufferUpdate {
  bool rebuilt = false;      // every buffer was filled anew
  std::size_t vertices = 0;  // mesh vertices rewritten (all of them on a rebuild)
  std::size_t corners = 0;   // triangle corners recomputed
  std::size_t bytes = 0;     // bytes uploaded
  std::size_t uploads = 0;   // buffer uploads (one per contiguous dirty range)

  BufferUpdate& operator+=(const BufferUpdate& o);
};

// The buffers of one mesh in the current OpenGL context:
// - vertex slots, six floats each (position, normal): slot v < numVertices is vertex v with its
//   vertex normal; slots above hold "split" copies of a vertex with a face's normal, for corners
//   whose vertex normal leans too far from the face's (hard edges);
// - the fan triangles' corners as slot indices, three per triangle, in triangle order;
// - the edges as vertex pairs.
// Every GL call needs the context the buffers were made in to be current; release() before the
// context goes. Kept positions share the mesh's copy-on-write chunks, so an edit clones only the
// chunks it writes and the next update compares one pointer per unchanged chunk.
class MeshBuffers {
 public:
  MeshBuffers() = default;
  ~MeshBuffers();  // releases the GL buffers: the context must be current
  MeshBuffers(const MeshBuffers&) = delete;
  MeshBuffers& operator=(const MeshBuffers&) = delete;

  // Brings the buffers up to date with `mesh`: a rebuild when its faces are not the ones last
  // uploaded (or many vertices changed), else only the slots and corners around changed vertices.
  BufferUpdate update(const Mesh& mesh);

  // Draws the triangles lit (normal array on) or the edges as lines, with the model-view matrix
  // and material already set. Leave the array and element buffer bindings at 0. Given the
  // object-to-clip matrix (column-major, as OpenGL keeps it), runs of triangles whose bounding
  // box lies wholly outside the view volume are skipped: they could not colour a pixel, so the
  // picture is the same. Returns the number of triangles drawn.
  std::size_t drawSurface(const double* objectToClip = nullptr) const;
  void drawEdges() const;

  // Triangles in one run that is drawn or skipped as a whole.
  static constexpr std::size_t kRunTriangles = 8192;

  // Deletes the GL buffers and forgets the mesh; the next update rebuilds.
  void release();

 private:
  BufferUpdate rebuild(const Mesh& mesh);
  // Vertices whose position or explicit normal differs from what was last uploaded; false when
  // the difference is too large (or of a kind) that a rebuild handles better.
  bool changedVertices(const Mesh& mesh, std::vector<int>& changed) const;
  void writeSlot(std::uint32_t slot, const Vec3f& p, const Vec3f& n);
  // Sets the corner's slot (its vertex, or a split with the face normal); returns whether the
  // corner's index changed. New split slots go to `dirtySlots`.
  bool placeCorner(std::size_t corner, int v, const Vec3f& vertexNormal, const Vec3f& faceNormal,
                   const Vec3f& p, std::vector<std::uint32_t>& dirtySlots);
  std::uint32_t takeSplitSlot();
  void ensureSlotCapacity(BufferUpdate& stats);
  void remember(const Mesh& mesh);
  void boundRun(std::size_t run);

  unsigned vertexBuffer_ = 0, cornerBuffer_ = 0, edgeBuffer_ = 0;
  std::size_t slotCapacity_ = 0;  // slots the GL vertex buffer holds
  std::size_t edgeIndices_ = 0;

  // What was uploaded: the faces, positions and explicit normals it came from.
  std::shared_ptr<const MeshTopology> topology_;
  Mesh::PointStore positions_;
  ChunkedArray<Vec3f, 8> explicitNormals_;

  std::vector<float> slots_;            // six floats per slot, as in the GL buffer
  std::vector<std::uint32_t> corners_;  // slot per triangle corner, as in the GL buffer
  std::vector<std::uint32_t> freeSplits_;
  struct Bounds {
    float min[3], max[3];
  };
  std::vector<Bounds> runBounds_;  // object-space box of each run's corners
  int numVertices_ = 0;

  // Scratch for updates: stamps mark faces and vertices already visited in one update.
  std::vector<std::uint32_t> faceStamp_, vertexStamp_;
  std::uint32_t stamp_ = 0;
};

}  // namespace host::render
