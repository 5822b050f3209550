// Joins the view to each new application: picking for MGlobal::selectFromScreen, a fresh view
// (default camera and size) with no pointer history, and the tools told when tool commands go.
#include "app/Application.h"
#include "app/ToolCommandHooks.h"
#include "view/Picking.h"
#include "view/PointerDispatch.h"
#include "view/Tools.h"
#include "view/ViewSession.h"
#include "view/commands/ViewCommands.h"

namespace host::view {
namespace {}  // namespace

void attachView(Application& app) {
  resetActiveViewport();
  resetPointerState();
  app.setScreenPicker(&selectFromScreen);
  setToolCommandDestroyedListener(
      [](MPxToolCommand* command) { tools().forgetToolCommand(command); });
}
}  // namespace host::view
