// The undo queue: a bounded list of undoable steps with a position between the done and the
// undone ones. Steps are host closures, plug-in commands, or chunks that group several steps.
#pragma once

#include <maya/MStatus.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

// One entry of the queue. undo() and redo() fail with the reason.
class UndoStep {
 public:
  virtual ~UndoStep() = default;
  virtual MStatus undo() = 0;
  virtual MStatus redo() = 0;
  // What the user sees in "Undo: …" messages.
  virtual std::string description() const = 0;
};

// A step made of two closures, for host commands that know how to reverse their own edit.
class ClosureStep : public UndoStep {
 public:
  ClosureStep(std::string description, std::function<void()> undo, std::function<void()> redo)
      : description_(std::move(description)), undo_(std::move(undo)), redo_(std::move(redo)) {}
  MStatus undo() override {
    if (undo_) undo_();
    return MS::kSuccess;
  }
  MStatus redo() override {
    if (redo_) redo_();
    return MS::kSuccess;
  }
  std::string description() const override { return description_; }

 private:
  std::string description_;
  std::function<void()> undo_, redo_;
};

// Several steps recorded while one command ran, undone in reverse and redone in order.
class ChunkStep : public UndoStep {
 public:
  explicit ChunkStep(std::string description) : description_(std::move(description)) {}
  void add(std::unique_ptr<UndoStep> step) { steps_.push_back(std::move(step)); }
  bool empty() const { return steps_.empty(); }
  size_t size() const { return steps_.size(); }
  MStatus undo() override;
  MStatus redo() override;
  std::string description() const override { return description_; }

 private:
  std::string description_;
  std::vector<std::unique_ptr<UndoStep>> steps_;
};

class UndoQueue {
 public:
  static constexpr int kDefaultLength = 50;

  UndoQueue() = default;
  UndoQueue(const UndoQueue&) = delete;
  UndoQueue& operator=(const UndoQueue&) = delete;

  // Number of steps kept when not infinite. Shrinking drops the oldest steps at once.
  int length() const { return length_; }
  void setLength(int steps);
  bool infinite() const { return infinite_; }
  void setInfinite(bool on);
  // Whether steps are recorded at all. Turning it off normally flushes the queue.
  bool enabled() const { return enabled_; }
  void setEnabled(bool on, bool flush = true);

  // Records a step: into the open chunk if there is one, otherwise as a new queue entry after
  // discarding every undone step. Dropped (deleted soon, not inside this call) when recording is
  // off, suppressed, or while a step is being undone or redone; see wouldRecord().
  void record(std::unique_ptr<UndoStep> step);
  bool wouldRecord() const;
  // Takes a step that is not to be kept and deletes it at the next queue operation (for steps
  // handed over from inside their own code).
  void discard(std::unique_ptr<UndoStep> step);

  // While a suppression is active nothing is recorded (commands run with undo disabled). Scoped
  // use: UndoSuppressGuard (app/UndoGuards.h).
  void pushSuppress() { ++suppress_; }
  void popSuppress() { --suppress_; }

  // Groups what is recorded until the matching endChunk into one step. Chunks nest; the outermost
  // one decides. An empty chunk records nothing. Scoped use: UndoChunkGuard (app/UndoGuards.h).
  void beginChunk(const std::string& description);
  void endChunk() noexcept;
  bool inChunk() const { return chunkDepth_ > 0; }

  // Undoes the last done step / redoes the first undone one and gives its description. Fails with
  // the reason (e.g. "There are no more commands to undo.") when there is nothing to do, the step
  // failed (it then stays where it was), or a step is being replayed or recorded into a chunk
  // that already holds edits (the order of edits would break).
  MStatus undo(std::string& description);
  MStatus redo(std::string& description);
  bool replaying() const { return replaying_; }

  // Deletes every step.
  void flush();

  size_t size() const { return steps_.size(); }
  size_t undoCount() const { return position_; }
  size_t redoCount() const { return steps_.size() - position_; }
  // The description of the step redo would redo, or empty.
  std::string redoDescription() const;
  // Descriptions of the steps that can be undone, oldest first.
  std::vector<std::string> undoDescriptions() const;
  // Counts every change to the steps or to the position between done and undone ones, so that a
  // view of the queue can tell whether what it shows is still current.
  std::uint64_t changeCount() const { return changes_; }

 private:
  void push(std::unique_ptr<UndoStep> step);
  void trim();
  void bury(std::unique_ptr<UndoStep> step);
  void clearGraveyard() { graveyard_.clear(); }

  std::vector<std::unique_ptr<UndoStep>> steps_;
  size_t position_ = 0;  // steps_[0, position_) are done, the rest undone
  std::uint64_t changes_ = 0;
  int length_ = kDefaultLength;
  bool infinite_ = false;
  bool enabled_ = true;
  int suppress_ = 0;
  bool replaying_ = false;
  int chunkDepth_ = 0;
  std::unique_ptr<ChunkStep> chunk_;
  // Steps refused during a call that may come from inside their own code (a tool command that
  // finalizes itself while undo is off); they are deleted at the next queue operation.
  std::vector<std::unique_ptr<UndoStep>> graveyard_;
};

}  // namespace host
