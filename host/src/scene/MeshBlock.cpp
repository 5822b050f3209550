// Binary mesh blocks: layout, writing, and checked reading.
#include "scene/MeshBlock.h"

#include <zlib.h>

#include <bit>
#include <cstring>
#include <vector>

namespace host {

// Turns one mesh into a flat run of bytes and back: header, positions, vertex count per face, face
// vertex ids, then u, v and corner UV indices when the mesh has UVs. The writer derives the counts
// from the mesh; the reader compares size and header with the counts its caller expects before it
// decodes an array. The CRC covers only the bytes after the header, so the header is filled in
// last when writing. The array order in appendMeshBlock and readMeshBlock has to stay the same,
// since nothing in the block marks where an array starts.
static_assert(std::endian::native == std::endian::little,
              "mesh blocks are stored little-endian and copied as they are in memory");

namespace {

constexpr char kMagic[4] = {'K', 'M', 'S', 'H'};
constexpr std::uint32_t kVersion = 1;

// magic, version, vertices, faces, faceVertices, uvs, payload CRC-32, reserved.
struct Header {
  char magic[4];
  std::uint32_t version;
  std::uint32_t vertices, faces, faceVertices, uvs;
  std::uint32_t crc;
  std::uint32_t reserved;
};
// Four magic bytes and seven 4-byte fields give 32 with no padding, so the struct can be copied to
// and from the block whole. blockBytes() counts on this size too.
static_assert(sizeof(Header) == 32);

std::uint32_t crcOf(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most 4 GB per call.
  constexpr std::size_t kStep = std::size_t(1) << 30;
  // Each call continues from the previous CRC, so the result equals one pass over the whole input.
  // 2.5 GiB takes three calls, of 1, 1 and 0.5 GiB; empty input takes none and returns the start
  // value.
  for (std::size_t at = 0; at < bytes.size(); at += kStep) {
    const std::size_t n = std::min(kStep, bytes.size() - at);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(n));
  }
  return static_cast<std::uint32_t>(crc);
}

// Copies the elements' memory as it is, so T must be a plain type without pointers or padding.
template <class T>
void appendArray(std::string& out, const T* data, std::size_t count) {
  out.append(reinterpret_cast<const char*>(data), count * sizeof(T));
}

// Copies `count` elements off the front of `in` and moves the view past them, so successive calls
// read successive arrays. It does no bounds check of its own: readMeshBlock compares the total
// size first. memcpy is used because the bytes need not be aligned for T.
template <class T>
std::vector<T> takeArray(std::string_view& in, std::size_t count) {
  std::vector<T> values(count);
  if (count) std::memcpy(values.data(), in.data(), count * sizeof(T));
  in.remove_prefix(count * sizeof(T));
  return values;
}

// Returns false so that a check can report and leave in one statement; a null `error` drops the
// text.
bool fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

bool headerMatches(const Header& h, const MeshBlockCounts& expected, std::string* error) {
  if (std::memcmp(h.magic, kMagic, 4) != 0) return fail(error, "not a mesh block");
  if (h.version != kVersion)
    return fail(error, "mesh block version " + std::to_string(h.version) + " is not known");
  const MeshBlockCounts found{h.vertices, h.faces, h.faceVertices, h.uvs};
  if (!(found == expected))
    return fail(error, "the mesh block holds " + std::to_string(h.vertices) + " vertices, " +
                           std::to_string(h.faces) + " faces, " + std::to_string(h.uvs) +
                           " UVs, not the counts the scene states");
  return true;
}

}  // namespace

MeshBlockCounts MeshBlockCounts::of(const Mesh& mesh) {
  return {static_cast<std::uint32_t>(mesh.numVertices()),
          static_cast<std::uint32_t>(mesh.numFaces()),
          static_cast<std::uint32_t>(mesh.numFaceVertices()),
          mesh.hasUVs() ? static_cast<std::uint32_t>(mesh.numUVs()) : 0u};
}

// A triangle with three UVs takes 32 + 36 + 4 + 12 + 24 + 12 = 120 bytes. Without UVs the last two
// terms vanish, leaving 84. The ull factors keep the products in 64 bits, where large 32-bit
// counts would overflow.
std::uint64_t MeshBlockCounts::blockBytes() const {
  const std::uint64_t corners = uvs ? faceVertices : 0;
  return sizeof(Header) + 12ull * vertices + 4ull * faces + 4ull * faceVertices + 8ull * uvs +
         4ull * corners;
}

void appendMeshBlock(const Mesh& mesh, std::string& out) {
  const MeshBlockCounts counts = MeshBlockCounts::of(mesh);
  const std::size_t start = out.size();
  // Holds the header's place until the payload and its CRC are known. `start` is an offset, not a
  // pointer, because appending may reallocate `out`.
  out.resize(start + sizeof(Header));
  out.reserve(start + counts.blockBytes());
  const Mesh::PointStore& points = mesh.positionStore();
  // Positions live in chunks; written one after another they form the single array the reader
  // takes.
  for (std::size_t c = 0; c < points.chunkCount(); ++c)
    appendArray(out, points.chunkData(c), points.chunkLength(c));
  const MeshTopology& topology = mesh.topology();
  std::vector<int> faceCounts(static_cast<std::size_t>(mesh.numFaces()));
  for (int f = 0; f < mesh.numFaces(); ++f) faceCounts[std::size_t(f)] = mesh.faceVertexCount(f);
  appendArray(out, faceCounts.data(), faceCounts.size());
  appendArray(out, topology.faceVertexIds().data(), topology.faceVertexIds().size());
  if (counts.uvs) {
    const MeshUVs& uvs = mesh.uvs();
    appendArray(out, uvs.u.data(), uvs.u.size());
    appendArray(out, uvs.v.data(), uvs.v.size());
    appendArray(out, uvs.cornerUVs.data(), uvs.cornerUVs.size());
  }
  Header h{};
  std::memcpy(h.magic, kMagic, 4);
  h.version = kVersion;
  h.vertices = counts.vertices;
  h.faces = counts.faces;
  h.faceVertices = counts.faceVertices;
  h.uvs = counts.uvs;
  // `out` may already hold other data before `start`, so the checksum begins at this block's own
  // payload.
  h.crc = crcOf(std::string_view(out).substr(start + sizeof(Header)));
  std::memcpy(out.data() + start, &h, sizeof(Header));
}

std::optional<Mesh> readMeshBlock(std::string_view block, const MeshBlockCounts& expected,
                                  std::string* error) {
  // This exact match is what keeps the header copy and the later takeArray calls inside the block,
  // so it has to come first.
  if (block.size() != expected.blockBytes()) {
    fail(error, "the mesh block has " + std::to_string(block.size()) + " bytes, " +
                    std::to_string(expected.blockBytes()) + " expected");
    return std::nullopt;
  }
  Header h;
  std::memcpy(&h, block.data(), sizeof(Header));
  if (!headerMatches(h, expected, error)) return std::nullopt;
  std::string_view payload = block.substr(sizeof(Header));
  if (crcOf(payload) != h.crc) {
    fail(error, "the mesh block is damaged (checksum mismatch)");
    return std::nullopt;
  }
  const auto points = takeArray<Vec3f>(payload, expected.vertices);
  const auto faceCounts = takeArray<int>(payload, expected.faces);
  const auto ids = takeArray<int>(payload, expected.faceVertices);
  std::string why;
  // A matching checksum only shows that the bytes are as written; whether counts and ids form a
  // valid mesh is decided here.
  auto mesh = Mesh::create(points, faceCounts, ids, &why);
  if (!mesh) {
    fail(error, "the mesh block holds a broken mesh: " + why);
    return std::nullopt;
  }
  if (expected.uvs) {
    auto u = takeArray<float>(payload, expected.uvs);
    auto v = takeArray<float>(payload, expected.uvs);
    auto corners = takeArray<int>(payload, expected.faceVertices);
    if (!mesh->setUVs(std::move(u), std::move(v), std::move(corners), &why)) {
      fail(error, "the mesh block holds broken UVs: " + why);
      return std::nullopt;
    }
  }
  return mesh;
}

}  // namespace host
