// Runs MEL script files through the interpreter. With --check it compares what a script prints,
// warns and reports as errors with the expectations written in its comments:
//   // expect: TEXT            the next printed line is exactly TEXT
//   // expect warning: TEXT    the next message is a warning containing TEXT
//   // expect error: TEXT      the next message is an error containing TEXT (e.g. "line 3: …")
// Without --check it runs the files (or -c TEXT) and prints like the kelpra program.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "mel/Interpreter.h"

namespace {

struct Entry {
  enum Kind { Output, Warning, Error } kind;
  std::string text;
};

std::string kindName(Entry::Kind k) { return k == Entry::Output ? "output" : k == Entry::Warning ? "warning" : "error"; }

std::vector<Entry> expectations(const std::string& path) {
  std::ifstream in(path);
  std::vector<Entry> out;
  std::string line;
  const std::pair<const char*, Entry::Kind> markers[] = {
      {"// expect error: ", Entry::Error}, {"// expect warning: ", Entry::Warning}, {"// expect: ", Entry::Output}};
  while (std::getline(in, line)) {
    for (const auto& [marker, kind] : markers) {
      size_t at = line.find(marker);
      if (at == std::string::npos) continue;
      out.push_back({kind, line.substr(at + std::string(marker).size())});
      break;
    }
  }
  return out;
}

// The captured messages as entries: printed text split into lines, one entry per warning/error.
std::vector<Entry> observed(const host::ScopedMessageCapture& capture) {
  std::vector<Entry> out;
  std::string pending;
  auto flush = [&](bool all) {
    size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
      out.push_back({Entry::Output, pending.substr(0, nl)});
      pending.erase(0, nl + 1);
    }
    if (all && !pending.empty()) out.push_back({Entry::Output, pending}), pending.clear();
  };
  for (const auto& m : capture.messages()) {
    if (m.kind == host::MessageKind::Output || m.kind == host::MessageKind::Info) {
      pending += m.text;
      if (m.kind == host::MessageKind::Info) pending += '\n';
      flush(false);
      continue;
    }
    flush(true);
    out.push_back({m.kind == host::MessageKind::Warning ? Entry::Warning : Entry::Error, m.text});
  }
  flush(true);
  return out;
}

int check(const std::string& path) {
  std::vector<Entry> expected = expectations(path);
  std::vector<Entry> got;
  {
    host::ScopedMessageCapture capture;
    host::mel::Interpreter interp;
    interp.setStepBudget(50'000'000);
    interp.sourceFile(path);
    got = observed(capture);
  }
  bool okAll = true;
  size_t n = std::max(expected.size(), got.size());
  for (size_t i = 0; i < n; ++i) {
    const Entry* e = i < expected.size() ? &expected[i] : nullptr;
    const Entry* g = i < got.size() ? &got[i] : nullptr;
    bool match = e && g && e->kind == g->kind &&
                 (e->kind == Entry::Output ? g->text == e->text : g->text.find(e->text) != std::string::npos);
    if (match) continue;
    okAll = false;
    std::cerr << path << ": message " << i + 1 << ": expected "
              << (e ? kindName(e->kind) + " \"" + e->text + "\"" : std::string("nothing")) << ", got "
              << (g ? kindName(g->kind) + " \"" + g->text + "\"" : std::string("nothing")) << "\n";
  }
  return okAll ? 0 : 1;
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
    if (args[i] == "-c" && i + 1 < args.size()) failed |= !interp.execute(args[++i]).ok;
    else failed |= !interp.sourceFile(args[i]).ok;
  }
  return failed ? 1 : 0;
}
