// Mesh buffer entries by shape, dropped when a frame no longer draws their shape.
#include "render/MeshBufferCache.h"

#include <chrono>

#include "scene/Object.h"

namespace host::render {

// Brackets a frame: beginFrame clears the figures and use flags, buffersFor sets the flag and
// updates the entry, and endFrame erases what stayed unflagged.
void MeshBufferCache::beginFrame() {
  frame_ = {};
  frameMs_ = 0;
  for (auto& [key, entry] : entries_) entry->used = false;
}

void MeshBufferCache::endFrame() {
  std::erase_if(entries_, [](const auto& item) { return !item.second->used; });
}

const MeshBuffers& MeshBufferCache::buffersFor(const Object& node, const Mesh& mesh) {
  std::unique_ptr<Entry>& entry = entries_[&node];
  // An expired node means the address now belongs to another object, so the old buffers are
  // replaced rather than updated.
  if (!entry || entry->node.expired()) {
    entry = std::make_unique<Entry>();
    entry->node = node.weak_from_this();
  }
  entry->used = true;
  const auto start = std::chrono::steady_clock::now();
  frame_ += entry->buffers.update(mesh);
  frameMs_ +=
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return entry->buffers;
}

}  // namespace host::render
