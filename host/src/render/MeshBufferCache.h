// The mesh buffers of one OpenGL context, one entry per mesh shape drawn, kept across frames.
#pragma once

#include <memory>
#include <unordered_map>

#include "render/MeshBuffers.h"

namespace host {
class Object;
}

namespace host::render {

class MeshBufferCache {
 public:
  MeshBufferCache() = default;
  ~MeshBufferCache() = default;  // releases every buffer: the context must be current
  MeshBufferCache(const MeshBufferCache&) = delete;
  MeshBufferCache& operator=(const MeshBufferCache&) = delete;

  // A frame's use: entries not asked for between beginFrame and endFrame are released at
  // endFrame (their shape was deleted, hidden or emptied), so the cache holds only what is drawn.
  void beginFrame();
  void endFrame();

  // The buffers of shape `node`, brought up to date with `mesh` (its geometry now); what the
  // update sent is added to the frame's figures.
  const MeshBuffers& buffersFor(const Object& node, const Mesh& mesh);

  // What the last frame's updates sent, summed over its meshes.
  const BufferUpdate& frameUpdate() const { return frame_; }
  // The time those updates took, in milliseconds.
  double frameUpdateMs() const { return frameMs_; }
  std::size_t size() const { return entries_.size(); }

  // Releases every buffer (the context must be current).
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    std::weak_ptr<const Object> node;  // tells a reused address from the shape it was made for
    MeshBuffers buffers;
    bool used = false;
  };
  std::unordered_map<const Object*, std::unique_ptr<Entry>> entries_;
  BufferUpdate frame_;
  double frameMs_ = 0;
};

}  // namespace host::render
