// Plug-in loading and unloading with dlopen.
#include "app/PluginManager.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <system_error>

#include "app/Application.h"
#include "app/PluginObject.h"
#include "app/UndoGuards.h"
#include "core/Messages.h"
#include "scene/Node.h"
#include "scene/NodeTypes.h"
#include "scene/Scene.h"

namespace host {

namespace fs = std::filesystem;

namespace {

using EntryPoint = MStatus (*)(MObject);

// Loads plug-in libraries, runs their entry points and takes them out again. Each library has a
// Plugin record in plugins_, kept in load order, and active_ points to the plug-in whose entry
// point is running. load finds the file, opens it, adds the record and calls initializePlugin,
// undoing all of that if the call fails. unload goes the other way, and its order matters: nodes,
// undo steps and registrations that need the library's code must go before close unmaps it.
MStatus failure(const std::string& text) { return MStatus(MS::kFailure, MString(text)); }

// mesh.so gives mesh, while a file called just .so keeps its name, as the result would be empty.
std::string pluginNameOf(const fs::path& path) {
  std::string name = path.filename().string();
  if (name.size() > 3 && name.ends_with(".so")) name.resize(name.size() - 3);
  return name;
}

std::vector<fs::path> envFolders() {
  std::vector<fs::path> out;
  const char* env = std::getenv("KELPRA_PLUGIN_PATH");
  if (!env) return out;
  std::string s(env);
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(':', start);
    if (end == std::string::npos) end = s.size();
    // Skips empty entries: "/a::/b" gives /a and /b, and an empty value gives no folder.
    if (end > start) out.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

bool isFile(const fs::path& p) {
  // With the error code overload, a path that cannot be examined counts as no file instead of
  // throwing.
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Runs an entry point, turning a C++ exception that escapes the plug-in into a failure.
MStatus callEntry(EntryPoint entry, const MObject& object, const char* what) {
  try {
    return entry(object);
  } catch (const std::exception& e) {
    return failure(std::string(what) + " threw: " + e.what());
  } catch (...) {
    return failure(std::string(what) + " threw an exception");
  }
}

// Marks the plug-in as running one of its entry points for as long as it lives.
class ActiveScope {
 public:
  // active is a reference to the manager's own pointer. The old value is saved so that a plug-in
  // loading another one from its entry point becomes the active one again afterwards.
  ActiveScope(Plugin*& active, Plugin* plugin, bool& flag)
      : active_(active), saved_(active), flag_(flag) {
    active_ = plugin;
    flag_ = true;
  }
  ~ActiveScope() {
    active_ = saved_;
    flag_ = false;
  }
  ActiveScope(const ActiveScope&) = delete;
  ActiveScope& operator=(const ActiveScope&) = delete;

 private:
  Plugin*& active_;
  Plugin* saved_;
  bool& flag_;
};

}  // namespace

PluginManager::~PluginManager() { unloadAll(); }

fs::path PluginManager::resolve(const std::string& pathOrName) const {
  if (pathOrName.empty()) return {};
  auto withSuffix = [](const fs::path& p) -> fs::path {
    // The name as given wins over the one with .so added. For tool.1 the extension is .1, so
    // tool.1.so is tried next.
    if (isFile(p)) return p;
    if (p.extension() != ".so") {
      fs::path so = p;
      so += ".so";
      if (isFile(so)) return so;
    }
    return {};
  };
  // Anything with a slash is used as a path, and the plug-in folders are not searched for it.
  if (pathOrName.find('/') != std::string::npos) return withSuffix(pathOrName);
  // A bare name is only looked up in the plug-in folders, never in the working directory.
  std::vector<fs::path> folders = envFolders();
  // Folders from the environment come first, so they win when the same name is in both lists.
  folders.insert(folders.end(), folders_.begin(), folders_.end());
  for (const auto& folder : folders) {
    fs::path found = withSuffix(folder / pathOrName);
    if (!found.empty()) return found;
  }
  return {};
}

// Takes a bare name, a file name with .so or a path. Only the file name of a path counts, which is
// why load compares the full paths itself.
Plugin* PluginManager::find(const std::string& nameOrPath) {
  std::string name =
      nameOrPath.find('/') != std::string::npos ? pluginNameOf(nameOrPath) : nameOrPath;
  if (name.size() > 3 && name.ends_with(".so")) name.resize(name.size() - 3);
  for (auto& p : plugins_)
    if (p->name == name) return p.get();
  return nullptr;
}

std::vector<std::string> PluginManager::names() const {
  std::vector<std::string> out;
  for (const auto& p : plugins_) out.push_back(p->name);
  return out;
}

Plugin* PluginManager::fromObject(const MObject& object) {
  PluginObject* o = objectAs<PluginObject>(object);
  // The object can outlive its plug-in; close sets its pointer to null, so the result is then null
  // too.
  return o ? o->plugin : nullptr;
}

MStatus PluginManager::load(const std::string& pathOrName, std::string* loadedName) {
  const fs::path path = resolve(pathOrName);
  if (path.empty()) {
    std::string where = pathOrName.find('/') != std::string::npos
                            ? ""
                            : " (searched KELPRA_PLUGIN_PATH and the plug-in folders)";
    return failure("Plug-in not found: " + pathOrName + where);
  }
  const std::string name = pluginNameOf(path);
  if (Plugin* loaded = find(name)) {
    std::error_code ec;
    if (!fs::equivalent(loaded->path, path, ec))
      return failure("A plug-in named " + name + " is already loaded from " +
                     loaded->path.string());
    if (loadedName) *loadedName = name;
    return MStatus();
  }

  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return failure("Cannot load plug-in " + path.string() + ": " + (why ? why : "unknown error"));
  }
  auto init = reinterpret_cast<EntryPoint>(dlsym(handle, "initializePlugin"));
  auto uninit = reinterpret_cast<EntryPoint>(dlsym(handle, "uninitializePlugin"));
  if (!init || !uninit) {
    dlclose(handle);
    return failure(path.string() + " is not a plug-in: it has no " +
                   (!init ? "initializePlugin" : "uninitializePlugin") + " entry point");
  }

  auto owned = std::make_unique<Plugin>();
  Plugin& plugin = *owned;
  plugin.name = name;
  plugin.path = path;
  plugin.handle = handle;
  plugin.object = std::make_shared<PluginObject>(&plugin);
  plugins_.push_back(std::move(owned));

  MStatus status;
  {
    ActiveScope scope(active_, &plugin, plugin.initializing);
    status = callEntry(init, MObject(plugin.object), "initializePlugin");
  }
  if (!status) {
    // The library goes away again, so nothing it registered or made may stay behind.
    const std::vector<MTypeId> types = plugin.nodeTypes;
    removeRegistrations(plugin);
    releaseLeftovers(plugin, types);
    close(plugin);
    return failure("initializePlugin of " + name +
                   " failed: " + status.errorString().asStdString());
  }
  runUiProc(plugin, true);
  if (loadedName) *loadedName = name;
  return MStatus();
}

MStatus PluginManager::unload(const std::string& nameOrPath, bool force) {
  Plugin* found = find(nameOrPath);
  if (!found) return failure("Plug-in " + nameOrPath + " is not loaded");
  Plugin& plugin = *found;
  if (plugin.running > 0 || plugin.initializing || plugin.uninitializing || plugin.unloading)
    return failure("Cannot unload plug-in " + plugin.name + " while its code is running");

  // Nodes of the plug-in's types hold objects whose code lives in the library; the handles taken
  // here are released before the library closes.
  {
    std::vector<std::shared_ptr<Node>> inUse;
    for (const auto& node : app_.scene().nodes())
      if (std::find(plugin.nodeTypes.begin(), plugin.nodeTypes.end(), node->type().id) !=
          plugin.nodeTypes.end())
        inUse.push_back(node);
    if (!inUse.empty()) {
      if (!force)
        return failure("Cannot unload plug-in " + plugin.name + ": " +
                       std::to_string(inUse.size()) + " node(s) of its types are in the scene (" +
                       inUse.front()->name() + "); delete them or use -force");
      MStatus deleted = app_.scene().deleteNodes(inUse);
      if (!deleted)
        return failure("Cannot unload plug-in " + plugin.name +
                       ": its nodes cannot be deleted: " + deleted.errorString().asStdString());
      app_.clearSelectionOf(inUse);
    }
  }

  const std::vector<MTypeId> types = plugin.nodeTypes;
  plugin.unloading = true;
  runUiProc(plugin, false);
  // Undo steps may hold the plug-in's command objects and nodes; they go while the code is there.
  app_.undoQueue().flush();

  auto uninit = reinterpret_cast<EntryPoint>(dlsym(plugin.handle, "uninitializePlugin"));
  MStatus status;
  {
    ActiveScope scope(active_, &plugin, plugin.uninitializing);
    status = callEntry(uninit, MObject(plugin.object), "uninitializePlugin");
  }
  if (!status)
    emitMessage(MessageKind::Warning, "uninitializePlugin of " + plugin.name + " failed (" +
                                          status.errorString().asStdString() +
                                          "); unloading it anyway");
  removeRegistrations(plugin);
  releaseLeftovers(plugin, types);
  close(plugin);
  return MStatus();
}

void PluginManager::releaseLeftovers(Plugin& plugin, const std::vector<MTypeId>& types) {
  // The deletion procedure, uninitializePlugin and the contexts switched off as their command
  // went may all have run MEL: nodes of the plug-in's types made meanwhile are deleted, and the
  // undo steps recorded meanwhile (which may hold them or the plug-in's commands) flushed.
  {
    std::vector<std::shared_ptr<Node>> made;
    for (const auto& node : app_.scene().nodes())
      if (std::find(types.begin(), types.end(), node->typeId()) != types.end())
        made.push_back(node);
    if (!made.empty()) {
      app_.clearSelectionOf(made);
      MStatus deleted = app_.scene().deleteNodes(made);
      if (!deleted) {
        // Locked nodes refuse deletion; the lock no longer matters once the code is gone.
        for (const auto& node : made) node->locked = false;
        app_.scene().deleteNodes(made);
      }
      emitMessage(MessageKind::Warning, "Unloading plug-in " + plugin.name + " made " +
                                            std::to_string(made.size()) +
                                            " node(s) of its types; they were deleted");
    }
  }  // the handles taken here go before the release below
  app_.undoQueue().flush();
  // Whatever still holds one of those nodes (a handle the plug-in keeps in a static, another
  // plug-in's, a script's object list) keeps an empty node: its plug-in object goes now, while
  // its code is there. Plug-ins commonly keep such handles, so this is not reported.
  releasePluginObjects(types);
}

void PluginManager::unloadAll() {
  // Newest first, so a plug-in that builds on an earlier one goes before it. Each pass has to
  // shorten the list or the loop would not end, hence the removal by hand after a failed unload.
  while (!plugins_.empty()) {
    Plugin& newest = *plugins_.back();
    // A copy, because a successful unload destroys the record that newest refers to.
    std::string name = newest.name;
    MStatus s = unload(name, true);
    if (!s) {
      emitMessage(MessageKind::Warning, s.errorString().asStdString());
      if (!plugins_.empty() && plugins_.back()->name == name) {
        // Still there (its code is running): drop it from the book without closing the library.
        removeRegistrations(*plugins_.back());
        plugins_.back()->object->plugin = nullptr;
        plugins_.pop_back();
      }
    }
  }
}

void PluginManager::removeRegistrations(Plugin& plugin) {
  // Counts only what the plug-in had not deregistered itself, going by whether each remove call
  // found something.
  size_t leftovers = 0;
  for (const auto& c : plugin.contextCommands)
    leftovers += app_.contextCommands().remove(c) ? 1 : 0;
  for (const auto& c : plugin.commands) leftovers += app_.removeCommand(c) ? 1 : 0;
  for (const auto& id : plugin.nodeTypes) leftovers += app_.nodeTypes().deregisterType(id) ? 1 : 0;
  for (const auto& [cls, reg] : plugin.drawOverrides)
    leftovers += app_.drawOverrides().remove(cls, reg) ? 1 : 0;
  // Emptied so that a second call for the same plug-in would find nothing to remove.
  plugin.contextCommands.clear();
  plugin.commands.clear();
  plugin.nodeTypes.clear();
  plugin.drawOverrides.clear();
  if (leftovers > 0 && !plugin.initializing)
    emitMessage(MessageKind::Warning, "Plug-in " + plugin.name + " left " +
                                          std::to_string(leftovers) +
                                          " registration(s) behind; they were removed");
}

void PluginManager::runUiProc(Plugin& plugin, bool creation) {
  const bool batch = app_.state() == MGlobal::kBatch;
  const std::string& normal = creation ? plugin.uiCreate : plugin.uiDelete;
  const std::string& batchProc = creation ? plugin.uiCreateBatch : plugin.uiDeleteBatch;
  // In batch mode the batch procedure is preferred, but the normal one runs if none was given.
  const std::string& proc = batch && !batchProc.empty() ? batchProc : normal;
  // A name without a matching procedure is skipped without an error.
  if (proc.empty() || !app_.interpreter().procExists(proc)) return;
  // Keeps what the procedure does out of the undo queue, so undo does not step back through a
  // plug-in's interface setup.
  UndoSuppressGuard off(app_.undoQueue());
  app_.interpreter().callProc(proc, {});
}

void PluginManager::close(Plugin& plugin) {
  // Other holders may keep the object alive, and its pointer must not lead to the record destroyed
  // below.
  plugin.object->plugin = nullptr;
  // Path, name and handle are copied because erasing the record leaves plugin dangling, while all
  // three are still needed.
  const fs::path path = plugin.path;
  const std::string name = plugin.name;
  void* handle = plugin.handle;
  auto it = std::find_if(plugins_.begin(), plugins_.end(),
                         [&](const auto& p) { return p.get() == &plugin; });
  if (it != plugins_.end()) plugins_.erase(it);
  dlclose(handle);
  // A library that stays mapped keeps its static data: the next load would not start afresh.
  if (void* still = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is still mapped. That
    // handle adds a reference, which is given back here.
    dlclose(still);
    emitMessage(
        MessageKind::Warning,
        "Plug-in " + name + " stays in memory after unloading; its static data will not be reset");
  }
}

}  // namespace host
