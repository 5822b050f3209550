// What every window test program shares: one application with the plug-in loaded and one main
// window for the whole program (Qt has one main window a process), a scratch folder, and a main
// that makes the Qt application first and tears the window down before it.
#pragma once

#include <filesystem>
#include <memory>

#include "MainWindow.h"
#include "app/Application.h"

namespace guitest {

// The camera straight at the start-up sphere and the brush the tests share: linear falloff,
// radius 1.5, half strength, push along the view, no symmetry or mask (MEL text).
inline constexpr const char* kStraightAtTheSphere =
    "viewCamera -position 0 0 30 -aim 0 0 0 -fov 45;"
    "optionVar -sv KPOption_fallOffRamp \"1,0,1,0,1,1\" -fv KPOption_radius 1.5"
    " -fv KPOption_value 0.5 -fv KPOption_spacing 0.1 -iv KPOption_mode 0"
    " -iv KPOption_vectorType 4 -iv KPOption_reflectAxisX 0 -iv KPOption_useMask 0";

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
