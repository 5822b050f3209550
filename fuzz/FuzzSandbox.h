// An application for fuzz targets that run untrusted MEL: no saved preferences, messages
// dropped, and the commands that reach files, plug-ins or the process removed, with the
// interpreter refusing script files and bounded in steps, nesting and value memory.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/Application.h"
#include "core/Messages.h"
#include "mel/Interpreter.h"
#include "mel/State.h"

namespace fuzz {

// Whether a command may run on fuzzed text: file, plug-in, process and picture-writing
// commands may not.
inline bool sandboxAllows(std::string_view name) {
  static constexpr std::string_view kRefused[] = {
      "file",   "autosave",     "loadPlugin", "unloadPlugin", "savePrefs",
      "quit",   "viewSnapshot", "system",     "exec",         "getenv",
      "putenv", "popen",        "fopen",      "sysFile",      "workspace"};
  for (std::string_view refused : kRefused)
    if (name == refused) return false;
  for (std::string_view word : {"File", "file", "Plugin", "plugin", "Save", "save", "Import",
                                "Export", "import", "export", "Snapshot", "Picture"})
    if (name.find(word) != std::string_view::npos) return false;
  return true;
}

inline host::Application::Options sandboxOptions() {
  host::Application::Options o;
  o.persistPrefs = false;
  o.prefsFolder = "/nonexistent/kelpra-fuzz-prefs";
  return o;
}

// A fresh sandboxed application; the previous one (if any) is gone first.
inline std::unique_ptr<host::Application> sandboxApplication() {
  static const bool silenced = [] {
    host::setMessageHandler([](host::MessageKind, std::string_view) {});
    return true;
  }();
  (void)silenced;
  auto app = std::make_unique<host::Application>(sandboxOptions());
  host::mel::Interpreter& interp = app->interpreter();
  for (const std::string& name : interp.commands().names())
    if (!sandboxAllows(name)) app->removeCommand(name);
  interp.setFileAccess(false);
  interp.setStepBudget(20000);
  interp.setMaxCallDepth(64);
  interp.setMaxValueBytes(64u << 20);
  interp.state().limits.maxStringSize = 1 << 16;
  interp.state().limits.maxArraySize = 1 << 14;
  return app;
}

}  // namespace fuzz
