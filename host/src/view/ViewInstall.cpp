// Joins the view to each new application: picking for MGlobal::selectFromScreen, and a fresh
// view (default camera and size) with no pointer history.
#include "app/Application.h"
#include "app/commands/HostCommands.h"
#include "view/Picking.h"
#include "view/PointerDispatch.h"
#include "view/ViewSession.h"

namespace host::view {
namespace {

void install(Application& app) {
  resetActiveViewport();
  resetPointerState();
  app.setScreenPicker(&selectFromScreen);
}

HostCommandModule module("view", install);

}  // namespace
}  // namespace host::view
