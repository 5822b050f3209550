// The process-wide view state.
#include "view/ViewSession.h"

#include "view/Viewport.h"

namespace host::view {
namespace {

std::shared_ptr<Viewport>& activeSlot() {
  // Made on the first call and returned by reference, so a reset replaces the slot itself while
  // earlier holders keep their view.
  static std::shared_ptr<Viewport> view = std::make_shared<Viewport>();
  return view;
}

}  // namespace

std::shared_ptr<Viewport> activeViewport() { return activeSlot(); }

void resetActiveViewport() { activeSlot() = std::make_shared<Viewport>(); }

}  // namespace host::view
