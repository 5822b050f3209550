// MProgressWindow: the host's progress window API on top of one ProgressTask.
#include <maya/MProgressWindow.h>

#include <algorithm>
#include <memory>

#include "core/Progress.h"

namespace {

struct WindowState {
  bool reserved = false;
  bool interruptable = false;
  int min = 0, max = 100, value = 0;
  MString title, status;
  std::unique_ptr<host::ProgressTask> task;  // while started
};

// Like the host's other progress state, the window belongs to the main thread.
WindowState& window() {
  static WindowState w;
  return w;
}

// Passes the distance from the minimum, so value 30 in a range of 10 to 50 is 20 units of 40. The
// stop request the task returns is dropped here; callers learn of it through isCancelled().
MStatus report() {
  WindowState& w = window();
  if (w.task) w.task->report(std::uint64_t(w.value - w.min), w.status.asChar());
  return MS::kSuccess;
}

}  // namespace

// Fails while another reservation is held or when no listener is installed. Success resets every
// setting, so title, range and status must be set after it.
bool MProgressWindow::reserve() {
  WindowState& w = window();
  if (w.reserved || !host::progressListener()) return false;
  w = WindowState{};
  w.reserved = true;
  return true;
}

// An empty or reversed range is refused with the state untouched. The current value is pulled into
// the new range: 80 becomes 50 under 0 to 50.
MStatus MProgressWindow::setProgressRange(int minValue, int maxValue) {
  if (minValue >= maxValue) return MS::kInvalidParameter;
  WindowState& w = window();
  w.min = minValue;
  w.max = maxValue;
  w.value = std::clamp(w.value, w.min, w.max);
  if (w.task) w.task->setTotal(std::uint64_t(std::int64_t(w.max) - w.min));
  return MS::kSuccess;
}

// The task takes its title when it starts, so a change made while it runs shows only at the next
// start.
MStatus MProgressWindow::setTitle(const MString& title) {
  window().title = title;
  return MS::kSuccess;
}

MStatus MProgressWindow::setProgressStatus(const MString& status) {
  window().status = status;
  return report();
}

MStatus MProgressWindow::setInterruptable(bool value) {
  window().interruptable = value;
  return MS::kSuccess;
}

bool MProgressWindow::isInterruptable() { return window().interruptable; }

// Needs a reservation; a repeated call keeps the running task.
MStatus MProgressWindow::startProgress() {
  WindowState& w = window();
  if (!w.reserved) return MS::kFailure;
  if (w.task) return MS::kSuccess;
  w.task = std::make_unique<host::ProgressTask>(
      w.title.asChar(), std::uint64_t(std::int64_t(w.max) - w.min), w.interruptable);
  return report();
}

MStatus MProgressWindow::setProgress(int progress) {
  WindowState& w = window();
  w.value = std::clamp(progress, w.min, w.max);
  return report();
}

// Adds in 64 bits so the sum cannot overflow before clamping: 90 plus 20 gives 100 in the default
// range.
MStatus MProgressWindow::advanceProgress(int amount) {
  WindowState& w = window();
  return setProgress(int(std::clamp<std::int64_t>(std::int64_t(w.value) + amount, w.min, w.max)));
}

int MProgressWindow::progress() { return window().value; }
int MProgressWindow::progressMin() { return window().min; }
int MProgressWindow::progressMax() { return window().max; }
MString MProgressWindow::title() { return window().title; }
MString MProgressWindow::progressStatus() { return window().status; }

bool MProgressWindow::isCancelled() {
  const WindowState& w = window();
  return w.task && w.task->cancelled();
}

// Destroying the task tells the listener that the work ended. Value, range and texts stay readable
// until the next reserve().
MStatus MProgressWindow::endProgress() {
  WindowState& w = window();
  w.task.reset();
  w.reserved = false;
  return MS::kSuccess;
}
