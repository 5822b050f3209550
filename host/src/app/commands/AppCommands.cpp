// The app layer's command installation, one call per command file.
#include "app/commands/AppCommands.h"

#include "app/commands/scene/SceneFiles.h"

namespace host::app {

void installCommands(Application& app) {
  installOptionVarCommand(app);
  installPluginCommands(app);
  installSessionCommands(app);
  installUndoCommands(app);
  installNodeCommands(app);
  installAttributeCommands(app);
  installConnectionCommands(app);
  installDeformerCommand(app);
  installPrimitiveCommands(app);
  installSelectCommands(app);
  installTransformCommands(app);
  installFileCommand(app);
  installSceneFileCommands(app);
}

}  // namespace host::app
