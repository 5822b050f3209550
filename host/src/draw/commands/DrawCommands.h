// The draw layer's part of an application: its renderer state, pointer samples forwarded to the
// Qt main window, and its MEL commands. installCommands calls each file's install function in
// the order listed.
#pragma once

namespace host {
class Application;
}

namespace host::render {

void installCommands(Application& app);

void installRendererState(Application& app);
void installTabletEvents(Application& app);
void installSnapshotCommand(Application& app);

}  // namespace host::render
