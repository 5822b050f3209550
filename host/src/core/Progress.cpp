// The progress listener, the nesting of tasks and the cancel request they share.
#include "core/Progress.h"

#include <algorithm>
#include <utility>

namespace host {
namespace {

struct ProgressState {
  ProgressListener* listener = nullptr;
  int depth = 0;           // tasks running
  bool cancelled = false;  // asked for while the outermost task runs
};

// Work reports on the main thread; the state is that thread's.
ProgressState& state() {
  static ProgressState s;
  return s;
}

}  // namespace

ProgressListener* setProgressListener(ProgressListener* listener) {
  return std::exchange(state().listener, listener);
}

ProgressListener* progressListener() { return state().listener; }

bool progressActive() { return state().depth > 0; }

ProgressTask::ProgressTask(std::string_view title, std::uint64_t total, bool cancellable)
    : listener_(state().listener), total_(total ? total : 1), cancellable_(cancellable) {
  ProgressState& s = state();
  if (s.depth++ == 0) s.cancelled = false;
  if (listener_) listener_->begin(title, cancellable_);
}

ProgressTask::~ProgressTask() {
  ProgressState& s = state();
  if (listener_) listener_->end();
  if (--s.depth == 0) s.cancelled = false;
}

bool ProgressTask::report(std::uint64_t done, std::string_view status) {
  if (!listener_) return true;
  const double fraction = std::min(1.0, double(done) / double(total_));
  if (listener_->update(fraction, status) && cancellable_) state().cancelled = true;
  return !cancelled();
}

bool ProgressTask::cancelled() const { return cancellable_ && state().cancelled; }

std::string cancelledText(std::string_view what) { return std::string(what) + " cancelled"; }

}  // namespace host
