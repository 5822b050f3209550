// Scoped guards over the undo queue: each opens something in its constructor and closes it in
// its destructor, so an early return or an exception cannot leave a chunk open, recording
// suppressed or the queue marked as replaying.
#pragma once

#include <string>

#include "app/UndoQueue.h"

namespace host {

// Groups what is recorded while it lives into one undo step.
class UndoChunkGuard {
 public:
  UndoChunkGuard(UndoQueue& queue, const std::string& description) : queue_(queue) {
    queue_.beginChunk(description);
  }
  ~UndoChunkGuard() { queue_.endChunk(); }
  UndoChunkGuard(const UndoChunkGuard&) = delete;
  UndoChunkGuard& operator=(const UndoChunkGuard&) = delete;

 private:
  UndoQueue& queue_;
};

// Nothing is recorded while it lives (commands run with undo off).
class UndoSuppressGuard {
 public:
  explicit UndoSuppressGuard(UndoQueue& queue) : queue_(queue) { queue_.pushSuppress(); }
  ~UndoSuppressGuard() { queue_.popSuppress(); }
  UndoSuppressGuard(const UndoSuppressGuard&) = delete;
  UndoSuppressGuard& operator=(const UndoSuppressGuard&) = delete;

 private:
  UndoQueue& queue_;
};

}  // namespace host
