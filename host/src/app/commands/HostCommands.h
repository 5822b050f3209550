// Host command modules: each file of app/commands (and its subfolders) that defines MEL commands
// registers an installer here with a static HostCommandModule; every new Application runs all
// installers, in the order of their names, to fill its command table.
//
//   static void install(host::Application& app) { app.addCommand({...}); }
//   static host::HostCommandModule module("optionVar", install);
#pragma once

#include <string>

namespace host {

class Application;

using HostCommandInstaller = void (*)(Application&);

struct HostCommandModule {
  HostCommandModule(const char* name, HostCommandInstaller installer);
};

// Runs every registered installer on the application.
void installHostCommands(Application& app);

}  // namespace host
