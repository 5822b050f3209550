// The view's pointer state: the samples the window and the batch commands deliver, the latest
// position and tablet reading (manipulators read them), and the tablet listener.
#pragma once

#include <functional>
#include <optional>

namespace host::view {

enum class PointerAction { Press, Drag, Hold, Release, Move };

// A tablet reading that came with a pointer sample.
struct TabletSample {
  double pressure = 1.0;  // 0 .. 1
  int xTilt = 0;          // degrees
  int yTilt = 0;
  int pointerType = 1;  // Qt's QTabletEvent::PointerType: 1 pen, 2 cursor, 3 eraser
};

struct PointerInput {
  PointerAction action = PointerAction::Move;
  short x = 0, y = 0;  // port pixels, origin at the bottom left
  bool shift = false;
  bool control = false;
  std::optional<TabletSample> tablet;
};

// The position of the latest pointer sample (manipulators read it as their mouse position).
struct PointerPosition {
  short x = 0, y = 0;
};

// Called with every sample that carries a tablet reading, before the tool sees it; the window
// turns them into tablet events of its own.
using TabletListener = std::function<void(const PointerInput& input, const TabletSample& sample)>;

// Called with every sample, after the tablet listener; the window turns them into mouse events.
using SampleListener = std::function<void(const PointerInput& input)>;

class PointerState {
 public:
  // Records a sample as the latest, hands its tablet reading, if any, to the tablet listener
  // and then the sample to the sample listener. Called by dispatchPointer before the tool sees
  // the sample.
  void record(const PointerInput& input);

  PointerPosition lastPosition() const { return position_; }
  // The latest tablet reading, if any sample carried one.
  const std::optional<TabletSample>& lastTablet() const { return tablet_; }

  // Each returns the previous listener.
  TabletListener setTabletListener(TabletListener listener);
  SampleListener setSampleListener(SampleListener listener);

 private:
  PointerPosition position_;
  std::optional<TabletSample> tablet_;
  TabletListener listener_;
  SampleListener sampleListener_;
};

}  // namespace host::view
