// Loading and unloading plug-in libraries (dlopen), and the book of what each one registered so
// that unloading removes all of it before the library's code goes away.
#pragma once

#include <maya/MStatus.h>
#include <maya/MTypeId.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MObject;

namespace host {

class Application;
class PluginObject;

// One loaded plug-in and everything it registered.
struct Plugin {
  std::string name;            // the file name without ".so"
  std::filesystem::path path;  // as opened
  void* handle = nullptr;
  std::string vendor = "Unknown", version = "Unknown", apiVersion = "Any";
  bool initializing = false;  // initializePlugin is running
  bool uninitializing = false;
  bool unloading = false;  // unload has begun (its deletion UI procedure may run MEL)
  int running = 0;         // plug-in commands on the call stack

  std::vector<std::string> commands;  // MEL commands, tool commands included
  std::vector<std::string> contextCommands;
  std::vector<MTypeId> nodeTypes;
  std::vector<std::pair<std::string, std::string>> drawOverrides;  // classification, registrant
  std::string uiCreate, uiDelete, uiCreateBatch, uiDeleteBatch;

  std::shared_ptr<PluginObject> object;  // what the entry points receive as MObject
};

class PluginManager {
 public:
  explicit PluginManager(Application& app) : app_(app) {}
  ~PluginManager();
  PluginManager(const PluginManager&) = delete;
  PluginManager& operator=(const PluginManager&) = delete;

  // Folders searched for a plug-in given by name, after KELPRA_PLUGIN_PATH (':' separated).
  void addSearchFolder(std::filesystem::path folder) { folders_.push_back(std::move(folder)); }
  // The file `loadPlugin pathOrName` opens: a path with a '/' as given (".so" added when that
  // exists and the given one does not); a bare name in the search folders. Empty if none.
  std::filesystem::path resolve(const std::string& pathOrName) const;

  // Opens the library, runs initializePlugin, then the creation UI procedure. On failure every
  // registration the plug-in made is removed and the library is closed again; the status says
  // why. `loadedName` receives the plug-in's name.
  MStatus load(const std::string& pathOrName, std::string* loadedName = nullptr);
  // Runs the deletion UI procedure and uninitializePlugin, removes whatever is still registered,
  // flushes the undo queue (its steps may hold the plug-in's objects) and closes the library.
  // Refused while the plug-in's code is running, or while nodes of its types exist and `force`
  // is not given; with `force` those nodes are deleted first.
  MStatus unload(const std::string& name, bool force = false);
  // Unloads everything, newest first (the application's end).
  void unloadAll();

  Plugin* find(const std::string& nameOrPath);
  std::vector<std::string> names() const;  // in load order

  // The plug-in whose entry point is running, for registrations that do not name their plug-in.
  Plugin* active() const { return active_; }
  // The plug-in behind an entry point's handle; null when the handle is not one.
  static Plugin* fromObject(const ::MObject& object);

 private:
  void removeRegistrations(Plugin& plugin);
  void runUiProc(Plugin& plugin, bool creation);
  void close(Plugin& plugin);
  // After uninitializePlugin: deletes nodes of `types` made during the unload, flushes the undo
  // queue again and destroys the plug-in objects of nodes something still holds.
  void releaseLeftovers(Plugin& plugin, const std::vector<MTypeId>& types);

  Application& app_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  std::vector<std::filesystem::path> folders_;
  Plugin* active_ = nullptr;
};

}  // namespace host
