// The view layer's part of an application: its state and its MEL commands. Each command file
// defines one install function; installCommands calls them in the order listed there.
#pragma once

namespace host {
class Application;
}

namespace host::view {

// Joins the view to `app` (picking, the view's state), then adds every view command.
void installCommands(Application& app);

void attachView(Application& app);
void installContextCommands(Application& app);
void installToolCommands(Application& app);
void installCameraCommands(Application& app);
void installPointerCommands(Application& app);

}  // namespace host::view
