// The view layer's installation, one call per command file.
#include "view/commands/ViewCommands.h"

namespace host::view {

void installCommands(Application& app) {
  attachView(app);
  installContextCommands(app);
  installToolCommands(app);
  installCameraCommands(app);
  installPointerCommands(app);
}

}  // namespace host::view
