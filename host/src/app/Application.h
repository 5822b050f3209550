// host::Application: the running application. It owns the interpreter, the option variables,
// the undo queue, the plug-ins and the registries (node types among them), the selection masks
// and modes, and the parts the layers above app keep per application (the view's state); MGlobal
// and the host commands work on Application::current(). Programs and tests each create their own.
#pragma once

#include <maya/MGlobal.h>
#include <maya/MSelectionMask.h>
#include <maya/MStatus.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ActiveSelection.h"
#include "app/ApplicationPart.h"
#include "app/OptionVars.h"
#include "app/PluginManager.h"
#include "app/Registries.h"
#include "app/ToolCommandHooks.h"
#include "app/UndoQueue.h"
#include "mel/CommandTable.h"
#include "mel/Interpreter.h"
#include "scene/NodeTypes.h"
#include "scene/Scene.h"

namespace host {

struct SceneFileState;

class Application {
 public:
  struct Options {
    // Where option variables persist; default: $KELPRA_PREFS, else $HOME/.kelpra/prefs.
    std::optional<std::filesystem::path> prefsFolder;
    // Load the option variables at start and save them (when changed) at the end.
    bool persistPrefs = true;
    MGlobal::MMayaState state = MGlobal::kBatch;
    // Searched for plug-ins given by name, after KELPRA_PLUGIN_PATH.
    std::vector<std::filesystem::path> pluginFolders;
  };

  // How what a text changes enters the undo queue.
  enum class UndoMode {
    PerCommand,  // every undoable command run at the outermost level is one step (user input)
    OneStep,     // everything the text changes is one step
    Off,         // nothing is recorded
  };

  Application();
  explicit Application(Options options);
  // Flushes the undo queue, unloads the plug-ins, saves the option variables when they changed,
  // and makes the previously current application current again.
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The application MGlobal works on: the newest one alive. current() asserts there is one.
  static Application& current();
  static Application* currentOrNull();

  // The application's scene; current (host::currentScene()) while the application is current.
  Scene& scene() { return *scene_; }
  mel::Interpreter& interpreter() { return *interpreter_; }
  OptionVars& optionVars() { return optionVars_; }
  UndoQueue& undoQueue() { return undo_; }
  PluginManager& plugins() { return *plugins_; }
  ContextCommandRegistry& contextCommands() { return contextCommands_; }
  DrawOverrideRegistry& drawOverrides() { return drawOverrides_; }
  // The node types this application knows (host::nodeTypes() while it is current).
  NodeTypeRegistry& nodeTypes() { return *nodeTypes_; }
  // The scene's file and the autosave's state (app/commands/scene/SceneFiles.h).
  SceneFileState& sceneFiles() { return *sceneFiles_; }

  // --- Parts of the layers above app -----------------------------------------------------------
  // The part of type T, or null. Parts are added at construction by the layers' install functions.
  template <class T>
  T* part() {
    for (const auto& p : parts_)
      if (auto* found = dynamic_cast<T*>(p.get())) return found;
    return nullptr;
  }
  template <class T>
  T& addPart(std::unique_ptr<T> part) {
    T& added = *part;
    parts_.push_back(std::move(part));
    return added;
  }

  // Called with every tool command object of this application's plug-ins that is destroyed,
  // whoever deletes it; returns the previous listener.
  ToolCommandListener setToolCommandDestroyedListener(ToolCommandListener listener) {
    return std::exchange(toolCommandDestroyed_, std::move(listener));
  }

  // --- MEL -----------------------------------------------------------------------------------
  // Adds a command to the interpreter's table. The handler of an undoable command runs inside an
  // undo chunk, so everything it (and what it calls) records is one step. False on a clash.
  bool addCommand(mel::CommandSpec spec);
  bool removeCommand(const std::string& name);

  // Runs MEL text with the given undo handling.
  mel::ExecuteResult execute(std::string_view text, const mel::ExecuteOptions& options = {},
                             UndoMode undo = UndoMode::PerCommand);
  mel::ExecuteResult sourceFile(const std::string& path, const mel::ExecuteOptions& options = {},
                                UndoMode undo = UndoMode::PerCommand);
  // MGlobal::executeCommandOnIdle: queued here, run by runIdleCommands (the programs call it
  // after each piece of user input). Returns how many ran.
  void queueIdleCommand(std::string text, bool display);
  size_t runIdleCommands();

  // --- Undo for host commands ---------------------------------------------------------------
  // Records a step made of two closures (see UndoQueue::record for when it is dropped).
  void recordUndo(std::string description, std::function<void()> undo, std::function<void()> redo);
  void recordUndo(std::unique_ptr<UndoStep> step) { undo_.record(std::move(step)); }
  // Whether a step recorded now would be kept; commands may skip gathering undo data otherwise.
  bool undoRecording() const { return undo_.wouldRecord(); }

  // --- State ---------------------------------------------------------------------------------
  MGlobal::MMayaState state() const { return options_.state; }
  MSelectionMask objectSelectionMask() const { return objectMask_; }
  void setObjectSelectionMask(const MSelectionMask& m) { objectMask_ = m; }
  MSelectionMask componentSelectionMask() const { return componentMask_; }
  void setComponentSelectionMask(const MSelectionMask& m) { componentMask_ = m; }
  MGlobal::MSelectionMode selectionMode() const { return selectionMode_; }
  void setSelectionMode(MGlobal::MSelectionMode m) { selectionMode_ = m; }

  ActiveSelection& selection() { return selection_; }
  // Drops the given nodes (and their components) from the active selection.
  void clearSelectionOf(const std::vector<std::shared_ptr<Node>>& nodes) {
    selection_.removeNodes(nodes);
  }

  // Picking from the view, installed by the viewport layer.
  using ScreenPicker =
      std::function<MStatus(short x, short y, MGlobal::ListAdjustment, MGlobal::SelectionMethod)>;
  void setScreenPicker(ScreenPicker picker) { picker_ = std::move(picker); }
  const ScreenPicker& screenPicker() const { return picker_; }

  // `quit`: the program's handler ends the process (after shutdown()); without one the request
  // is only recorded, for tests and embedders.
  void setQuitHandler(std::function<void(int exitCode)> handler) {
    quitHandler_ = std::move(handler);
  }
  void requestQuit(int exitCode);
  bool quitRequested() const { return quitRequested_; }
  int quitExitCode() const { return quitExitCode_; }

  // --- Preferences ---------------------------------------------------------------------------
  const std::filesystem::path& prefsFolder() const { return prefsFolder_; }
  // Writes the option variables when they changed, merged over what other processes saved in
  // the meantime; false, with the error reported, when they could not be written.
  bool savePreferences();

  // The orderly end, also used before the process exits from `quit`: undo queue flushed,
  // plug-ins unloaded, preferences saved. False when the preferences could not be saved (the
  // error is reported). Safe to call more than once; later calls return true.
  bool shutdown();

 private:
  void loadPreferences();

  Options options_;
  Application* previous_ = nullptr;
  OptionVars optionVars_;
  std::filesystem::path prefsFolder_;
  bool prefsCorrupt_ = false;  // the file could not be read; keep it aside before overwriting
  std::unique_ptr<NodeTypeRegistry> nodeTypes_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<mel::Interpreter> interpreter_;
  UndoQueue undo_;
  ContextCommandRegistry contextCommands_;
  DrawOverrideRegistry drawOverrides_;
  std::unique_ptr<PluginManager> plugins_;
  std::unique_ptr<SceneFileState> sceneFiles_;
  ActiveSelection selection_;
  MSelectionMask objectMask_ = MSelectionMask::allObjects();
  MSelectionMask componentMask_;
  MGlobal::MSelectionMode selectionMode_ = MGlobal::kSelectObjectMode;
  ScreenPicker picker_;
  std::function<void(int)> quitHandler_;
  bool quitRequested_ = false;
  int quitExitCode_ = 0;
  bool shutDown_ = false;
  struct IdleCommand {
    std::string text;
    bool display;
  };
  std::deque<IdleCommand> idle_;
  ToolCommandListener toolCommandDestroyed_;
  friend void toolCommandDestroyed(MPxToolCommand* command);
  // Last, so the parts go first, while everything they refer to still exists.
  std::vector<std::unique_ptr<ApplicationPart>> parts_;
};

}  // namespace host
