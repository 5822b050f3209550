// MTimer: a stopwatch on the steady clock, in seconds.
#pragma once

#include <chrono>

class MTimer {
 public:
  MTimer() = default;

  // Starts (or restarts) timing.
  void beginTimer();
  // Stops timing; elapsedTime() then reports the time from begin to end.
  void endTimer();
  // Seconds from the last beginTimer to the last endTimer after it, or to now while running;
  // 0 when the timer was never started.
  double elapsedTime() const;
  void clear();

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point begin_{}, end_{};
  bool started_ = false;
  bool running_ = false;
};
