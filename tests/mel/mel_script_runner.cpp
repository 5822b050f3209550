// Runs MEL script files through the interpreter. With --check it compares what a script prints
// (info lines included), warns and reports as errors with the expectations written in its comments
// (see ScriptExpectations.h; an error's text may name its line, e.g. "line 3: …").
// Without --check it runs the files (or -c TEXT) and prints like the kelpra program.
#include <iostream>
#include <string>
#include <vector>

#include "ScriptExpectations.h"
#include "core/Messages.h"
#include "mel/Interpreter.h"

namespace {

int check(const std::string& path) {
  std::vector<scripttest::Entry> expected = scripttest::expectations(path);
  std::vector<scripttest::Entry> got;
  {
    host::ScopedMessageCapture capture;
    host::mel::Interpreter interp;
    interp.setStepBudget(50'000'000);
    interp.sourceFile(path);
    got = scripttest::observed(capture, scripttest::InfoLines::Compared);
  }
  return scripttest::compare(path, expected, got);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--check") return check(args[1]);
  if (args.empty()) {
    std::cerr << "usage: mel_script_runner --check FILE.mel | FILE.mel… | -c TEXT…\n";
    return 2;
  }
  host::mel::Interpreter interp;
  bool failed = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-c" && i + 1 < args.size())
      failed |= !interp.execute(args[++i]).ok;
    else
      failed |= !interp.sourceFile(args[i]).ok;
  }
  return failed ? 1 : 0;
}
