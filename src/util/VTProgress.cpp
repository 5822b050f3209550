// VTProgress over MProgressWindow: each part's units mapped onto the window's integer range.
#include "util/VTProgress.h"

#include <maya/MProgressWindow.h>

#include <algorithm>

namespace {
// Maps each part's 64-bit unit count onto one fixed integer range; active_, set only when the
// window was reserved, gates the calls.
constexpr int kRange = 1 << 20;
}

VTProgress::VTProgress(const MString& title, bool interruptable) {
  if (!MProgressWindow::reserve()) return;
  active_ = true;
  MProgressWindow::setTitle(title);
  MProgressWindow::setProgressRange(0, kRange);
  MProgressWindow::setInterruptable(interruptable);
  MProgressWindow::startProgress();
}

VTProgress::~VTProgress() {
  if (active_) MProgressWindow::endProgress();
}

void VTProgress::phase(const MString& status, uint64_t total) {
  if (!active_) return;
  // A total of 4194304 gives a scale of 4, so 1048576 done shows as 262144, a quarter; a total of
  // 0 counts as 1 to keep step from dividing by zero.
  scale_ = double(std::max<uint64_t>(total, 1)) / kRange;
  MProgressWindow::setProgress(0);
  MProgressWindow::setProgressStatus(status);
}

bool VTProgress::step(uint64_t done) {
  if (!active_) return true;
  MProgressWindow::setProgress(int(std::min<double>(double(done) / scale_, kRange)));
  return !MProgressWindow::isCancelled();
}

bool VTProgress::cancelled() const { return active_ && MProgressWindow::isCancelled(); }
