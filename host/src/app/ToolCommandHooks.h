// A hook for code that keeps plain pointers to tool commands (a context's unfinalized commands):
// it hears when a tool command object is destroyed, whoever deletes it (the undo queue deletes
// finalized ones when they fall off, are discarded or flushed).
#pragma once

#include <functional>

class MPxToolCommand;

namespace host {

using ToolCommandListener = std::function<void(MPxToolCommand*)>;

// Called from ~MPxToolCommand: tells the listener of every live application (see
// Application::setToolCommandDestroyedListener).
void toolCommandDestroyed(MPxToolCommand* command);

}  // namespace host
