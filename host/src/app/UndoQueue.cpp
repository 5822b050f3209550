// The undo queue.
#include "app/UndoQueue.h"

#include <algorithm>
#include <new>

namespace host {

MStatus ChunkStep::undo() {
  for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
    if (MStatus status = (*it)->undo(); !status) return status;
  return MS::kSuccess;
}

MStatus ChunkStep::redo() {
  for (auto& step : steps_)
    if (MStatus status = step->redo(); !status) return status;
  return MS::kSuccess;
}

void UndoQueue::setLength(int steps) {
  clearGraveyard();
  length_ = std::max(0, steps);
  trim();
}

void UndoQueue::setInfinite(bool on) {
  clearGraveyard();
  infinite_ = on;
  trim();
}

void UndoQueue::setEnabled(bool on, bool flushQueue) {
  enabled_ = on;
  if (!on && flushQueue) flush();
}

bool UndoQueue::wouldRecord() const {
  return enabled_ && suppress_ == 0 && !replaying_ && (infinite_ || length_ > 0 || chunk_);
}

void UndoQueue::record(std::unique_ptr<UndoStep> step) {
  if (!step) return;
  if (!enabled_ || suppress_ > 0 || replaying_) {
    clearGraveyard();
    bury(std::move(step));
    return;
  }
  if (chunk_) {
    chunk_->add(std::move(step));
    return;
  }
  clearGraveyard();
  push(std::move(step));
}

void UndoQueue::push(std::unique_ptr<UndoStep> step) {
  // A new step makes the undone ones unreachable.
  steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(position_), steps_.end());
  steps_.push_back(std::move(step));
  position_ = steps_.size();
  ++changes_;
  if (!infinite_ && steps_.size() > static_cast<size_t>(length_)) {
    // The new step itself may be the one that does not fit (length 0): it may still be running.
    if (length_ == 0) {
      bury(std::move(steps_.back()));
      steps_.pop_back();
      position_ = steps_.size();
    }
    trim();
  }
}

void UndoQueue::trim() {
  if (infinite_) return;
  while (steps_.size() > static_cast<size_t>(length_)) {
    ++changes_;
    if (position_ > 0) {
      steps_.erase(steps_.begin());
      --position_;
    } else {
      steps_.pop_back();  // only undone steps left: drop the newest of them
    }
  }
}

void UndoQueue::discard(std::unique_ptr<UndoStep> step) {
  clearGraveyard();
  bury(std::move(step));
}

void UndoQueue::bury(std::unique_ptr<UndoStep> step) { graveyard_.push_back(std::move(step)); }

void UndoQueue::beginChunk(const std::string& description) {
  // The chunk exists before the depth counts it, so a failed allocation leaves no open chunk.
  if (chunkDepth_ == 0) chunk_ = std::make_unique<ChunkStep>(description);
  ++chunkDepth_;
}

void UndoQueue::endChunk() noexcept {
  if (chunkDepth_ == 0) return;
  if (--chunkDepth_ > 0) return;
  std::unique_ptr<ChunkStep> chunk = std::move(chunk_);
  if (chunk->empty()) return;
  clearGraveyard();
  try {
    push(std::move(chunk));
  } catch (const std::bad_alloc&) {
    // Out of memory while queueing: the chunk's edits stay done and cannot be undone, and the
    // queue stays as it was.
  }
}

namespace {

const char* kBusy = "Cannot undo or redo while a command is being recorded or replayed.";

// Marks the queue as replaying while a step is undone or redone, also when the step throws.
class ReplayingScope {
 public:
  explicit ReplayingScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~ReplayingScope() { flag_ = false; }
  ReplayingScope(const ReplayingScope&) = delete;
  ReplayingScope& operator=(const ReplayingScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

MStatus UndoQueue::undo(std::string& description) {
  clearGraveyard();
  if (replaying_ || (chunk_ && !chunk_->empty())) return MStatus(MS::kFailure, kBusy);
  if (position_ == 0) return MStatus(MS::kFailure, "There are no more commands to undo.");
  UndoStep& step = *steps_[position_ - 1];
  description = step.description();
  MStatus status;
  {
    ReplayingScope replaying(replaying_);
    status = step.undo();
  }
  if (status) {
    --position_;
    ++changes_;
  }
  return status;
}

MStatus UndoQueue::redo(std::string& description) {
  clearGraveyard();
  if (replaying_ || (chunk_ && !chunk_->empty())) return MStatus(MS::kFailure, kBusy);
  if (position_ == steps_.size())
    return MStatus(MS::kFailure, "There are no more commands to redo.");
  UndoStep& step = *steps_[position_];
  description = step.description();
  MStatus status;
  {
    ReplayingScope replaying(replaying_);
    status = step.redo();
  }
  if (status) {
    ++position_;
    ++changes_;
  }
  return status;
}

void UndoQueue::flush() {
  clearGraveyard();
  steps_.clear();
  position_ = 0;
  ++changes_;
  if (chunk_) chunk_ = std::make_unique<ChunkStep>(chunk_->description());
}

std::string UndoQueue::redoDescription() const {
  return position_ < steps_.size() ? steps_[position_]->description() : std::string();
}

std::vector<std::string> UndoQueue::undoDescriptions() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < position_; ++i) out.push_back(steps_[i]->description());
  return out;
}

}  // namespace host
