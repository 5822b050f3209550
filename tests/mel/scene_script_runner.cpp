// Runs scene script tests (tests/mel/scene_*.mel) in an application with the host's commands and
// a scene, and compares what they print, warn and report as errors with their comments:
//   // expect: TEXT            the next printed line is exactly TEXT
//   // expect warning: TEXT    the next message is a warning containing TEXT
//   // expect error: TEXT      the next message is an error containing TEXT
// Info lines (such as "// Undo: …") are not compared. Usage: scene_script_runner FILE.mel
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "core/Messages.h"

namespace {

struct Entry {
  enum Kind { Output, Warning, Error } kind;
  std::string text;
};

const char* kindName(Entry::Kind k) { return k == Entry::Output ? "output" : k == Entry::Warning ? "warning" : "error"; }

std::vector<Entry> expectations(const std::string& path) {
  const std::pair<const char*, Entry::Kind> markers[] = {
      {"// expect error: ", Entry::Error}, {"// expect warning: ", Entry::Warning}, {"// expect: ", Entry::Output}};
  std::vector<Entry> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    for (const auto& [marker, kind] : markers) {
      const size_t at = line.find(marker);
      if (at == std::string::npos) continue;
      out.push_back({kind, line.substr(at + std::string(marker).size())});
      break;
    }
  }
  return out;
}

std::vector<Entry> observed(const host::ScopedMessageCapture& capture) {
  std::vector<Entry> out;
  std::string pending;
  auto flushLines = [&](bool all) {
    for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1))
      out.push_back({Entry::Output, pending.substr(0, nl)});
    if (all && !pending.empty()) out.push_back({Entry::Output, pending}), pending.clear();
  };
  for (const auto& m : capture.messages()) {
    if (m.kind == host::MessageKind::Info) continue;
    if (m.kind == host::MessageKind::Output) {
      pending += m.text;
      flushLines(false);
      continue;
    }
    flushLines(true);
    out.push_back({m.kind == host::MessageKind::Warning ? Entry::Warning : Entry::Error, m.text});
  }
  flushLines(true);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: scene_script_runner FILE.mel\n";
    return 2;
  }
  const std::string path = argv[1];
  std::vector<Entry> got;
  {
    host::ScopedMessageCapture capture;
    host::Application::Options options;
    options.persistPrefs = false;
    host::Application app(options);
    app.interpreter().setStepBudget(50'000'000);
    app.sourceFile(path);
    got = observed(capture);
  }
  const std::vector<Entry> expected = expectations(path);
  bool ok = true;
  for (size_t i = 0; i < std::max(expected.size(), got.size()); ++i) {
    const Entry* e = i < expected.size() ? &expected[i] : nullptr;
    const Entry* g = i < got.size() ? &got[i] : nullptr;
    const bool match = e && g && e->kind == g->kind &&
                       (e->kind == Entry::Output ? g->text == e->text : g->text.find(e->text) != std::string::npos);
    if (match) continue;
    ok = false;
    std::cerr << path << ": message " << i + 1 << ": expected "
              << (e ? std::string(kindName(e->kind)) + " \"" + e->text + "\"" : std::string("nothing")) << ", got "
              << (g ? std::string(kindName(g->kind)) + " \"" + g->text + "\"" : std::string("nothing")) << "\n";
  }
  return ok ? 0 : 1;
}
