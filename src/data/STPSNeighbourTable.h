// STPSNeighbourTable: the edge-connected vertices of every vertex of a mesh, in the host vertex
// iterator's order, held in two flat arrays (offsets and ids) instead of one array per vertex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class MDagPath;
class MItMeshVertex;

class STPSNeighbourTable {
 public:
  // Rebuilt from the mesh at `path`: one list per vertex of its vertex iterator (empty for a
  // path that is no mesh).
  void rebuild(const MDagPath& path);
  // n vertices, none with neighbours.
  void assign(std::size_t n);
  // One list per vertex, as given.
  void assign(const std::vector<std::vector<int>>& lists);

  std::size_t size() const { return offsets_.empty() ? 0 : offsets_.size() - 1; }
  // The neighbours of vertex v (v < size()).
  std::span<const int> operator[](std::size_t v) const {
    return {ids_.data() + offsets_[v], ids_.data() + offsets_[v + 1]};
  }

  std::size_t heapBytes() const {
    return offsets_.capacity() * sizeof(uint32_t) + ids_.capacity() * sizeof(int);
  }

 private:
  void rebuildOutOfOrder(MItMeshVertex& it, std::size_t n);

  std::vector<uint32_t> offsets_;  // size() + 1 entries; list v is ids_[offsets_[v], offsets_[v+1])
  std::vector<int> ids_;
};
