// Mesh buffers: a full build, and updates that rewrite only the slots and corners whose
// position, normal or face normal can have changed, uploaded as merged contiguous ranges.
#include "render/MeshBuffers.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host::render {
namespace {

// Mirrors a mesh into three GL buffers: slots of position and normal, triangle corner indices, and
// edge indices. Slots below numVertices_ belong to the vertices by id; those above are split
// slots, each serving at most one corner that shows its face's normal. An update compares the mesh
// with the stores kept from the last one, then either rebuilds or rewrites what the changes reach
// in slots_ and corners_ and uploads those ranges. Each run of triangles also keeps a box that
// drawSurface tests against the view. The GL calls, those in release included, need the owning
// context current.
constexpr std::size_t kSlotFloats = 6;
constexpr std::size_t kSlotBytes = kSlotFloats * sizeof(float);

// A corner takes its vertex's normal unless that normal leans further than about 40 degrees from
// the face's: then the face's own normal, so box corners show hard edges while curved surfaces
// stay smooth.
constexpr float kSmoothCosine = 0.766f;

// With unit normals the dot product is the cosine. A vertex normal of (0.577, 0.577, 0.577)
// against a face normal of (1, 0, 0) gives 0.577, below 0.766, so that corner is split. A NaN
// compares false and splits the corner too.
bool smoothCorner(const Vec3f& n, const Vec3f& faceNormal) {
  return n.x * faceNormal.x + n.y * faceNormal.y + n.z * faceNormal.z >= kSmoothCosine;
}

// Comparing bits lets an unchanged NaN count as equal, where == would report it as changed on each
// update. 0 and -0 count as different, which costs only a needless rewrite.
bool sameBits(const Vec3f& a, const Vec3f& b) { return std::memcmp(&a, &b, sizeof(Vec3f)) == 0; }

// Dirty ranges closer than this many elements are sent as one upload: a few bytes resent cost
// less than another call.
constexpr std::size_t kSlotGap = 16;
// Counted in elements of different size: 96 four-byte corner indices and 16 slots of 24 bytes both
// come to 384 bytes.
constexpr std::size_t kCornerGap = 96;

// Uploads the listed elements of `data` (sorted afterwards, duplicates allowed) to the buffer
// bound at `target`, one glBufferSubData per run of nearby elements.
template <class T>
void uploadRuns(GLenum target, std::vector<std::uint32_t>& dirty, const T* data,
                std::size_t elementSize, std::size_t gap, BufferUpdate& stats) {
  if (dirty.empty()) return;
  std::sort(dirty.begin(), dirty.end());
  std::size_t i = 0;
  // With gap 16, dirty elements 3, 5 and 30 give two uploads: 5 is within 4 + 16 and extends the
  // run to [3, 6), while 30 is beyond 6 + 16 and starts [30, 31). A duplicate leaves end where it
  // is. Clean elements inside a run are resent from data, so data must be current throughout.
  while (i < dirty.size()) {
    const std::size_t begin = dirty[i];
    std::size_t end = begin + 1;
    while (++i < dirty.size() && dirty[i] <= end + gap)
      end = std::max<std::size_t>(end, dirty[i] + 1);
    const std::size_t perElement = elementSize / sizeof(T);
    glBufferSubData(target, GLintptr(begin * elementSize), GLsizeiptr((end - begin) * elementSize),
                    data + begin * perElement);
    stats.bytes += (end - begin) * elementSize;
    ++stats.uploads;
  }
}

}  // namespace

BufferUpdate& BufferUpdate::operator+=(const BufferUpdate& o) {
  rebuilt = rebuilt || o.rebuilt;
  vertices += o.vertices;
  corners += o.corners;
  bytes += o.bytes;
  uploads += o.uploads;
  return *this;
}

MeshBuffers::~MeshBuffers() { release(); }

void MeshBuffers::release() {
  // The three names are generated together in rebuild, so a nonzero vertexBuffer_ stands for all
  // of them. Zeroing it makes a second release do nothing and sends the next update to rebuild.
  if (vertexBuffer_) {
    const GLuint names[] = {vertexBuffer_, cornerBuffer_, edgeBuffer_};
    glDeleteBuffers(3, names);
  }
  vertexBuffer_ = cornerBuffer_ = edgeBuffer_ = 0;
  slotCapacity_ = edgeIndices_ = 0;
  topology_.reset();
  positions_ = {};
  explicitNormals_ = {};
  slots_ = {};
  corners_ = {};
  freeSplits_ = {};
  runBounds_ = {};
  faceStamp_ = {};
  vertexStamp_ = {};
  numVertices_ = 0;
}

void MeshBuffers::writeSlot(std::uint32_t slot, const Vec3f& p, const Vec3f& n) {
  float* out = &slots_[std::size_t(slot) * kSlotFloats];
  out[0] = p.x, out[1] = p.y, out[2] = p.z;
  out[3] = n.x, out[4] = n.y, out[5] = n.z;
}

// Freed slots are reused before slots_ grows. Growth may move the array, so no pointer into slots_
// may be held across this call, and it enlarges only the CPU copy: ensureSlotCapacity must run
// before the new slot is uploaded.
std::uint32_t MeshBuffers::takeSplitSlot() {
  if (!freeSplits_.empty()) {
    const std::uint32_t slot = freeSplits_.back();
    freeSplits_.pop_back();
    return slot;
  }
  const std::size_t slot = slots_.size() / kSlotFloats;
  slots_.resize(slots_.size() + kSlotFloats);
  return std::uint32_t(slot);
}

// Points a corner at its vertex's shared slot or at a split slot of its own, and returns whether
// its index changed. A corner that stays split returns false, yet its slot is rewritten and listed
// as dirty, so callers must handle both results. In the smooth case nothing is written: the caller
// must already have filled slot v. The previous corners_ entry must be valid, since it tells
// whether there is a split slot to keep or free.
bool MeshBuffers::placeCorner(std::size_t corner, int v, const Vec3f& vertexNormal,
                              const Vec3f& faceNormal, const Vec3f& p,
                              std::vector<std::uint32_t>& dirtySlots) {
  const std::uint32_t current = corners_[corner];
  const bool isSplit = current >= std::uint32_t(numVertices_);
  if (smoothCorner(vertexNormal, faceNormal)) {
    if (!isSplit) return false;
    freeSplits_.push_back(current);
    corners_[corner] = std::uint32_t(v);
    return true;
  }
  const std::uint32_t slot = isSplit ? current : takeSplitSlot();
  writeSlot(slot, p, faceNormal);
  dirtySlots.push_back(slot);
  corners_[corner] = slot;
  return slot != current;
}

void MeshBuffers::boundRun(std::size_t run) {
  const std::size_t begin = run * kRunTriangles * 3;
  const std::size_t end = std::min(corners_.size(), begin + kRunTriangles * 3);
  Bounds box{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
  for (std::size_t c = begin; c < end; ++c) {
    const float* p = &slots_[std::size_t(corners_[c]) * kSlotFloats];
    for (int k = 0; k < 3; ++k) {
      // The running bound comes first so that a NaN coordinate, which compares false, leaves it
      // unchanged.
      box.min[k] = std::min(box.min[k], p[k]);
      box.max[k] = std::max(box.max[k], p[k]);
    }
  }
  runBounds_[run] = box;
}

void MeshBuffers::remember(const Mesh& mesh) {
  topology_ = mesh.sharedTopology();
  positions_ = mesh.positionStore();
  explicitNormals_ = mesh.explicitNormalStore();
  numVertices_ = mesh.numVertices();
}

BufferUpdate MeshBuffers::rebuild(const Mesh& mesh) {
  BufferUpdate stats;
  stats.rebuilt = true;
  numVertices_ = mesh.numVertices();
  const std::vector<Vec3f> normals = mesh.vertexNormals();
  const Mesh::PointStore& points = mesh.positionStore();
  slots_.assign(std::size_t(numVertices_) * kSlotFloats, 0.0f);
  for (int v = 0; v < numVertices_; ++v) writeSlot(std::uint32_t(v), points[v], normals[v]);
  freeSplits_.clear();

  const MeshTopology& topology = mesh.topology();
  corners_.assign(std::size_t(topology.numTriangles()) * 3, 0);
  std::vector<std::uint32_t> unusedDirty;
  for (int f = 0; f < topology.numFaces(); ++f) {
    const Vec3f faceNormal = mesh.faceNormal(f);
    const std::span<const int> ids = topology.faceVertices(f);
    const std::size_t first = std::size_t(topology.firstTriangle(f)) * 3;
    for (std::size_t k = 0; k + 2 < ids.size(); ++k) {
      // Fan triangles share the face's first vertex: a quad (a, b, c, d) gives (a, b, c) and (a,
      // c, d). If its first triangle is number 10, the last corner has k = 1, j = 2 and index 30 +
      // 3 + 2 = 35.
      const int tri[3] = {ids[0], ids[k + 1], ids[k + 2]};
      for (int j = 0; j < 3; ++j) {
        const std::size_t corner = first + 3 * k + std::size_t(j);
        const int v = tri[j];
        // placeCorner reads the current entry, so it must start at the vertex's own slot, meaning
        // not split.
        corners_[corner] = std::uint32_t(v);
        placeCorner(corner, v, normals[v], faceNormal, points[v], unusedDirty);
        unusedDirty.clear();
      }
    }
  }
  runBounds_.resize((corners_.size() / 3 + kRunTriangles - 1) / kRunTriangles);
  for (std::size_t run = 0; run < runBounds_.size(); ++run) boundRun(run);
  std::vector<std::uint32_t> edges;
  edges.reserve(mesh.edges().size() * 2);
  for (const auto& e : mesh.edges())
    edges.insert(edges.end(), {std::uint32_t(e[0]), std::uint32_t(e[1])});
  edgeIndices_ = edges.size();

  if (!vertexBuffer_) {
    GLuint names[3] = {0, 0, 0};
    glGenBuffers(3, names);
    vertexBuffer_ = names[0], cornerBuffer_ = names[1], edgeBuffer_ = names[2];
  }
  // Room for some more split slots, so a stroke that sharpens a few corners does not reallocate.
  slotCapacity_ = 0;
  // The zero capacity set above forces a fresh allocation and a full slot upload, even if the old
  // buffer was large enough.
  ensureSlotCapacity(stats);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cornerBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(corners_.size() * sizeof(std::uint32_t)),
               corners_.data(), GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, edgeBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(edges.size() * sizeof(std::uint32_t)),
               edges.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  stats.vertices = std::size_t(numVertices_);
  stats.corners = corners_.size();
  stats.bytes += (corners_.size() + edges.size()) * sizeof(std::uint32_t);
  // Only the corner and edge buffers are counted here; ensureSlotCapacity has already counted the
  // slot upload.
  stats.uploads += 2;
  remember(mesh);
  // Emptied stamps make the next incremental update size them for the new topology.
  faceStamp_.clear();
  vertexStamp_.clear();
  return stats;
}

void MeshBuffers::ensureSlotCapacity(BufferUpdate& stats) {
  const std::size_t used = slots_.size() / kSlotFloats;
  if (used <= slotCapacity_ && slotCapacity_ > 0) return;
  // 1000 used slots get room for 1000 + 62 + 256 = 1318. glBufferData discards the old contents,
  // so all used slots are sent again, not just the new ones.
  slotCapacity_ = used + used / 16 + 256;
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(slotCapacity_ * kSlotBytes), nullptr, GL_DYNAMIC_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(used * kSlotBytes), slots_.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  stats.bytes += used * kSlotBytes;
  ++stats.uploads;
}

// Lists vertices whose position or explicit normal differs from the remembered stores; false asks
// for a rebuild. Chunks still shared with the mesh are skipped without reading them. A vertex that
// changed in both stores is listed twice, which update filters with its stamps. The limit is
// tested after each compared chunk, so the list can overshoot it before the function gives up: for
// 1000 vertices it is 266.
bool MeshBuffers::changedVertices(const Mesh& mesh, std::vector<int>& changed) const {
  const Mesh::PointStore& now = mesh.positionStore();
  const ChunkedArray<Vec3f, 8>& normals = mesh.explicitNormalStore();
  if (now.size() != positions_.size() || normals.size() != explicitNormals_.size()) return false;
  // Past a quarter of the vertices, a rebuild is cheaper than following each change.
  const std::size_t limit = std::size_t(numVertices_) / 4 + 16;
  constexpr std::size_t kChunk = Mesh::PointStore::kChunkSize;
  const auto collect = [&](const ChunkedArray<Vec3f, 8>& mine,
                           const ChunkedArray<Vec3f, 8>& theirs) {
    for (std::size_t c = 0; c < mine.chunkCount(); ++c) {
      if (mine.sameChunk(c, theirs)) continue;
      const Vec3f* a = mine.chunkData(c);
      const Vec3f* b = theirs.chunkData(c);
      for (std::size_t k = 0; k < mine.chunkLength(c); ++k)
        if (!sameBits(a[k], b[k])) changed.push_back(int(c * kChunk + k));
      if (changed.size() > limit) return false;
    }
    return true;
  };
  return collect(now, positions_) && collect(normals, explicitNormals_);
}

BufferUpdate MeshBuffers::update(const Mesh& mesh) {
  // Corner and edge indices are laid out for one topology, so another topology object forces a
  // rebuild.
  if (!vertexBuffer_ || mesh.sharedTopology() != topology_) return rebuild(mesh);
  std::vector<int> changed;
  if (!changedVertices(mesh, changed)) return rebuild(mesh);
  BufferUpdate stats;
  if (changed.empty()) {
    remember(mesh);  // equal content in other chunks: share them, so the next look is cheap
    return stats;
  }
  const MeshTopology& topology = mesh.topology();
  const MeshAdjacency& adjacency = topology.adjacency();
  if (faceStamp_.empty()) {
    faceStamp_.assign(std::size_t(topology.numFaces()), 0);
    vertexStamp_.assign(std::size_t(numVertices_), 0);
  }
  // Each update takes two new stamp values. Restarting before the counter wraps keeps an old stamp
  // from matching a new one; 0 is left to mean not visited.
  if (stamp_ > UINT32_MAX - 4) {
    std::fill(faceStamp_.begin(), faceStamp_.end(), 0);
    std::fill(vertexStamp_.begin(), vertexStamp_.end(), 0);
    stamp_ = 0;
  }
  const auto forFacesAround = [&](int v, auto&& fn) {
    for (int i = adjacency.vertexCornerOffsets[v]; i < adjacency.vertexCornerOffsets[v + 1]; ++i)
      fn(adjacency.cornerFace[adjacency.vertexCorners[i]]);
  };

  // A moved vertex changes the normals of its faces, and through them the normals of every
  // vertex of those faces; a corner's look depends on its vertex and its face.
  const std::uint32_t touched = ++stamp_;
  std::vector<int> normalFaces, vertices;
  for (const int v : changed) {
    if (vertexStamp_[v] != touched) vertexStamp_[v] = touched, vertices.push_back(v);
    forFacesAround(v, [&](int f) {
      if (faceStamp_[f] != touched) faceStamp_[f] = touched, normalFaces.push_back(f);
    });
  }
  for (const int f : normalFaces)
    for (const int v : topology.faceVertices(f))
      if (vertexStamp_[v] != touched) vertexStamp_[v] = touched, vertices.push_back(v);

  std::vector<std::uint32_t> dirtySlots, dirtyCorners, dirtyRuns;
  const Mesh::PointStore& points = mesh.positionStore();
  for (const int v : vertices) {
    writeSlot(std::uint32_t(v), points[v], mesh.vertexNormal(v));
    dirtySlots.push_back(std::uint32_t(v));
  }
  // A second stamp value is needed because faces marked in the first pass must be visited again
  // here. This pass reaches further, to all faces around any vertex whose normal may have changed,
  // since their corners may switch between smooth and split.
  const std::uint32_t redrawn = ++stamp_;
  for (const int v : vertices)
    forFacesAround(v, [&](int f) {
      if (faceStamp_[f] == redrawn) return;
      faceStamp_[f] = redrawn;
      const Vec3f faceNormal = mesh.faceNormal(f);
      const std::span<const int> ids = topology.faceVertices(f);
      const std::size_t first = std::size_t(topology.firstTriangle(f)) * 3;
      // The face's triangles may straddle two runs: both are bounded anew.
      dirtyRuns.push_back(std::uint32_t(first / 3 / kRunTriangles));
      // A face of n vertices has n - 2 triangles, so its last is first / 3 + n - 3: a pentagon
      // starting at triangle 10 ends at 12.
      dirtyRuns.push_back(std::uint32_t((first / 3 + ids.size() - 3) / kRunTriangles));
      for (std::size_t k = 0; k + 2 < ids.size(); ++k) {
        const int tri[3] = {ids[0], ids[k + 1], ids[k + 2]};
        for (int j = 0; j < 3; ++j) {
          const std::size_t corner = first + 3 * k + std::size_t(j);
          const int u = tri[j];
          if (placeCorner(corner, u, mesh.vertexNormal(u), faceNormal, points[u], dirtySlots))
            dirtyCorners.push_back(std::uint32_t(corner));
          ++stats.corners;
        }
      }
    });
  stats.vertices = vertices.size();
  std::sort(dirtyRuns.begin(), dirtyRuns.end());
  dirtyRuns.erase(std::unique(dirtyRuns.begin(), dirtyRuns.end()), dirtyRuns.end());
  // Boxes are read through corners_ and slots_, so they are computed only after all slots and
  // corners are rewritten.
  for (const std::uint32_t run : dirtyRuns) boundRun(run);

  const std::size_t capacityBefore = slotCapacity_;
  ensureSlotCapacity(stats);  // a reallocation uploads every slot
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  if (slotCapacity_ == capacityBefore)
    uploadRuns(GL_ARRAY_BUFFER, dirtySlots, slots_.data(), kSlotBytes, kSlotGap, stats);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cornerBuffer_);
  // The topology is unchanged, so the corner count is too, and this buffer never needs
  // reallocating here.
  uploadRuns(GL_ELEMENT_ARRAY_BUFFER, dirtyCorners, corners_.data(), sizeof(std::uint32_t),
             kCornerGap, stats);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

  // Keep the chunks just uploaded: from here on they compare as one pointer each.
  for (std::size_t c = 0; c < positions_.chunkCount(); ++c)
    if (!positions_.sameChunk(c, points)) positions_.shareChunk(c, points);
  // Explicit normals need the same sharing, or the next changedVertices would compare these chunks
  // again and report the same vertices.
  const ChunkedArray<Vec3f, 8>& normals = mesh.explicitNormalStore();
  for (std::size_t c = 0; c < explicitNormals_.chunkCount(); ++c)
    if (!explicitNormals_.sameChunk(c, normals)) explicitNormals_.shareChunk(c, normals);
  return stats;
}

namespace {

// Whether the box may reach the view volume: false only when all eight corners lie beyond one
// of its six planes (-w <= x, y, z <= w in clip space), which holds whatever the sign of w.
bool mayBeSeen(const float* min, const float* max, const double* m) {
  int outside[6] = {0, 0, 0, 0, 0, 0};
  for (int corner = 0; corner < 8; ++corner) {
    const double x = corner & 1 ? max[0] : min[0];
    const double y = corner & 2 ? max[1] : min[1];
    const double z = corner & 4 ? max[2] : min[2];
    double clip[4];
    // The matrix is stored column by column and applied to (x, y, z, 1).
    for (int r = 0; r < 4; ++r) clip[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    for (int axis = 0; axis < 3; ++axis) {
      outside[2 * axis] += clip[axis] > clip[3];
      outside[2 * axis + 1] += clip[axis] < -clip[3];
    }
  }
  // All eight corners must fail the same plane. A box beyond different planes at different corners
  // is kept, so some unseen runs are drawn but no visible one is dropped.
  for (const int n : outside)
    if (n == 8) return false;
  return true;
}

}  // namespace

// Draws the triangles, culled by run when objectToClip is given and whole when it is null, and
// returns how many were submitted. Positions and normals are interleaved in one buffer, hence the
// shared stride and the normal offset of three floats.
std::size_t MeshBuffers::drawSurface(const double* objectToClip) const {
  if (corners_.empty()) return 0;
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, GLsizei(kSlotBytes), nullptr);
  glNormalPointer(GL_FLOAT, GLsizei(kSlotBytes), reinterpret_cast<const void*>(3 * sizeof(float)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cornerBuffer_);
  // The index range saves the GL a scan of the corners after each corner upload.
  const GLuint lastSlot = GLuint(slots_.size() / kSlotFloats - 1);
  const auto draw = [&](std::size_t begin, std::size_t end) {
    glDrawRangeElements(GL_TRIANGLES, 0, lastSlot, GLsizei(end - begin), GL_UNSIGNED_INT,
                        reinterpret_cast<const void*>(begin * sizeof(std::uint32_t)));
  };
  std::size_t drawn = 0;
  if (!objectToClip) {
    draw(0, corners_.size());
    drawn = corners_.size();
  } else {
    // Neighbouring runs in view are drawn with one call, in triangle order as a whole draw.
    std::size_t begin = 0, end = 0;
    for (std::size_t run = 0; run < runBounds_.size(); ++run) {
      const std::size_t runBegin = run * kRunTriangles * 3;
      const std::size_t runEnd = std::min(corners_.size(), runBegin + kRunTriangles * 3);
      if (!mayBeSeen(runBounds_[run].min, runBounds_[run].max, objectToClip)) continue;
      // A gap in the visible runs ends the pending range. With runs 0, 1 and 3 in view, runs 0 and
      // 1 go out as one call when run 3 is reached, and run 3 is drawn after the loop.
      if (runBegin != end) {
        if (end > begin) draw(begin, end);
        begin = runBegin;
      }
      end = runEnd;
      drawn += runEnd - runBegin;
    }
    if (end > begin) draw(begin, end);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return drawn / 3;
}

void MeshBuffers::drawEdges() const {
  if (edgeIndices_ == 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, GLsizei(kSlotBytes), nullptr);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, edgeBuffer_);
  // Edges index the vertices' own slots, never split ones, so the range ends at numVertices_ - 1
  // and moved vertices need no change to the edge buffer.
  glDrawRangeElements(GL_LINES, 0, GLuint(numVertices_ - 1), GLsizei(edgeIndices_), GL_UNSIGNED_INT,
                      nullptr);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace host::render
