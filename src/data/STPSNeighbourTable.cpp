// Neighbour lists gathered from the host's vertex iterator into one flat table.
#include "data/STPSNeighbourTable.h"

#include <maya/MDagPath.h>
#include <maya/MIntArray.h>
#include <maya/MItMeshVertex.h>

void STPSNeighbourTable::assign(std::size_t n) {
  offsets_.assign(n + 1, 0);
  ids_.clear();
}

void STPSNeighbourTable::rebuild(const MDagPath& path) {
  MItMeshVertex it(path.node());
  const int count = it.count();
  const std::size_t n = std::size_t(count > 0 ? count : 0);
  // The iterator visits ids in order, so lists are appended as they come; an id out of that
  // order is placed through per-vertex lists instead.
  offsets_.assign(n + 1, 0);
  ids_.clear();
  ids_.reserve(n * 4);
  MIntArray list;
  std::size_t next = 0;
  for (it.reset(); !it.isDone(); it.next(), ++next) {
    if (it.index() != int(next)) return rebuildOutOfOrder(it, n);
    it.getConnectedVertices(list);
    ids_.insert(ids_.end(), list.begin(), list.end());
    offsets_[next + 1] = uint32_t(ids_.size());
  }
  for (; next < n; ++next) offsets_[next + 1] = uint32_t(ids_.size());
  ids_.shrink_to_fit();
}

void STPSNeighbourTable::rebuildOutOfOrder(MItMeshVertex& it, std::size_t n) {
  std::vector<MIntArray> lists(n);
  for (it.reset(); !it.isDone(); it.next()) {
    const int i = it.index();
    if (i >= 0 && std::size_t(i) < n) it.getConnectedVertices(lists[std::size_t(i)]);
  }
  std::size_t total = 0;
  for (std::size_t v = 0; v < n; ++v) {
    total += lists[v].length();
    offsets_[v + 1] = uint32_t(total);
  }
  ids_.assign(total, 0);
  for (std::size_t v = 0; v < n; ++v)
    for (unsigned k = 0; k < lists[v].length(); ++k) ids_[offsets_[v] + k] = lists[v][k];
}

void STPSNeighbourTable::assign(const std::vector<std::vector<int>>& lists) {
  offsets_.assign(1, 0);
  ids_.clear();
  for (const std::vector<int>& list : lists) {
    ids_.insert(ids_.end(), list.begin(), list.end());
    offsets_.push_back(uint32_t(ids_.size()));
  }
}
