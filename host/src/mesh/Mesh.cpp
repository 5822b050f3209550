// The kernel mesh: construction, copy-on-write position edits, normals and derived caches.
#include "mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <kelpra/Limits.h>

#include "core/ParallelJobs.h"
#include "mesh/RayIndex.h"

namespace host {

// Face and vertex normals of the current positions. The normals are stored copy-on-write like
// the positions, so a mesh copy keeps them for the price of the chunk tables and an update after
// a small edit clones only the chunks it touches. Moves only note the vertex: the faces around a
// moved vertex, and the vertices of those faces, hold stale entries until the next update, and a
// read of one such normal in between computes it from the positions instead (the same value).
struct NormalCache {
  ChunkedArray<Vec3f, 8> face, vertex;
  std::vector<int> moved;             // vertices moved since the last update, each once
  std::vector<std::uint8_t> pending;  // 1 for the vertices in `moved`; scratch, not copied
  std::size_t directReads = 0;        // stale vertex normals computed since the last update
  // An entry equal to `stamp` means that face or vertex was already recomputed in the current
  // pass. They stay empty until refreshNormals first does a partial update, also in a copied
  // cache.
  std::vector<std::uint32_t> faceStamp, vertexStamp;  // scratch for updates, not copied
  // Raised by one before each partial update, so all older marks become stale without clearing the
  // arrays. The first pass runs with 1, which differs from the initial 0 entries.
  std::uint32_t stamp = 0;

  NormalCache() = default;
  // `moved` has to come along: the copied normals are still out of date for those vertices, while
  // the mesh copy already has their new positions.
  NormalCache(const NormalCache& o) : face(o.face), vertex(o.vertex), moved(o.moved) {}

  // Whether v moved since the last update.
  bool isPending(int v) {
    if (moved.empty()) return false;
    if (pending.empty()) {  // a copy: its flags are made when first asked
      pending.assign(vertex.size(), 0);
      for (const int u : moved) pending[std::size_t(u)] = 1;
    }
    return pending[std::size_t(v)] != 0;
  }
};

namespace {

// Stored in x of an explicit normal to mean "none set here". It never compares equal to itself, so
// test it with std::isnan, as hasExplicitNormal does.
constexpr float kNoNormal = NAN;

// Compares bits, not values: 0.0 and -0.0 count as different, and a NaN equals a NaN with the same
// bits. Every "moved" decision below rests on this.
bool sameBits(const Vec3f& a, const Vec3f& b) { return std::memcmp(&a, &b, sizeof(Vec3f)) == 0; }

// Calls each(k) for every k below n where a[k] and b[k] differ bit for bit. Runs of 16
// positions are compared as whole words first, so alike runs cost no test per position.
template <class Each>
void forEachDiffering(const Vec3f* a, const Vec3f* b, std::size_t n, const Each& each) {
  constexpr std::size_t kRun = 16, kWords = kRun * sizeof(Vec3f) / sizeof(std::uint64_t);
  std::size_t k = 0;
  for (; k + kRun <= n; k += kRun) {
    std::uint64_t wa[kWords], wb[kWords], diff = 0;
    std::memcpy(wa, a + k, sizeof wa);
    std::memcpy(wb, b + k, sizeof wb);
    for (std::size_t w = 0; w < kWords; ++w) diff |= wa[w] ^ wb[w];
    if (diff == 0) continue;
    for (std::size_t j = k; j < k + kRun; ++j)
      if (!sameBits(a[j], b[j])) each(j);
  }
  for (; k < n; ++k)
    if (!sameBits(a[k], b[k])) each(k);
}

// Faults in a face list, one text each.
std::vector<std::string> checkFaces(int numVertices, std::span<const int> offsets,
                                    std::span<const int> ids) {
  std::vector<std::string> errors;
  if (offsets.empty() || offsets[0] != 0) errors.push_back("face offsets must start at 0");
  // No new face is examined once 20 errors are listed, so badly broken input gives a short report.
  for (std::size_t f = 0; f + 1 < offsets.size() && errors.size() < 20; ++f) {
    const int n = offsets[f + 1] - offsets[f];
    if (n < 3) {
      errors.push_back("face " + std::to_string(f) + " has " + std::to_string(n) +
                       " vertices (at least 3 needed)");
      continue;
    }
    // Must come before the loop below, which reads ids up to this offset. Nothing after this face
    // is checked either.
    if (offsets[f + 1] > int(ids.size())) {
      errors.push_back("face " + std::to_string(f) + " runs past the face-vertex list");
      break;
    }
    for (int c = offsets[f]; c < offsets[f + 1]; ++c)
      if (ids[c] < 0 || ids[c] >= numVertices) {
        errors.push_back("face " + std::to_string(f) + " uses vertex " + std::to_string(ids[c]) +
                         ", out of range 0.." + std::to_string(numVertices - 1));
        break;
      }
  }
  // Reported only when nothing else is wrong. Example: one face of 3 vertices with 4 ids given
  // passes the loop but leaves an id over, so offsets.back() is 3 against 4.
  if (!offsets.empty() && errors.empty() && offsets.back() != int(ids.size()))
    errors.push_back("face counts add up to " + std::to_string(offsets.back()) + ", but " +
                     std::to_string(ids.size()) + " face-vertex ids are given");
  return errors;
}

// An empty cornerUVs is accepted and means no UV is assigned to a face-vertex. Otherwise there
// must be one id per face-vertex, each indexing `u`; only the first id out of range is reported.
std::vector<std::string> checkUVs(const MeshUVs& uvs, int numCorners) {
  std::vector<std::string> errors;
  if (uvs.u.size() != uvs.v.size()) errors.push_back("UV u and v arrays differ in length");
  if (!uvs.cornerUVs.empty() && int(uvs.cornerUVs.size()) != numCorners)
    errors.push_back("UV ids: " + std::to_string(uvs.cornerUVs.size()) + " given for " +
                     std::to_string(numCorners) + " face-vertices");
  for (std::size_t c = 0; c < uvs.cornerUVs.size(); ++c)
    if (uvs.cornerUVs[c] < 0 || uvs.cornerUVs[c] >= int(uvs.u.size())) {
      errors.push_back("face-vertex " + std::to_string(c) + " uses UV " +
                       std::to_string(uvs.cornerUVs[c]) + ", out of range");
      break;
    }
  return errors;
}

// Newell's method: sums over all edges, so it also handles faces that are not flat or not convex.
// Coordinates are taken relative to the first vertex to keep the products small far from the
// origin. For the unit square (0,0), (1,0), (1,1), (0,1) in the xy plane only the edge from (1,1)
// to (0,1) adds to n.z, giving (1-0)*(1+1) = 2, twice the area, so the normal points to +z. The
// face must have at least one vertex.
Vec3d newellNormal(const Mesh& mesh, int face) {
  const auto ids = mesh.faceVertices(face);
  const Vec3d o(mesh.position(ids[0]));
  Vec3d n;
  // Starting from the last vertex brings in the closing edge, from last to first.
  Vec3d prev = Vec3d(mesh.position(ids.back())) - o;
  for (const int id : ids) {
    const Vec3d cur = Vec3d(mesh.position(id)) - o;
    n.x += (prev.y - cur.y) * (prev.z + cur.z);
    n.y += (prev.z - cur.z) * (prev.x + cur.x);
    n.z += (prev.x - cur.x) * (prev.y + cur.y);
    prev = cur;
  }
  return normalized(n);
}

// Angle-weighted sum of the face normals around v (faceNormal(f) gives the unit normal of face
// f), normalised.
template <class FaceNormal>
Vec3f angleWeightedNormal(const Mesh& mesh, const FaceNormal& faceNormal, int v) {
  const MeshAdjacency& adj = mesh.topology().adjacency();
  const auto offsets = mesh.topology().faceOffsets();
  const auto fv = mesh.topology().faceVertexIds();
  const Vec3d p(mesh.position(v));
  Vec3d sum;
  for (int i = adj.vertexCornerOffsets[v]; i < adj.vertexCornerOffsets[v + 1]; ++i) {
    const int c = adj.vertexCorners[i], f = adj.cornerFace[c];
    const int base = offsets[f], n = offsets[f + 1] - base, k = c - base;
    const Vec3d e1 = Vec3d(mesh.position(fv[base + (k + 1) % n])) - p;
    const Vec3d e2 = Vec3d(mesh.position(fv[base + (k + n - 1) % n])) - p;
    const double angle = std::atan2(length(cross(e1, e2)), dot(e1, e2));
    sum += Vec3d(faceNormal(f)) * angle;
  }
  return normalized(sum).toFloat();
}

// Calls body(begin, end) for blocks covering 0 .. count - 1, on worker threads (this one alone
// for a small count). For work whose every element is computed on its own, so the results are
// the same however the blocks fall.
template <class Body>
void inBlocks(std::size_t count, const Body& body) {
  constexpr std::size_t kBlock = 1 << 14;
  if (count <= kBlock) {
    body(std::size_t(0), count);
    return;
  }
  runJobs((count + kBlock - 1) / kBlock,
          [&](std::size_t i) { body(i * kBlock, std::min(count, (i + 1) * kBlock)); }, nullptr,
          [](std::size_t) { return 0; });
}

}  // namespace

// A single offset of 0 describes zero faces, keeping the rule that offsets hold one entry more
// than there are faces.
Mesh::Mesh()
    : topology_(std::make_shared<MeshTopology>(0, std::vector<int>{0}, std::vector<int>{})),
      uvs_(std::make_shared<MeshUVs>()) {}

// Takes its arguments unchecked: the number of positions must equal the topology's vertex count.
// create() checks its input before coming here, and validate() reports a mismatch.
Mesh::Mesh(std::shared_ptr<const MeshTopology> topology, PointStore positions)
    : positions_(std::move(positions)),
      topology_(std::move(topology)),
      uvs_(std::make_shared<MeshUVs>()) {}

// Defined here and not in the header because destroying or moving normals_ needs the complete
// NormalCache, which only this file defines.
Mesh::~Mesh() = default;
Mesh::Mesh(Mesh&&) noexcept = default;
Mesh& Mesh::operator=(Mesh&&) noexcept = default;

static void refreshNormals(const Mesh& mesh, std::unique_ptr<NormalCache>& cache);
// The source's normals brought up to date, so a copy of them carries no list of moves.
static const std::unique_ptr<NormalCache>& updatedNormals(const Mesh& mesh,
                                                          std::unique_ptr<NormalCache>& cache);

Mesh::Mesh(const Mesh& o)
    : positions_(o.positions_),
      topology_(o.topology_),
      uvs_(o.uvs_),
      explicitNormals_(o.explicitNormals_),
      normals_(o.normals_ ? std::make_unique<NormalCache>(*updatedNormals(o, o.normals_))
                          : nullptr),
      bounds_(o.bounds_) {
  borrowRayIndex(o);
}

// Takes a weak reference to o's ray index instead of cloning it, so a copy that never queries rays
// pays nothing. The version is noted so that rayIndex() can tell whether the index has changed
// since.
void Mesh::borrowRayIndex(const Mesh& o) {
  if (o.rayIndex_) {
    borrowed_ = o.rayIndex_;
    borrowedVersion_ = o.rayIndex_->version();
  } else {
    borrowed_ = o.borrowed_;  // a copy of a copy that has not queried yet
    borrowedVersion_ = o.borrowedVersion_;
  }
  // Positions o moved without refitting its index are in this copy too, so the index lags behind
  // them here as well.
  if (!borrowed_.expired()) rayIndexMoved_ = o.rayIndexMoved_;
}

Mesh& Mesh::operator=(const Mesh& o) {
  if (this == &o) return *this;
  positions_ = o.positions_;
  topology_ = o.topology_;
  uvs_ = o.uvs_;
  explicitNormals_ = o.explicitNormals_;
  dropDerived();
  if (o.normals_) normals_ = std::make_unique<NormalCache>(*updatedNormals(o, o.normals_));
  bounds_ = o.bounds_;
  borrowRayIndex(o);
  return *this;
}

std::optional<Mesh> Mesh::create(std::span<const Vec3f> points, std::span<const int> faceCounts,
                                 std::span<const int> faceVertices, std::string* error) {
  if (points.size() > kelpra::limits::kMeshVertices) {
    if (error)
      *error = std::to_string(points.size()) + " vertices is more than the limit of " +
               std::to_string(kelpra::limits::kMeshVertices);
    return std::nullopt;
  }
  std::vector<int> offsets(faceCounts.size() + 1, 0);
  long long total = 0;
  for (std::size_t f = 0; f < faceCounts.size(); ++f) {
    total += std::max(0, faceCounts[f]);
    if (faceCounts[f] < 3 || total > (long long)faceVertices.size()) {
      if (error)
        *error = faceCounts[f] < 3
                     ? "face " + std::to_string(f) + " has " + std::to_string(faceCounts[f]) +
                           " vertices (at least 3 needed)"
                     : "face counts need more face-vertex ids than the " +
                           std::to_string(faceVertices.size()) + " given";
      return std::nullopt;
    }
    offsets[f + 1] = int(total);
  }
  if (points.size() > std::size_t(INT32_MAX)) {
    if (error) *error = "too many vertices";
    return std::nullopt;
  }
  auto errors = checkFaces(int(points.size()), offsets, faceVertices);
  if (!errors.empty()) {
    if (error) *error = errors.front();
    return std::nullopt;
  }
  PointStore store;
  store.assign(points.begin(), points.end());
  return Mesh(
      std::make_shared<MeshTopology>(int(points.size()), std::move(offsets),
                                     std::vector<int>(faceVertices.begin(), faceVertices.end())),
      std::move(store));
}

bool Mesh::setUVs(std::vector<float> u, std::vector<float> v, std::vector<int> cornerUVs,
                  std::string* error) {
  // Built and checked as a new object, so a refused call leaves the old UVs in place, and mesh
  // copies sharing the old object keep theirs after a successful one.
  auto uvs = std::make_shared<MeshUVs>(MeshUVs{std::move(u), std::move(v), std::move(cornerUVs)});
  const auto errors = checkUVs(*uvs, numFaceVertices());
  if (!errors.empty()) {
    if (error) *error = errors.front();
    return false;
  }
  uvs_ = std::move(uvs);
  return true;
}

// Returns -1 without UVs. With face offsets {0, 4, 7}, face 1 and k = 2 read corner 6. k is not
// checked against the face's size.
int Mesh::faceVertexUV(int face, int k) const {
  if (!hasUVs()) return -1;
  return uvs_->cornerUVs[topology_->faceOffsets()[face] + k];
}

void Mesh::noteMoved(int v) const {
  bounds_.reset();
  const std::size_t limit = std::size_t(numVertices()) / 4 + 16;
  if (normals_ && !normals_->isPending(v)) {
    NormalCache& c = *normals_;
    if (c.pending.empty()) c.pending.assign(std::size_t(numVertices()), 0);
    c.pending[std::size_t(v)] = 1;
    c.moved.push_back(v);
    if (c.moved.size() > limit) normals_.reset();  // cheaper to recompute all
  }
  if (rayIndex_ || !borrowed_.expired()) {
    rayIndexMoved_.push_back(v);
    if (rayIndexMoved_.size() > limit) {
      rayIndex_.reset();
      borrowed_.reset();
      rayIndexMoved_.clear();
    }
  }
}

// Explicit normals are not derived from positions and so are kept.
void Mesh::dropDerived() const {
  normals_.reset();
  rayIndex_.reset();
  borrowed_.reset();
  rayIndexMoved_.clear();
  bounds_.reset();
}

void Mesh::setPosition(int v, const Vec3f& p) {
  // Returning early avoids cloning a shared chunk and keeps the caches when nothing changes.
  if (sameBits(positions_[std::size_t(v)], p)) return;
  positions_.set(std::size_t(v), p);
  noteMoved(v);
}

std::size_t Mesh::setPositions(std::size_t first, std::span<const Vec3f> points) {
  std::size_t moved = 0;
  // Without normals or a ray index to follow the moves, only the bounds are dropped, once.
  const bool tracking = normals_ || rayIndex_ || !borrowed_.expired();
  // Points beyond the last vertex are ignored; a `first` past the end writes nothing and returns
  // 0.
  const std::size_t end = std::min(first + points.size(), positions_.size());
  constexpr std::size_t kChunk = PointStore::kChunkSize;
  // Each round handles the part of the range inside one chunk. With chunks of 256, first = 250 and
  // 300 points give 250..255, 256..511 and 512..549.
  for (std::size_t begin = first; begin < end;) {
    const std::size_t c = begin / kChunk, chunkBegin = c * kChunk;
    const std::size_t stop = std::min(end, chunkBegin + positions_.chunkLength(c));
    const Vec3f* cur = positions_.chunkData(c);
    for (std::size_t i = begin; i < stop; ++i) {
      if (sameBits(cur[i - chunkBegin], points[i - first])) continue;
      // Clone the chunk once, then write every changed position in it.
      Vec3f* out = positions_.writableChunk(c);
      // Positions before i are known to be equal. From here on `out` is read, not `cur`, which may
      // still point to the old shared chunk.
      for (std::size_t j = i; j < stop; ++j)
        if (!sameBits(out[j - chunkBegin], points[j - first])) {
          out[j - chunkBegin] = points[j - first];
          // `tracking` is fixed for the whole call; if noteMoved drops a cache midway, later calls
          // simply find nothing to record in.
          if (tracking) noteMoved(int(j));
          ++moved;
        }
      break;
    }
    begin = stop;
  }
  if (moved > 0 && !tracking) bounds_.reset();
  return moved;
}

// Works like setPositions, chunk by chunk, but replaces one coordinate and leaves the other two.
// Axis 0 is x, 1 is y and any other value is z.
std::size_t Mesh::setCoordinates(std::size_t first, int axis, std::span<const float> values) {
  std::size_t moved = 0;
  const bool tracking = normals_ || rayIndex_ || !borrowed_.expired();
  auto coordinate = [axis](Vec3f& p) -> float& { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
  auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  const std::size_t end = std::min(first + values.size(), positions_.size());
  constexpr std::size_t kChunk = PointStore::kChunkSize;
  for (std::size_t begin = first; begin < end;) {
    const std::size_t c = begin / kChunk, chunkBegin = c * kChunk;
    const std::size_t stop = std::min(end, chunkBegin + positions_.chunkLength(c));
    const Vec3f* cur = positions_.chunkData(c);
    for (std::size_t i = begin; i < stop; ++i) {
      Vec3f p = cur[i - chunkBegin];
      if (same(coordinate(p), values[i - first])) continue;
      // Clone the chunk once, then write every changed coordinate in it.
      Vec3f* out = positions_.writableChunk(c);
      for (std::size_t j = i; j < stop; ++j) {
        float& target = coordinate(out[j - chunkBegin]);
        if (same(target, values[j - first])) continue;
        target = values[j - first];
        if (tracking) noteMoved(int(j));
        ++moved;
      }
      break;
    }
    begin = stop;
  }
  if (moved > 0 && !tracking) bounds_.reset();
  return moved;
}

std::size_t Mesh::takePositions(const Mesh& source) {
  std::size_t moved = 0;
  const bool tracking = normals_ || rayIndex_ || !borrowed_.expired();
  constexpr std::size_t kChunk = PointStore::kChunkSize;
  for (std::size_t c = 0; c < positions_.chunkCount(); ++c) {
    if (positions_.sameChunk(c, source.positions_)) continue;
    // Equal or not, the chunk is shared from here on, so the next comparison is one pointer.
    forEachDiffering(positions_.chunkData(c), source.positions_.chunkData(c),
                     positions_.chunkLength(c), [&](std::size_t k) {
                       if (tracking) noteMoved(int(c * kChunk + k));
                       ++moved;
                     });
    positions_.shareChunk(c, source.positions_);
  }
  if (moved > 0 && !tracking) bounds_.reset();
  return moved;
}

// Compares bits, skipping chunks both meshes share. Vertex counts are not compared, so the caller
// must know they are equal.
bool Mesh::samePositions(const Mesh& other) const {
  for (std::size_t c = 0; c < positions_.chunkCount(); ++c)
    if (!positions_.sameChunk(c, other.positions_) &&
        std::memcmp(positions_.chunkData(c), other.positions_.chunkData(c),
                    positions_.chunkLength(c) * sizeof(Vec3f)) != 0)
      return false;
  return true;
}

std::vector<int> Mesh::positionsDifferingFrom(const Mesh& other) const {
  std::vector<int> out;
  constexpr std::size_t kChunk = PointStore::kChunkSize;
  for (std::size_t c = 0; c < positions_.chunkCount(); ++c) {
    if (positions_.sameChunk(c, other.positions_)) continue;
    forEachDiffering(positions_.chunkData(c), other.positions_.chunkData(c),
                     positions_.chunkLength(c),
                     [&](std::size_t k) { out.push_back(int(c * kChunk + k)); });
  }
  return out;
}

// The span points into the topology's adjacency and is valid only as long as that is. With offsets
// {0, 3, 5}, vertex 1 has the two entries 3 and 4.
std::span<const int> Mesh::neighbours(int v) const {
  const MeshAdjacency& a = topology_->adjacency();
  return {a.neighbours.data() + a.neighbourOffsets[v],
          std::size_t(a.neighbourOffsets[v + 1] - a.neighbourOffsets[v])};
}

std::vector<int> Mesh::connectedFaces(int v) const {
  const MeshAdjacency& a = topology_->adjacency();
  std::vector<int> faces;
  for (int i = a.vertexCornerOffsets[v]; i < a.vertexCornerOffsets[v + 1]; ++i) {
    const int f = a.cornerFace[a.vertexCorners[i]];
    // Compares with the last face only, so a face using v at several corners is listed once if
    // those corners follow one another in vertexCorners.
    if (faces.empty() || faces.back() != f) faces.push_back(f);
  }
  return faces;
}

// Brings the normal cache up to date: everything on first use, else only the faces around
// moved vertices and the vertices of those faces.
static void refreshNormals(const Mesh& mesh, std::unique_ptr<NormalCache>& cache) {
  if (!cache) {
    cache = std::make_unique<NormalCache>();
    (void)mesh.topology().adjacency();  // built here, not by the first worker to need it
    std::vector<Vec3f> face(mesh.numFaces());
    inBlocks(face.size(), [&](std::size_t begin, std::size_t end) {
      for (std::size_t f = begin; f < end; ++f) face[f] = newellNormal(mesh, int(f)).toFloat();
    });
    cache->face.assign(face.begin(), face.end());
    std::vector<Vec3f> vertex(mesh.numVertices());
    inBlocks(vertex.size(), [&](std::size_t begin, std::size_t end) {
      for (std::size_t v = begin; v < end; ++v)
        vertex[v] = angleWeightedNormal(
            mesh, [&](int f) { return cache->face[std::size_t(f)]; }, int(v));
    });
    cache->vertex.assign(vertex.begin(), vertex.end());
    return;
  }
  if (cache->moved.empty()) return;
  NormalCache& c = *cache;
  if (c.faceStamp.empty()) {
    c.faceStamp.assign(mesh.numFaces(), 0);
    c.vertexStamp.assign(mesh.numVertices(), 0);
  }
  ++c.stamp;
  const MeshAdjacency& adj = mesh.topology().adjacency();
  std::vector<int> faces;
  for (const int v : c.moved)
    for (int i = adj.vertexCornerOffsets[v]; i < adj.vertexCornerOffsets[v + 1]; ++i)
      if (const int f = adj.cornerFace[adj.vertexCorners[i]]; c.faceStamp[f] != c.stamp) {
        c.faceStamp[f] = c.stamp;
        faces.push_back(f);
        c.face.set(std::size_t(f), newellNormal(mesh, f).toFloat());
      }
  for (const int f : faces)
    for (const int v : mesh.faceVertices(f))
      if (c.vertexStamp[v] != c.stamp) {
        c.vertexStamp[v] = c.stamp;
        c.vertex.set(std::size_t(v), angleWeightedNormal(
                                         mesh, [&](int g) { return c.face[std::size_t(g)]; }, v));
      }
  if (!c.pending.empty())
    for (const int v : c.moved) c.pending[std::size_t(v)] = 0;
  c.moved.clear();
  c.directReads = 0;
}

static const std::unique_ptr<NormalCache>& updatedNormals(const Mesh& mesh,
                                                          std::unique_ptr<NormalCache>& cache) {
  refreshNormals(mesh, cache);
  return cache;
}

namespace {

// Whether the cached normal of `face` is stale: one of its vertices moved since the update.
bool faceIsStale(const Mesh& mesh, NormalCache& c, int face) {
  if (c.moved.empty()) return false;
  for (const int v : mesh.faceVertices(face))
    if (c.isPending(v)) return true;
  return false;
}

Vec3f currentFaceNormal(const Mesh& mesh, NormalCache& c, int face) {
  return faceIsStale(mesh, c, face) ? newellNormal(mesh, face).toFloat()
                                    : c.face[std::size_t(face)];
}

// Whether the cached normal of v is stale: a vertex of a face around v moved since the update.
bool vertexIsStale(const Mesh& mesh, NormalCache& c, int v) {
  if (c.moved.empty()) return false;
  const MeshAdjacency& adj = mesh.topology().adjacency();
  for (int i = adj.vertexCornerOffsets[v]; i < adj.vertexCornerOffsets[v + 1]; ++i)
    if (faceIsStale(mesh, c, adj.cornerFace[adj.vertexCorners[i]])) return true;
  return false;
}

}  // namespace

Vec3f Mesh::faceNormal(int face) const {
  if (!normals_) refreshNormals(*this, normals_);
  return currentFaceNormal(*this, *normals_, face);
}

// The array is empty until setVertexNormals or takeVertexNormals fills it; after that the NaN mark
// decides per vertex.
bool Mesh::hasExplicitNormal(int v) const {
  return !explicitNormals_.empty() && !std::isnan(explicitNormals_[std::size_t(v)].x);
}

Vec3f Mesh::vertexNormal(int v) const {
  if (hasExplicitNormal(v)) return explicitNormals_[std::size_t(v)];
  if (!normals_) refreshNormals(*this, normals_);
  NormalCache& c = *normals_;
  if (!vertexIsStale(*this, c, v)) return c.vertex[std::size_t(v)];
  // Stale normals read one by one are computed on their own until that has cost a fair part
  // of what bringing every stale normal up to date costs; then the cache is updated.
  if (++c.directReads * 4 > c.moved.size()) {
    refreshNormals(*this, normals_);
    return normals_->vertex[std::size_t(v)];
  }
  return angleWeightedNormal(
      *this, [&](int f) { return currentFaceNormal(*this, c, f); }, v);
}

std::vector<Vec3f> Mesh::vertexNormals() const {
  refreshNormals(*this, normals_);
  std::vector<Vec3f> out = normals_->vertex.toVector();
  if (!explicitNormals_.empty())
    for (int v = 0; v < numVertices(); ++v)
      if (hasExplicitNormal(v)) out[v] = explicitNormals_[std::size_t(v)];
  return out;
}

// A given normal equal to the computed one is not stored, so that vertex keeps following later
// moves; others become explicit. Vertices beyond the end of a shorter span keep what they had.
void Mesh::setVertexNormals(std::span<const Vec3f> normals) {
  refreshNormals(*this, normals_);
  const std::size_t n = std::min(normals.size(), std::size_t(numVertices()));
  for (std::size_t v = 0; v < n; ++v) {
    if (sameBits(normals[v], normals_->vertex[v])) {
      if (hasExplicitNormal(int(v))) explicitNormals_.set(v, {kNoNormal, 0, 0});
      continue;
    }
    // Allocated at the first normal that differs, with every vertex marked as having none.
    if (explicitNormals_.empty()) explicitNormals_.assign(numVertices(), {kNoNormal, 0, 0});
    explicitNormals_.set(v, normals[v]);
  }
}

void Mesh::takeVertexNormals(const Mesh& source) {
  // Topologies are compared by pointer, so an equal one built separately takes this general route.
  // The same topology also gives samePositions the equal vertex counts it needs.
  if (topology_ != source.topology_ || !samePositions(source)) {
    setVertexNormals(source.vertexNormals());
    return;
  }
  // The computed normals are the source's: its explicit normals stay explicit where they
  // differ from them, as setVertexNormals would keep them.
  if (source.explicitNormals_.empty()) {
    explicitNormals_ = {};
    return;
  }
  explicitNormals_ = source.explicitNormals_;
  refreshNormals(*this, normals_);
  // Explicit normals that match the computed ones are cleared again; only chunks where this
  // happens are cloned, the rest stay shared with the source.
  for (std::size_t v = 0; v < explicitNormals_.size(); ++v)
    if (hasExplicitNormal(int(v)) && sameBits(explicitNormals_[v], normals_->vertex[v]))
      explicitNormals_.set(v, {kNoNormal, 0, 0});
}

void Mesh::clearExplicitNormals() { explicitNormals_ = {}; }

// Computed on demand and kept until a position changes. A mesh without vertices returns a default
// Box3.
Box3 Mesh::boundingBox() const {
  if (!bounds_) {
    Box3 b;
    for (std::size_t c = 0; c < positions_.chunkCount(); ++c) {
      const Vec3f* p = positions_.chunkData(c);
      for (std::size_t i = 0; i < positions_.chunkLength(c); ++i) b.add(Vec3d(p[i]));
    }
    bounds_ = b;
  }
  return *bounds_;
}

// Clones, builds or refits the index so that it matches the current positions. Do not hold the
// reference across edits, as noteMoved may drop the index.
const RayIndex& Mesh::rayIndex() const {
  if (!rayIndex_) {
    // A borrowed index still as it was when copied needs only this mesh's own moves; a clone
    // costs a copy of its arrays, a fraction of a build.
    const auto source = borrowed_.lock();
    if (source && source->version() == borrowedVersion_) {
      rayIndex_ = std::make_shared<RayIndex>(*source);
      // The list holds both the moves pending when the mesh was copied and those made since, which
      // is all that separates the clone from this mesh.
      if (!rayIndexMoved_.empty()) rayIndex_->refit(*this, rayIndexMoved_);
    } else {
      rayIndex_ = std::make_shared<RayIndex>(*this);
    }
    borrowed_.reset();
    rayIndexMoved_.clear();
  } else if (!rayIndexMoved_.empty()) {
    rayIndex_->refit(*this, rayIndexMoved_);
    rayIndexMoved_.clear();
  }
  return *rayIndex_;
}

// Counts storage shared with other meshes in full, unlike ChunkedArray::unsharedBytes. The ray
// index is not included.
std::size_t Mesh::fullBytes() const {
  return positions_.fullBytes() + explicitNormals_.fullBytes() + topology_->bytes() +
         (uvs_->u.size() + uvs_->v.size()) * sizeof(float) + uvs_->cornerUVs.size() * sizeof(int) +
         (normals_ ? normals_->face.fullBytes() + normals_->vertex.fullBytes() : 0);
}

std::vector<std::string> validate(const Mesh& mesh) {
  const MeshTopology& t = mesh.topology();
  std::vector<std::string> errors = checkFaces(t.numVertices(), t.faceOffsets(), t.faceVertexIds());
  if (int(mesh.positionStore().size()) != t.numVertices())
    errors.push_back("position count " + std::to_string(mesh.positionStore().size()) +
                     " differs from the vertex count " + std::to_string(t.numVertices()));
  for (const auto& e : checkUVs(mesh.uvs(), t.numFaceVertices())) errors.push_back(e);
  // The checks below use the ids and positions as indices, so they run only on a mesh whose
  // structure is sound.
  if (!errors.empty()) return errors;
  for (int v = 0; v < t.numVertices(); ++v) {
    const Vec3f p = mesh.position(v);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      errors.push_back("vertex " + std::to_string(v) + " has a non-finite position");
      break;
    }
  }
  for (int f = 0; f < t.numFaces(); ++f) {
    const auto ids = t.faceVertices(f);
    // The last vertex is paired with the first: {5, 6, 7, 5} is reported because of its closing
    // edge, while {5, 6, 5, 7} passes, as no two successive ids are equal.
    for (std::size_t k = 0; k < ids.size(); ++k)
      if (ids[k] == ids[(k + 1) % ids.size()]) {
        errors.push_back("face " + std::to_string(f) + " repeats vertex " + std::to_string(ids[k]) +
                         " on one edge");
        break;
      }
  }
  // Neighbour relations must be symmetric.
  for (int v = 0; v < t.numVertices(); ++v)
    for (const int w : mesh.neighbours(v)) {
      const auto back = mesh.neighbours(w);
      if (std::find(back.begin(), back.end(), v) == back.end()) {
        errors.push_back("vertex " + std::to_string(w) + " does not list neighbour " +
                         std::to_string(v));
        return errors;
      }
    }
  return errors;
}

}  // namespace host
