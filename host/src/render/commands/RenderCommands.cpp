// The render layer's installation, one call per file.
#include "render/commands/RenderCommands.h"

namespace host::render {

void installCommands(Application& app) {
  installRendererState(app);
  installTabletEvents(app);
  installSnapshotCommand(app);
}

}  // namespace host::render
