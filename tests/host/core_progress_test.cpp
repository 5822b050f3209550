// Progress reporting: silent without a listener, nested tasks sharing one cancel request, and
// the MProgressWindow API on top of it.
#include <gtest/gtest.h>

#include <maya/MProgressWindow.h>

#include <string>
#include <vector>

#include "core/Progress.h"

namespace {

// Records what it is told; asks to cancel from the update numbered cancelAt (1-based) on.
struct RecordingListener final : host::ProgressListener {
  std::vector<std::string> calls;
  // Gets one entry for each update, so its size is also the number of the latest update.
  std::vector<double> fractions;
  // Zero means that the listener never asks to cancel.
  int cancelAt = 0;
  // Registers this object during construction and keeps the listener it replaces. As the last
  // member it is initialised after the records above, which are then ready for the first report.
  host::ProgressListener* previous = host::setProgressListener(this);

  // Puts the earlier listener back, so tests that need none are not disturbed. A task must end
  // before its listener goes, which is why the tests declare the listener first.
  ~RecordingListener() override { host::setProgressListener(previous); }
  void begin(std::string_view title, bool cancellable) override {
    calls.push_back("begin " + std::string(title) + (cancellable ? " (cancellable)" : ""));
  }
  bool update(double fraction, std::string_view status) override {
    fractions.push_back(fraction);
    calls.push_back("update " + std::string(status));
    // True asks for a cancel here, the opposite of ProgressTask::report, where true means carry
    // on. With cancelAt 2 the first update returns false and the second true.
    return cancelAt > 0 && int(fractions.size()) >= cancelAt;
  }
  void end() override { calls.push_back("end"); }
};

TEST(Progress, WithoutListenerReportsAreSilentAndNeverCancel) {
  // Holds only if every listener installed earlier has been taken out again.
  ASSERT_EQ(host::progressListener(), nullptr);
  host::ProgressTask task("Reading", 10);
  EXPECT_TRUE(host::progressActive());
  for (int i = 0; i <= 10; ++i) EXPECT_TRUE(task.report(i));
  EXPECT_FALSE(task.cancelled());
}

TEST(Progress, ListenerSeesTheTaskAndItsFractions) {
  RecordingListener listener;
  {
    host::ProgressTask task("Reading a.obj", 4);
    EXPECT_TRUE(task.report(1, "vertices"));
    EXPECT_TRUE(task.report(8));  // beyond the total: shown as done
  }
  EXPECT_FALSE(host::progressActive());
  // The block above ended the task, so "end" is already recorded. A report without a status text
  // leaves nothing after "update ".
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"begin Reading a.obj (cancellable)",
                                                      "update vertices", "update ", "end"}));
  // 1 of 4 is 0.25; 8 of 4 would be 2.0 and is limited to 1.0.
  EXPECT_EQ(listener.fractions, (std::vector<double>{0.25, 1.0}));
}

TEST(Progress, CancelStopsNestedTasksUntilTheOutermostEnds) {
  RecordingListener listener;
  listener.cancelAt = 2;
  {
    host::ProgressTask outer("Export", 10);
    host::ProgressTask inner("Write", 10);
    EXPECT_TRUE(inner.report(1));
    // The second update makes the listener ask for a cancel. The inner task receives the request,
    // and the outer one sees it too.
    EXPECT_FALSE(inner.report(2));
    EXPECT_TRUE(outer.cancelled());
    EXPECT_FALSE(outer.report(3));
  }
  // Two updates are already on record, so without this reset the next task's first report would be
  // cancelled as well.
  listener.cancelAt = 0;
  host::ProgressTask next("Next", 10);
  EXPECT_FALSE(next.cancelled());
  EXPECT_TRUE(next.report(1));
}

TEST(Progress, WorkThatCannotStopIgnoresCancel) {
  RecordingListener listener;
  listener.cancelAt = 1;
  // The last argument makes the task one that cannot be cancelled, so the listener's request at
  // the first update has no effect.
  host::ProgressTask task("Gather", 10, false);
  EXPECT_TRUE(task.report(5));
  EXPECT_FALSE(task.cancelled());
  EXPECT_EQ(listener.calls.front(), "begin Gather");
}

TEST(ProgressWindow, ReservedOnceStartedReportedAndCancelled) {
  RecordingListener listener;
  ASSERT_TRUE(MProgressWindow::reserve());
  EXPECT_FALSE(MProgressWindow::reserve());
  // A range whose ends are equal has no length to take a fraction of, and is refused.
  EXPECT_EQ(MProgressWindow::setProgressRange(5, 5), MS::kInvalidParameter);
  ASSERT_TRUE(MProgressWindow::setProgressRange(10, 20));
  MProgressWindow::setTitle("Height map");
  MProgressWindow::setInterruptable(true);
  EXPECT_FALSE(MProgressWindow::isCancelled());  // not started
  ASSERT_TRUE(MProgressWindow::startProgress());
  MProgressWindow::setProgress(15);
  EXPECT_EQ(MProgressWindow::progress(), 15);
  MProgressWindow::advanceProgress(100);
  EXPECT_EQ(MProgressWindow::progress(), 20);  // clamped to the range
  EXPECT_FALSE(MProgressWindow::isCancelled());
  // Three updates have been recorded by now, so any value from 1 to 4 makes the next one ask for a
  // cancel.
  listener.cancelAt = 1;
  MProgressWindow::setProgressStatus("rows");
  EXPECT_TRUE(MProgressWindow::isCancelled());
  EXPECT_TRUE(MProgressWindow::endProgress());
  EXPECT_FALSE(MProgressWindow::isCancelled());
  EXPECT_TRUE(MProgressWindow::reserve());  // released by endProgress
  // Gives the window back, so that a later reserve can succeed.
  MProgressWindow::endProgress();
  EXPECT_EQ(listener.calls.front(), "begin Height map (cancellable)");
  EXPECT_EQ(listener.calls.back(), "end");
  // Starting reports 0.0, then (15 - 10) / (20 - 10) = 0.5, then the clamped 20 gives 1.0, and the
  // status change repeats 1.0.
  EXPECT_EQ(listener.fractions, (std::vector<double>{0.0, 0.5, 1.0, 1.0}));
}

TEST(ProgressWindow, NeedsReserveWhichFailsWithoutListener) {
  EXPECT_FALSE(MProgressWindow::startProgress());
  // The call before fails for want of a reservation; this one fails because no listener is
  // installed, so the second start fails too.
  EXPECT_FALSE(MProgressWindow::reserve());
  EXPECT_FALSE(MProgressWindow::startProgress());
  EXPECT_TRUE(MProgressWindow::setProgress(50));
  EXPECT_FALSE(MProgressWindow::isCancelled());
}

}  // namespace
