// The latest pointer sample and the tablet listener.
#include "view/PointerState.h"

#include <utility>

namespace host::view {
namespace {

struct PointerState {
  PointerPosition position;
  std::optional<TabletSample> tablet;
  TabletListener listener;
};

PointerState& pointerState() {
  static PointerState state;
  return state;
}

}  // namespace

void recordPointer(const PointerInput& input) {
  PointerState& state = pointerState();
  state.position = {input.x, input.y};
  if (!input.tablet) return;
  state.tablet = input.tablet;
  if (state.listener) state.listener(input, *input.tablet);
}

PointerPosition lastPointerPosition() { return pointerState().position; }

std::optional<TabletSample> lastTabletSample() { return pointerState().tablet; }

TabletListener setTabletListener(TabletListener listener) {
  return std::exchange(pointerState().listener, std::move(listener));
}

void resetPointerState() {
  pointerState().position = {};
  pointerState().tablet.reset();
}

}  // namespace host::view
