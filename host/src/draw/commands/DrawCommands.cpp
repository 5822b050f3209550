// The draw layer's installation, one call per file.
#include "draw/commands/DrawCommands.h"

namespace host::render {

void installCommands(Application& app) {
  installRendererState(app);
  installTabletEvents(app);
  installSnapshotCommand(app);
}

}  // namespace host::render
