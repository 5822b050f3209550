// Joins the view to each new application: a view state of its own (default view, the selection
// tool, no pointer history), picking for MGlobal::selectFromScreen, and the tools told when tool
// commands go.
#include "app/Application.h"
#include "view/Picking.h"
#include "view/ViewState.h"
#include "view/commands/ViewCommands.h"

namespace host::view {

void attachView(Application& app) {
  ViewState& view = app.addPart(std::make_unique<ViewState>());
  app.setScreenPicker([&app](short x, short y, MGlobal::ListAdjustment adjustment,
                             MGlobal::SelectionMethod method) {
    return selectFromScreen(app, x, y, adjustment, method);
  });
  app.setToolCommandDestroyedListener(
      [&view](MPxToolCommand* command) { view.tools().forgetToolCommand(command); });
}

}  // namespace host::view
