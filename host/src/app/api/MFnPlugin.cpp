// MFnPlugin: registrations of a plug-in, recorded so that unloading can remove them all.
#include <maya/MFnPlugin.h>

#include <algorithm>

#include "app/Application.h"
#include "app/PluginCommands.h"
#include "scene/NodeTypes.h"

using host::Application;
using host::Plugin;

namespace {

// Every registration failure has the code callers compare with, MS::kFailure.
MStatus failure(const std::string& text) { return MStatus(MS::kFailure, MString(text)); }

// The answer of the methods below when plugin_ is null. They test for it before they touch the
// plug-in's record.
MStatus detached() { return failure("MFnPlugin is not attached to a loaded plug-in"); }

// What the text getters return: the field `get` reads, or empty with an error status when the
// function set is not attached.
template <class Get>
MString pluginText(const Plugin* plugin, MStatus* st, Get get) {
  // `get` is called only with a plug-in present, so the lambdas passed in need no check of their
  // own.
  if (st) *st = plugin ? MStatus() : detached();
  return plugin ? MString(get(*plugin)) : MString();
}

// Commands and context commands share one set of names, so both tables are searched before either
// kind is added.
bool commandTaken(Application& app, const std::string& name) {
  return app.interpreter().commands().contains(name) || app.contextCommands().find(name);
}

// Removes the first equal element and reports whether there was one. The deregister methods use
// that answer as their ownership test: a name missing from the plug-in's own list is refused.
template <class T>
bool eraseValue(std::vector<T>& v, const T& x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it == v.end()) return false;
  v.erase(it);
  return true;
}

}  // namespace

MFnPlugin::MFnPlugin() = default;

MFnPlugin::MFnPlugin(MObject& object, const char* vendor, const char* version,
                     const char* requiredApiVersion, MStatus* ReturnStatus)
    : plugin_(host::PluginManager::fromObject(object)) {
  // The texts are written only while the plug-in is initializing. An MFnPlugin built on the same
  // plug-in at another time can read them without replacing them with its own arguments.
  if (plugin_ && plugin_->initializing) {
    // Null pointers are replaced by fixed words here, because the fields hold strings.
    plugin_->vendor = vendor ? vendor : "Unknown";
    plugin_->version = version ? version : "Unknown";
    plugin_->apiVersion = requiredApiVersion ? requiredApiVersion : "Any";
  }
  if (ReturnStatus) *ReturnStatus = plugin_ ? MStatus() : detached();
}

MFnPlugin::~MFnPlugin() = default;

MString MFnPlugin::vendor(MStatus* st) const {
  return pluginText(plugin_, st, [](const Plugin& p) { return p.vendor; });
}

MString MFnPlugin::version(MStatus* st) const {
  return pluginText(plugin_, st, [](const Plugin& p) { return p.version; });
}

MString MFnPlugin::apiVersion(MStatus* st) const {
  return pluginText(plugin_, st, [](const Plugin& p) { return p.apiVersion; });
}

MString MFnPlugin::name(MStatus* st) const {
  return pluginText(plugin_, st, [](const Plugin& p) { return p.name; });
}

MString MFnPlugin::loadPath(MStatus* st) const {
  // Gives the folder and not the file: a plug-in at /plugins/a/tool.so yields /plugins/a.
  return pluginText(plugin_, st, [](const Plugin& p) { return p.path.parent_path().string(); });
}

// The second parameter is ignored. The new name goes into the plug-in's record, where name() and
// the later error messages take it from.
MStatus MFnPlugin::setName(const MString& newName, bool) {
  if (!plugin_) return detached();
  if (newName.isEmpty()) return failure("a plug-in name cannot be empty");
  plugin_->name = newName.asStdString();
  return MStatus();
}

MStatus MFnPlugin::setVersion(const MString& newVersion) {
  if (!plugin_) return detached();
  plugin_->version = newVersion.asStdString();
  return MStatus();
}

MStatus MFnPlugin::registerCommand(const MString& commandName, MCreatorFunction creatorFunction,
                                   MCreateSyntaxFunction createSyntaxFunction) {
  if (!plugin_) return detached();
  Application& app = Application::current();
  const std::string name = commandName.asStdString();
  // The checks come first, so a refused call changes neither the application's commands nor the
  // plug-in's list.
  if (name.empty() || !creatorFunction)
    return failure("registerCommand needs a name and a creator");
  if (commandTaken(app, name)) return failure("a command named " + name + " already exists");
  if (!app.addCommand(
          host::pluginCommandSpec(app, name, creatorFunction, createSyntaxFunction, plugin_)))
    return failure("the command " + name + " cannot be registered");
  // Recorded only after the application accepted the command. deregisterCommand() relies on this
  // list, so a name noted too early would let the plug-in remove a command it did not add.
  plugin_->commands.push_back(name);
  return MStatus();
}

MStatus MFnPlugin::deregisterCommand(const MString& commandName) {
  if (!plugin_) return detached();
  const std::string name = commandName.asStdString();
  // One call both checks that this plug-in registered the command and drops the record.
  if (!eraseValue(plugin_->commands, name))
    return failure("the command " + name + " was not registered by plug-in " + plugin_->name);
  Application::current().removeCommand(name);
  return MStatus();
}

MStatus MFnPlugin::registerContextCommand(const MString& commandName,
                                          MCreatorFunction creatorFunction,
                                          const MString& toolCmdName,
                                          MCreatorFunction toolCmdCreator,
                                          MCreateSyntaxFunction toolCmdSyntax) {
  if (!plugin_) return detached();
  Application& app = Application::current();
  const std::string name = commandName.asStdString();
  const std::string tool = toolCmdName.asStdString();
  if (name.empty() || !creatorFunction)
    return failure("registerContextCommand needs a name and a creator");
  if (commandTaken(app, name)) return failure("a command named " + name + " already exists");
  // The tool command is optional: an empty name skips this block, and a creator is required only
  // when a name is given.
  if (!tool.empty()) {
    if (!toolCmdCreator) return failure("the tool command " + tool + " needs a creator");
    // The comparison with `name` is needed because the context command is not in any table yet, so
    // commandTaken() cannot find that clash.
    if (tool == name || commandTaken(app, tool))
      return failure("a command named " + tool + " already exists");
    // The tool command is added before the context command, so if it is refused nothing of the
    // context command has been stored.
    if (!app.addCommand(host::pluginCommandSpec(app, tool, toolCmdCreator, toolCmdSyntax, plugin_)))
      return failure("the tool command " + tool + " cannot be registered");
    // It goes into the ordinary command list, which is where deregisterContextCommand() looks for
    // it.
    plugin_->commands.push_back(tool);
  }
  // The entry keeps the tool's name, creator and syntax function next to the context's own
  // creator, and the plug-in as owner.
  host::ContextCommandEntry entry;
  entry.name = name;
  entry.creator = creatorFunction;
  entry.toolCommandName = tool;
  entry.toolCreator = toolCmdCreator;
  entry.toolSyntax = toolCmdSyntax;
  entry.owner = plugin_;
  plugin_->contextCommands.push_back(name);
  app.contextCommands().add(entry);
  return MStatus();
}

MStatus MFnPlugin::deregisterContextCommand(const MString& commandName,
                                            const MString& toolCmdName) {
  if (!plugin_) return detached();
  Application& app = Application::current();
  const std::string name = commandName.asStdString();
  const std::string tool = toolCmdName.asStdString();
  // The two removals are independent: an unknown context command does not stop the tool command
  // from being removed, and the status carries the first failure.
  MStatus status;
  if (eraseValue(plugin_->contextCommands, name)) {
    app.contextCommands().remove(name);
  } else {
    status =
        failure("the context command " + name + " was not registered by plug-in " + plugin_->name);
  }
  // An empty tool name means there is no tool command to remove, and the status from the first
  // half is returned as it is.
  if (!tool.empty()) {
    if (eraseValue(plugin_->commands, tool))
      app.removeCommand(tool);
    else if (status)
      status =
          failure("the tool command " + tool + " was not registered by plug-in " + plugin_->name);
  }
  return status;
}

MStatus MFnPlugin::registerNode(const MString& typeName, const MTypeId& typeId,
                                MCreatorFunction creatorFunction, MInitializeFunction initFunction,
                                MPxNode::Type type, const MString* classification) {
  if (!plugin_) return detached();
  // A null classification is passed on as an empty string.
  MStatus s = Application::current().nodeTypes().registerPluginType(
      typeName.asStdString(), typeId, creatorFunction, initFunction, type,
      classification ? classification->asStdString() : "");
  // The registry's own status code is replaced by MS::kFailure, while its text is kept for the
  // caller.
  if (!s) return failure(s.errorString().asStdString());
  // The id is noted after success only; deregisterNode() accepts just the ids in this list.
  plugin_->nodeTypes.push_back(typeId);
  return MStatus();
}

MStatus MFnPlugin::deregisterNode(const MTypeId& typeId) {
  if (!plugin_) return detached();
  // The lookup is by type id, not by type name, so the id must equal the one given to
  // registerNode().
  if (!eraseValue(plugin_->nodeTypes, typeId))
    return failure("no node type with id " + std::to_string(typeId.id()) +
                   " was registered by plug-in " + plugin_->name);
  MStatus s = Application::current().nodeTypes().deregisterType(typeId);
  if (!s) return failure(s.errorString().asStdString());
  return MStatus();
}

MStatus MFnPlugin::registerUI(const MString& creationProc, const MString& deletionProc,
                              const MString& creationBatchProc, const MString& deletionBatchProc) {
  if (!plugin_) return detached();
  // The procedure names are only stored; nothing is run or checked here. A second call replaces
  // all four, and an empty name clears its field.
  plugin_->uiCreate = creationProc.asStdString();
  plugin_->uiDelete = deletionProc.asStdString();
  plugin_->uiCreateBatch = creationBatchProc.asStdString();
  plugin_->uiDeleteBatch = deletionBatchProc.asStdString();
  return MStatus();
}
