// KPTabletFilter: a manipulator node's tablet filter, a KPQtEvent made with the node and
// destroyed with it. KPQtEvent is a Qt object from the plug-in's Qt library (KPQtEventLibrary.h),
// which the first filter loads; without that library there is no filter (a warning says why),
// and the tool works with the mouse's readings alone.
#pragma once

class KPQtEvent;
class KelpraManipNode;
struct KPQtEventLibrary;

class KPTabletFilter {
 public:
  // Makes the filter, which installs itself on the host's main window.
  KPTabletFilter();
  // Destroys it, which takes it off the main window.
  ~KPTabletFilter();
  KPTabletFilter(const KPTabletFilter&) = delete;
  KPTabletFilter& operator=(const KPTabletFilter&) = delete;

  // The node the filter records the readings into (the filter's node).
  void setNode(KelpraManipNode* node);
  // Set by a press, cleared by a release (the filter's tabletDown).
  bool tabletDown() const;
  // Takes the filter off the main window.
  void removeFromWindow();
  // Whether the filter could be made.
  bool exists() const { return filter_ != nullptr; }

 private:
  const KPQtEventLibrary* library_ = nullptr;
  KPQtEvent* filter_ = nullptr;
};
