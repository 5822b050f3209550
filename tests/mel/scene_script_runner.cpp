// Runs scene script tests (tests/mel/scene_*.mel) in an application with the host's commands and
// a scene, and compares what they print, warn and report as errors with the expectations in their
// comments (see ScriptExpectations.h).
// Info lines (such as "// Undo: …") are not compared. Usage: scene_script_runner FILE.mel
#include <iostream>
#include <string>
#include <vector>

#include "ScriptExpectations.h"
#include "app/Application.h"
#include "core/Messages.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: scene_script_runner FILE.mel\n";
    return 2;
  }
  const std::string path = argv[1];
  std::vector<scripttest::Entry> got;
  {
    host::ScopedMessageCapture capture;
    host::Application::Options options;
    options.persistPrefs = false;
    host::Application app(options);
    app.interpreter().setStepBudget(50'000'000);
    app.sourceFile(path);
    got = scripttest::observed(capture, scripttest::InfoLines::Ignored);
  }
  return scripttest::compare(path, scripttest::expectations(path), got);
}
