// VTProgress: the host's progress window held for one piece of the plug-in's long work, released
// when it goes. Where the window cannot be had (no one watches the work, or another piece of
// work holds it) every call does nothing and the work is never cancelled.
#pragma once

#include <maya/MString.h>

#include <cstdint>

class VTProgress {
 public:
  // interruptable: the user may cancel the work.
  VTProgress(const MString& title, bool interruptable);
  ~VTProgress();
  VTProgress(const VTProgress&) = delete;
  VTProgress& operator=(const VTProgress&) = delete;

  // Whether the window is shown for this work (the user can see it, and cancel it).
  bool active() const { return active_; }
  // A part of the work begins: its status line and its units (rows, vertices); the bar restarts.
  void phase(const MString& status, uint64_t total);
  // `done` of the part's units are done; false once the user cancelled. Call it every many
  // units of work, not per element.
  bool step(uint64_t done);
  bool cancelled() const;

 private:
  bool active_ = false;
  double scale_ = 1.0;  // units per step of the window's range
};
