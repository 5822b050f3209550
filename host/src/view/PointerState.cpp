// The latest pointer sample and the tablet listener.
#include "view/PointerState.h"

#include <utility>

namespace host::view {

void PointerState::record(const PointerInput& input) {
  position_ = {input.x, input.y};
  if (!input.tablet) return;
  tablet_ = input.tablet;
  if (listener_) listener_(input, *input.tablet);
}

TabletListener PointerState::setTabletListener(TabletListener listener) {
  return std::exchange(listener_, std::move(listener));
}

}  // namespace host::view
