// The MEL side of a plug-in command: a raw command table entry that makes a command object per
// invocation, checks the arguments against the command's syntax, runs doIt and hands an undoable
// object to the undo queue.
#pragma once

#include <maya/MFnPlugin.h>
#include <maya/MStatus.h>

#include <string>

#include "mel/CommandTable.h"

class MArgDatabase;

namespace host {

class Application;
struct Plugin;

// The objects of a selection-list syntax resolve to scene objects (or the selection).
MStatus checkSelectionObjects(const MArgDatabase& db);

// `owner` may be null (a host-side registration); its `running` count guards against unloading
// the plug-in while one of its commands runs.
mel::CommandSpec pluginCommandSpec(Application& app, const std::string& name,
                                   MCreatorFunction creator, MCreateSyntaxFunction syntaxCreator,
                                   Plugin* owner);

}  // namespace host
