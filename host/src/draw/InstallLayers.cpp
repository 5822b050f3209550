// The layers above app, in layer order, as every new Application installs them. The draw
// layer is the top of the host library, so it is the one place that knows them all.
#include "app/LayerInstall.h"
#include "draw/commands/DrawCommands.h"
#include "view/commands/ViewCommands.h"

namespace host {

void installUpperLayers(Application& app) {
  view::installCommands(app);
  render::installCommands(app);
}

}  // namespace host
