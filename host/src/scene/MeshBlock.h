// The compact binary form of one mesh in a scene's mesh data file: a fixed header with the
// element counts and a CRC-32 of the payload, then positions, faces and the UV set as raw
// little-endian arrays, so a million vertices are written and read at the speed of the disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mesh/Mesh.h"

namespace host {

// The counts a scene file states for a block; reading checks the block against them.
struct MeshBlockCounts {
  std::uint32_t vertices = 0;
  std::uint32_t faces = 0;
  std::uint32_t faceVertices = 0;  // sum of the faces' vertex counts
  std::uint32_t uvs = 0;           // UV coordinates; 0 for a mesh without UVs

  static MeshBlockCounts of(const Mesh& mesh);
  // Bytes of the block these counts describe (header included).
  std::uint64_t blockBytes() const;
  bool operator==(const MeshBlockCounts&) const = default;
};

// Appends the block of `mesh` to `out`.
void appendMeshBlock(const Mesh& mesh, std::string& out);

// The mesh in `block` (exactly one block's bytes). Fails, with the reason in *error, when the
// bytes are not a block, disagree with `expected`, fail the checksum or describe a broken mesh.
std::optional<Mesh> readMeshBlock(std::string_view block, const MeshBlockCounts& expected,
                                  std::string* error);

}  // namespace host
