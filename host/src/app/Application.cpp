// host::Application: construction, MEL execution with undo handling, preferences, shutdown.
#include "app/Application.h"

#include <algorithm>
#include <cassert>
#include <system_error>

#include "app/LayerInstall.h"
#include "app/UndoGuards.h"
#include "app/commands/AppCommands.h"
#include "app/commands/scene/SceneFiles.h"
#include "core/Messages.h"

namespace host {

namespace {

// Carries one application from construction to shutdown and decides which one is current.
// Constructors append to this shared list and destructors erase from it, so its last entry is the
// current application, and ending one hands scene and node types back to the newest left. MEL text
// passes through execute or sourceFile, which can hold an undo guard around the interpreter, while
// addCommand wraps each undoable handler in its own chunk. Preferences are read during
// construction and written by shutdown, which the destructor also calls.
std::vector<Application*>& liveApplications() {
  static std::vector<Application*> apps;
  return apps;
}

// An array gives an empty word here, so describeRaw passes its elements one at a time. Only MEL
// strings are quoted, when empty or holding a blank, tab or quote: a b becomes "a b", while the
// number 2 stays bare.
std::string valueWord(const mel::Value& v) {
  std::string s = v.isArray() ? std::string() : v.asString();
  if (v.type() == mel::Type::String && (s.empty() || s.find_first_of(" \t\"") != std::string::npos))
    return "\"" + s + "\"";
  return s;
}

// "polyPlane -width 2 -name p" for undo messages.
std::string describeCall(const mel::ParsedCall& call) {
  std::string out = call.command;
  if (call.isQuery()) out += " -query";
  if (call.isEdit()) out += " -edit";
  for (const auto& f : call.flags) {
    out += " -" + f.name;
    for (const auto& v : f.values) out += " " + valueWord(v);
  }
  for (const auto& o : call.objects) out += " " + valueWord(o);
  return out;
}

// Raw commands have no parsed flags, so the arguments are listed in order with arrays flattened:
// the name foo with {1, 2} and "x y" reads foo 1 2 "x y".
std::string describeRaw(const std::string& name, const std::vector<mel::Value>& args) {
  std::string out = name;
  for (const auto& a : args) {
    if (a.isArray()) {
      for (size_t i = 0; i < a.arraySize(); ++i) out += " " + valueWord(a.element(i));
    } else {
      out += " " + valueWord(a);
    }
  }
  return out;
}

// The dots come on top of the 80 bytes, so a result has at most 83. Newlines turn to blanks to
// keep the undo label on one line.
std::string shortText(std::string_view text) {
  std::string s(text.substr(0, 80));
  std::replace(s.begin(), s.end(), '\n', ' ');
  if (text.size() > 80) s += "...";
  return s;
}

}  // namespace

Application::Application() : Application(Options{}) {}

// The application enters the list first, so current() already finds it while preferences load and
// commands install. Commands come last because addCommand needs the interpreter, and the
// installers are handed an application whose scene and plug-in manager exist.
Application::Application(Options options) : options_(std::move(options)) {
  liveApplications().push_back(this);
  prefsFolder_ = options_.prefsFolder ? *options_.prefsFolder : defaultPrefsFolder();
  if (options_.persistPrefs) loadPreferences();
  nodeTypes_ = std::make_unique<NodeTypeRegistry>();
  setCurrentNodeTypes(nodeTypes_.get());
  scene_ = std::make_unique<Scene>();
  setCurrentScene(scene_.get());
  interpreter_ = std::make_unique<mel::Interpreter>();
  plugins_ = std::make_unique<PluginManager>(*this);
  sceneFiles_ = std::make_unique<SceneFileState>();
  for (const auto& f : options_.pluginFolders) plugins_->addSearchFolder(f);
  app::installCommands(*this);
  installUpperLayers(*this);
}

// Shuts down while this application is still in the list, then erases it by value, since
// applications may end in any order. The current scene and node types are redirected before the
// members holding them are destroyed.
Application::~Application() {
  shutdown();
  auto& apps = liveApplications();
  apps.erase(std::remove(apps.begin(), apps.end(), this), apps.end());
  // The scene and node types of the application that is current again (or the scene layer's own).
  setCurrentScene(apps.empty() ? nullptr : &apps.back()->scene());
  setCurrentNodeTypes(apps.empty() ? nullptr : &apps.back()->nodeTypes());
}

Application& Application::current() {
  Application* app = currentOrNull();
  assert(app && "no host::Application exists");
  return *app;
}

Application* Application::currentOrNull() {
  auto& apps = liveApplications();
  return apps.empty() ? nullptr : apps.back();
}

void toolCommandDestroyed(MPxToolCommand* command) {
  for (Application* app : liveApplications())
    if (app->toolCommandDestroyed_) app->toolCommandDestroyed_(command);
}

// The wrapper replaces the handler, or the raw function when there is no handler, and its undo
// chunk lives until the inner call returns or throws. It captures this, so a wrapped command must
// not run after the application is gone.
bool Application::addCommand(mel::CommandSpec spec) {
  if (spec.undoable) {
    if (spec.handler) {
      auto inner = std::move(spec.handler);
      spec.handler = [this, inner](const mel::ParsedCall& call, mel::Interpreter& interp) {
        UndoChunkGuard chunk(undo_, describeCall(call));
        return inner(call, interp);
      };
    } else if (spec.raw) {
      auto inner = std::move(spec.raw);
      std::string name = spec.name;
      spec.raw = [this, inner, name](const std::vector<mel::Value>& args,
                                     mel::Interpreter& interp) {
        UndoChunkGuard chunk(undo_, describeRaw(name, args));
        return inner(args, interp);
      };
    }
  }
  return interpreter_->commands().add(std::move(spec));
}

bool Application::removeCommand(const std::string& name) {
  return interpreter_->commands().remove(name);
}

mel::ExecuteResult Application::execute(std::string_view text, const mel::ExecuteOptions& options,
                                        UndoMode undo) {
  switch (undo) {
    case UndoMode::PerCommand: return interpreter_->execute(text, options);
    case UndoMode::OneStep: {
      UndoChunkGuard chunk(undo_, shortText(text));
      return interpreter_->execute(text, options);
    }
    case UndoMode::Off: {
      UndoSuppressGuard off(undo_);
      return interpreter_->execute(text, options);
    }
  }
  return {};
}

mel::ExecuteResult Application::sourceFile(const std::string& path,
                                           const mel::ExecuteOptions& options, UndoMode undo) {
  switch (undo) {
    case UndoMode::PerCommand: return interpreter_->sourceFile(path, options);
    case UndoMode::OneStep: {
      UndoChunkGuard chunk(undo_, "source " + path);
      return interpreter_->sourceFile(path, options);
    }
    case UndoMode::Off: {
      UndoSuppressGuard off(undo_);
      return interpreter_->sourceFile(path, options);
    }
  }
  return {};
}

void Application::queueIdleCommand(std::string text, bool display) {
  idle_.push_back({std::move(text), display});
}

size_t Application::runIdleCommands() {
  // Commands queued while these run wait for the next call, so a command that queues itself
  // cannot keep the program here forever.
  size_t count = idle_.size();
  // The empty check matters when a command itself calls runIdleCommands: that inner call may drain
  // entries this loop still counted.
  for (size_t i = 0; i < count && !idle_.empty(); ++i) {
    // Taken off the queue before it runs, because the command may queue more or run the rest.
    IdleCommand c = std::move(idle_.front());
    idle_.pop_front();
    if (c.display) emitMessage(MessageKind::Info, c.text);
    execute(c.text, {}, UndoMode::PerCommand);
  }
  return count;
}

void Application::recordUndo(std::string description, std::function<void()> undo,
                             std::function<void()> redo) {
  undo_.record(
      std::make_unique<ClosureStep>(std::move(description), std::move(undo), std::move(redo)));
}

// The request is stored before the handler runs, as the handler may end the process and not
// return.
void Application::requestQuit(int exitCode) {
  quitRequested_ = true;
  quitExitCode_ = exitCode;
  if (quitHandler_) quitHandler_(exitCode);
}

void Application::loadPreferences() {
  if (prefsFolder_.empty()) return;
  const auto file = optionVarsFile(prefsFolder_);
  if (const MStatus loaded = optionVars_.load(file); !loaded) {
    prefsCorrupt_ = true;
    emitMessage(MessageKind::Warning,
                "Option variables not loaded: " + loaded.errorString().asStdString() +
                    " (starting without them; the file is kept)");
  }
}

bool Application::savePreferences() {
  if (!options_.persistPrefs || prefsFolder_.empty() || !optionVars_.dirty()) return true;
  const auto file = optionVarsFile(prefsFolder_);
  // A file that could not be loaded is kept beside the new one rather than overwritten, unless
  // another process has saved a whole one meanwhile.
  auto kept = file;
  kept += ".corrupt";
  bool setAside = false;
  // The aside path is passed only after a failed load; otherwise an unreadable file makes save
  // fail instead of being moved.
  const MStatus saved =
      optionVars_.save(file, prefsCorrupt_ ? kept : std::filesystem::path(), &setAside);
  if (setAside)
    emitMessage(MessageKind::Warning,
                "The unreadable option variables file was kept as " + kept.string());
  if (!saved) {
    emitMessage(MessageKind::Error,
                "Option variables not saved: " + saved.errorString().asStdString());
    return false;
  }
  prefsCorrupt_ = false;
  return true;
}

// The flag goes up first so a nested or later call returns at once. Undo steps can own plug-in
// command objects (CommandStep), so they are dropped before the plug-ins unload. Preferences are
// saved last, to include option variables changed during unloading.
bool Application::shutdown() {
  if (shutDown_) return true;
  shutDown_ = true;
  undo_.flush();
  plugins_->unloadAll();
  return savePreferences();
}

}  // namespace host
