// The undo queue: order, length and infinity, discarding, chunks, and ownership of its steps.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/UndoGuards.h"
#include "app/UndoQueue.h"

using host::UndoQueue;
using host::UndoStep;

namespace {

// A step that logs what happens to it, including its deletion.
struct Log {
  std::vector<std::string> events;
  int deleted = 0;
};

// Steps keep a reference to the Log and write to it from their destructor, so each test declares
// its Log before the UndoQueue. Locals are destroyed in reverse order, and a queue that outlived
// the Log would delete its remaining steps into a dead object.
class LoggingStep : public UndoStep {
 public:
  LoggingStep(Log& log, std::string name, bool failUndo = false)
      : log_(log), name_(std::move(name)), failUndo_(failUndo) {}
  ~LoggingStep() override {
    ++log_.deleted;
    log_.events.push_back("delete " + name_);
  }
  MStatus undo() override {
    // The failing path returns before logging, so a refused undo leaves no "undo" entry in events.
    if (failUndo_) return MStatus(MS::kFailure, "cannot");
    log_.events.push_back("undo " + name_);
    return MS::kSuccess;
  }
  MStatus redo() override {
    log_.events.push_back("redo " + name_);
    return MS::kSuccess;
  }
  std::string description() const override { return name_; }

 private:
  Log& log_;
  std::string name_;
  bool failUndo_;
};

void record(UndoQueue& q, Log& log, const std::string& name) {
  q.record(std::make_unique<LoggingStep>(log, name));
}

bool undo(UndoQueue& q) {
  // The description is an out parameter of the queue. This helper drops it and reduces the status
  // to true for success; tests that need the text or the message call q.undo directly.
  std::string d;
  return static_cast<bool>(q.undo(d));
}

bool redo(UndoQueue& q) {
  std::string d;
  return static_cast<bool>(q.redo(d));
}

}  // namespace

TEST(UndoQueue, UndoesInReverseAndRedoesInOrder) {
  Log log;
  UndoQueue q;
  record(q, log, "a");
  record(q, log, "b");
  EXPECT_TRUE(undo(q));
  EXPECT_TRUE(undo(q));
  std::string d;
  // Both steps are undone by now, so a third undo is refused with a message rather than treated as
  // a success that did nothing.
  EXPECT_EQ(q.undo(d).errorString().asStdString(), "There are no more commands to undo.");
  EXPECT_TRUE(redo(q));
  EXPECT_TRUE(q.redo(d));
  EXPECT_EQ(d, "b");
  const MStatus none = q.redo(d);
  EXPECT_FALSE(none);
  EXPECT_EQ(none.errorString().asStdString(), "There are no more commands to redo.");
  // Exactly four events: the refused undo and the refused redo reached no step, and nothing has
  // been deleted.
  EXPECT_EQ(log.events, (std::vector<std::string>{"undo b", "undo a", "redo a", "redo b"}));
}

TEST(UndoQueue, StepsFallingOffTheEndAreDeleted) {
  Log log;
  UndoQueue q;
  EXPECT_EQ(q.length(), 50);
  EXPECT_FALSE(q.infinite());
  q.setLength(2);
  // With room for two steps, recording "c" pushes out "a", the oldest. The deletion shows in the
  // log straight after the record call.
  for (const char* n : {"a", "b", "c"}) record(q, log, n);
  EXPECT_EQ(log.events, std::vector<std::string>{"delete a"});
  EXPECT_EQ(q.size(), 2u);
  q.setLength(1);  // shrinking drops the oldest at once
  EXPECT_EQ(log.deleted, 2);
  // "b" and "c" were left. Length 1 drops "b", so the newest step is the one that survives.
  EXPECT_EQ(q.undoDescriptions(), std::vector<std::string>{"c"});
}

TEST(UndoQueue, InfinityKeepsEverythingUntilTurnedOff) {
  Log log;
  UndoQueue q;
  q.setLength(2);
  q.setInfinite(true);
  for (int i = 0; i < 5; ++i) record(q, log, std::to_string(i));
  EXPECT_EQ(q.size(), 5u);
  EXPECT_EQ(log.deleted, 0);
  // The length of 2 set earlier still holds while infinity is on and applies again as soon as it
  // is turned off: of steps 0 to 4, the oldest three are deleted and "3" and "4" stay.
  q.setInfinite(false);
  EXPECT_EQ(q.undoDescriptions(), (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(log.deleted, 3);
}

TEST(UndoQueue, NewStepAfterUndoDiscardsTheUndoneOnes) {
  Log log;
  UndoQueue q;
  record(q, log, "a");
  record(q, log, "b");
  undo(q);
  record(q, log, "c");
  // Recording logs nothing for the new step itself, so the last event is the deletion of "b",
  // which was waiting to be redone. Redo then has nothing to offer, as the last check shows.
  EXPECT_EQ(log.events.back(), "delete b");
  EXPECT_EQ(q.undoDescriptions(), (std::vector<std::string>{"a", "c"}));
  EXPECT_FALSE(redo(q));
}

TEST(UndoQueue, TrimmingWithOnlyUndoneStepsKeepsRedoOrderValid) {
  Log log;
  UndoQueue q;
  for (const char* n : {"a", "b", "c"}) record(q, log, n);
  undo(q);
  undo(q);
  undo(q);
  // All three steps are waiting for redo, in the order a, b, c. Shrinking to 1 therefore has to
  // drop from the far end, "c" and "b", instead of the oldest as it does with done steps.
  q.setLength(1);
  // "a" must stay: redoing "b" or "c" before "a" would replay edits out of order.
  EXPECT_TRUE(redo(q));
  EXPECT_EQ(log.events.back(), "redo a");
  EXPECT_FALSE(redo(q));
}

TEST(UndoQueue, LengthZeroAndStateOffRecordNothingButStillDeleteTheStep) {
  Log log;
  UndoQueue q;
  // A length of 0 refuses the step although undo is still enabled; further down, setEnabled(false)
  // refuses one although the length is 5. The queue owns the step in both cases and has to delete
  // it.
  q.setLength(0);
  record(q, log, "a");
  EXPECT_EQ(q.size(), 0u);
  q.setLength(5);
  q.setEnabled(false);
  record(q, log, "b");
  q.flush();  // refused steps go at the next queue operation, not inside their own record call
  EXPECT_EQ(log.deleted, 2);
  q.setEnabled(true);
  record(q, log, "c");
  q.setEnabled(false);  // turning undo off flushes
  // "a" and "b" were refused and account for two deletions. "c" was accepted and is the third,
  // removed by the flush.
  EXPECT_EQ(log.deleted, 3);
}

TEST(UndoQueue, SuppressedAndReplayedRecordsAreDropped) {
  Log log;
  UndoQueue q;
  q.pushSuppress();
  record(q, log, "suppressed");
  q.popSuppress();
  EXPECT_EQ(q.size(), 0u);

  // A step whose undo records another step (a command run while undoing) must not grow the queue.
  class Recursive : public UndoStep {
   public:
    Recursive(UndoQueue& q, Log& log) : q_(q), log_(log) {}
    MStatus undo() override {
      // This runs while the queue is inside its own undo call. If the inner step were accepted, it
      // would count as a new edit and discard the steps waiting for redo, this one among them.
      record(q_, log_, "inner");
      return MS::kSuccess;
    }
    MStatus redo() override { return MS::kSuccess; }
    std::string description() const override { return "recursive"; }

   private:
    UndoQueue& q_;
    Log& log_;
  };
  q.record(std::make_unique<Recursive>(q, log));
  EXPECT_TRUE(undo(q));
  // size() counts undone steps too: the one left is the recursive step, now waiting for redo.
  EXPECT_EQ(q.size(), 1u);
  EXPECT_TRUE(redo(q));
}

// An exception out of a step's undo, or out of the code a guard wraps, leaves the queue usable:
// not stuck replaying, no chunk left open, no recording left suppressed.
TEST(UndoQueue, ExceptionsLeaveNoGuardedStateBehind) {
  Log log;
  UndoQueue q;
  class Throwing : public UndoStep {
   public:
    // This leaves by exception instead of returning a failed MStatus, so the queue gets no return
    // value and has to reset its replaying state during unwinding.
    MStatus undo() override { throw std::runtime_error("undo failed"); }
    MStatus redo() override { return MS::kSuccess; }
    std::string description() const override { return "throwing"; }
  };
  record(q, log, "a");
  q.record(std::make_unique<Throwing>());
  EXPECT_THROW(undo(q), std::runtime_error);
  EXPECT_FALSE(q.replaying());
  EXPECT_EQ(q.undoCount(), 2u) << "the failed step stays done";

  // Takes a factory so that the guard is created inside the try block. Unwinding then destroys it
  // before the catch body runs, and the checks after each call see the state its destructor left.
  const auto throwInside = [&](auto makeGuard) {
    try {
      auto guard = makeGuard();
      record(q, log, "inside");
      throw std::runtime_error("command failed");
    } catch (const std::runtime_error&) {}
  };
  throwInside([&] { return std::make_unique<host::UndoChunkGuard>(q, "chunk"); });
  EXPECT_FALSE(q.inChunk());
  // The chunk is closed, not thrown away: "inside" was recorded before the exception, so the chunk
  // holds one step and enters the queue under its own name.
  EXPECT_EQ(q.undoDescriptions(), (std::vector<std::string>{"a", "throwing", "chunk"}));
  throwInside([&] { return std::make_unique<host::UndoSuppressGuard>(q); });
  EXPECT_TRUE(q.wouldRecord());
  // The "inside" recorded under the suppress guard was dropped. A normal record must work again
  // afterwards, which wouldRecord() alone does not prove.
  record(q, log, "after");
  EXPECT_EQ(q.undoDescriptions().back(), "after");
}

TEST(UndoQueue, ChunkIsOneStep) {
  Log log;
  UndoQueue q;
  q.beginChunk("script");
  record(q, log, "a");
  q.beginChunk("nested");
  record(q, log, "b");
  q.endChunk();
  EXPECT_EQ(q.size(), 0u) << "nothing enters the queue before the outermost chunk ends";
  q.endChunk();
  // The outermost name is the one that shows; "nested" adds no entry of its own.
  EXPECT_EQ(q.undoDescriptions(), std::vector<std::string>{"script"});
  undo(q);
  redo(q);
  // Undoing a chunk runs its steps backwards and redoing runs them forwards, through the nested
  // chunk as well: "b" lies in the inner chunk and still comes first on undo.
  EXPECT_EQ(log.events, (std::vector<std::string>{"undo b", "undo a", "redo a", "redo b"}));
  // A chunk that recorded nothing adds no step, so the size stays at 1 and the user gets no undo
  // that does nothing.
  q.beginChunk("empty");
  q.endChunk();
  EXPECT_EQ(q.size(), 1u);
}

TEST(UndoQueue, FailedUndoKeepsThePosition) {
  Log log;
  UndoQueue q;
  q.record(std::make_unique<LoggingStep>(log, "stuck", true));
  std::string d;
  const MStatus failed = q.undo(d);
  EXPECT_FALSE(failed);
  // The step's own message comes back through the queue unchanged.
  EXPECT_EQ(failed.errorString().asStdString(), "cannot");
  // The step still counts as done, so the undo can be tried again.
  EXPECT_EQ(q.undoCount(), 1u);
}
