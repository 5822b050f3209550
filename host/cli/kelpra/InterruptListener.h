// The progress listener of a run without a window: it shows nothing, and answers every report
// of long work with the run's interrupt flag, so Ctrl-C cancels an import, export or conversion
// part of the way as the window's Cancel button does, leaving the scene and the files as they
// were, instead of waiting for the command to end.
#pragma once

#include <csignal>
#include <string_view>

#include "core/Progress.h"

namespace kelpra {

class InterruptListener final : public host::ProgressListener {
 public:
  // flag: set (by a signal handler) once the run is to stop; it outlives the listener.
  explicit InterruptListener(const volatile std::sig_atomic_t& flag) : flag_(flag) {}

  void begin(std::string_view, bool) override {}
  bool update(double, std::string_view) override { return flag_ != 0; }
  void end() override {}

 private:
  const volatile std::sig_atomic_t& flag_;
};

}  // namespace kelpra
