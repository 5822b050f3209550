// The app layer's MEL commands. Each command file defines one install function that adds its
// commands to an application; installCommands calls them all, in the order listed there.
#pragma once

namespace host {
class Application;
}

namespace host::app {

// Every command of the app layer: option variables, plug-ins, the session, undo, then the
// commands that build and edit the scene.
void installCommands(Application& app);

void installOptionVarCommand(Application& app);
void installPluginCommands(Application& app);
void installSessionCommands(Application& app);
void installUndoCommands(Application& app);
void installNodeCommands(Application& app);
void installAttributeCommands(Application& app);
void installConnectionCommands(Application& app);
void installDeformerCommand(Application& app);
void installPrimitiveCommands(Application& app);
void installSelectCommands(Application& app);
void installTransformCommands(Application& app);
void installFileCommand(Application& app);

}  // namespace host::app
