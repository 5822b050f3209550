// What every window test program shares: one application with the plug-in loaded and one main
// window for the whole program (Qt has one main window a process), a scratch folder, and a main
// that makes the Qt application first and tears the window down before it.
#pragma once

#include <filesystem>
#include <memory>

#include "MainWindow.h"
#include "app/Application.h"

namespace guitest {

struct Session {
  std::unique_ptr<host::Application> app;
  std::unique_ptr<host::gui::MainWindow> window;
};

// The program's scratch folder under $KELPRA_TEST_TMP (or the system's), made when missing.
std::filesystem::path tempFolder(const char* program);

// The session, made at the first call: interactive, preferences in the scratch folder and never
// saved, the window commands installed, the window shown and exposed.
Session& session(const char* program);

// Runs the program's tests and returns their status.
int runGuiTests(int argc, char** argv);

}  // namespace guitest
