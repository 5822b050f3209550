// Pointer samples reach the main window through Qt's event dispatch before the tool sees them,
// as a window system's would (see render/TabletEvents.cpp). Only a main window that has been
// made can have event filters to see them, so while there is none, nothing is sent and Qt is
// not loaded for it.
#include "app/Application.h"
#include "draw/RenderModule.h"
#include "draw/commands/DrawCommands.h"
#include "view/PointerState.h"
#include "view/ViewState.h"

namespace host::render {
namespace {

// The render library when its main window exists.
const RenderModule* windowModule() {
  const RenderModule* module = loadedRenderModule();
  return module && module->hasMainWindow() ? module : nullptr;
}

}  // namespace

void installTabletEvents(Application& app) {
  view::ViewState& state = view::ViewState::of(app);
  state.pointer().setTabletListener(
      [&state](const view::PointerInput& input, const view::TabletSample& sample) {
        if (const RenderModule* module = windowModule())
          module->sendTabletEvent(*state.activeViewport(), input, sample);
      });
  state.pointer().setSampleListener([&state](const view::PointerInput& input) {
    if (const RenderModule* module = windowModule())
      module->sendMouseEvent(*state.activeViewport(), input);
  });
}

}  // namespace host::render
