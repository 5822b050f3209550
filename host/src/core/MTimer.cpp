// MTimer: a steady-clock stopwatch.
#include <maya/MTimer.h>

// Measures a span in seconds: elapsedTime follows the clock while running, uses the stored end
// once stopped, and gives zero before any start.
void MTimer::beginTimer() {
  begin_ = Clock::now();
  started_ = true;
  running_ = true;
}

void MTimer::endTimer() {
  if (!running_) return;
  end_ = Clock::now();
  running_ = false;
}

double MTimer::elapsedTime() const {
  if (!started_) return 0.0;
  const Clock::time_point end = running_ ? Clock::now() : end_;
  return std::chrono::duration<double>(end - begin_).count();
}

void MTimer::clear() {
  started_ = running_ = false;
  begin_ = end_ = {};
}
