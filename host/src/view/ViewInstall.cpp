// Joins the view to each new application: picking for MGlobal::selectFromScreen, a fresh view
// (default camera and size) with no pointer history, and the tools told when tool commands go.
#include "app/Application.h"
#include "app/ToolCommandHooks.h"
#include "app/commands/HostCommands.h"
#include "view/Picking.h"
#include "view/PointerDispatch.h"
#include "view/Tools.h"
#include "view/ViewSession.h"

namespace host::view {
namespace {

void install(Application& app) {
  resetActiveViewport();
  resetPointerState();
  app.setScreenPicker(&selectFromScreen);
  setToolCommandDestroyedListener(
      [](MPxToolCommand* command) { tools().forgetToolCommand(command); });
}

HostCommandModule module("view", install);

}  // namespace
}  // namespace host::view
