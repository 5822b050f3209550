// MProgressWindow: the one progress window the application shows for long work, shared by the
// host and plug-ins: reserve it, set its range, title and status, start it, report progress,
// ask whether the user cancelled, end it. When no one watches the work (no progress listener:
// a program without a window or an interrupt to honour) reserve() fails, so work reports nothing
// and costs nothing there. In `kelpra` the window shows nothing, and Ctrl-C is its Cancel.
#pragma once

#include <maya/MStatus.h>
#include <maya/MString.h>

class MProgressWindow {
 public:
  // Takes the window for the caller; false when another caller holds it or when no one watches
  // the work.
  static bool reserve();
  // The range progress runs over; min below max, else kInvalidParameter.
  static MStatus setProgressRange(int minValue, int maxValue);
  static MStatus setTitle(const MString& title);
  static MStatus setProgressStatus(const MString& status);
  // Whether the window offers a Cancel button; set before startProgress.
  static MStatus setInterruptable(bool value);
  static bool isInterruptable();

  // Shows the window (after a short delay, so quick work shows nothing). Needs reserve().
  static MStatus startProgress();
  // Progress within the range (clamped to it); the window shows it and, when it is
  // interruptable, takes a click on Cancel. Call it every many units of work, not per element.
  static MStatus setProgress(int progress);
  static MStatus advanceProgress(int amount);
  static int progress();
  static int progressMin();
  static int progressMax();
  static MString title();
  static MString progressStatus();
  // Whether the user asked to cancel the work since startProgress.
  static bool isCancelled();
  // Hides the window and releases it.
  static MStatus endProgress();
};
