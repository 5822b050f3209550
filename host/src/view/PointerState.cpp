// The latest pointer sample, and the listeners that see each sample before the tool does.
#include "view/PointerState.h"

#include <utility>

namespace host::view {

void PointerState::record(const PointerInput& input) {
  position_ = {input.x, input.y};
  if (input.tablet) {
    tablet_ = input.tablet;
    if (listener_) listener_(input, *input.tablet);
  }
  if (sampleListener_) sampleListener_(input);
}

TabletListener PointerState::setTabletListener(TabletListener listener) {
  return std::exchange(listener_, std::move(listener));
}

SampleListener PointerState::setSampleListener(SampleListener listener) {
  return std::exchange(sampleListener_, std::move(listener));
}

}  // namespace host::view
