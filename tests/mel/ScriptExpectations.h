// What a MEL test script expects, written in its comments, against what it printed, warned and
// reported as errors:
//   // expect: TEXT            the next printed line is exactly TEXT
//   // expect warning: TEXT    the next message is a warning containing TEXT
//   // expect error: TEXT      the next message is an error containing TEXT
#pragma once

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "core/Messages.h"

namespace scripttest {

struct Entry {
  enum Kind { Output, Warning, Error } kind;
  std::string text;
};

inline const char* kindName(Entry::Kind k) {
  return k == Entry::Output ? "output" : k == Entry::Warning ? "warning" : "error";
}

// The expectations in the comments of the script at path, in order.
inline std::vector<Entry> expectations(const std::string& path) {
  const std::pair<const char*, Entry::Kind> markers[] = {{"// expect error: ", Entry::Error},
                                                         {"// expect warning: ", Entry::Warning},
                                                         {"// expect: ", Entry::Output}};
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

// Info messages: compared as printed lines, or left out.
enum class InfoLines { Compared, Ignored };

// The captured messages as entries: printed text split into lines, one entry per warning/error.
inline std::vector<Entry> observed(const host::ScopedMessageCapture& capture, InfoLines info) {
  std::vector<Entry> out;
  std::string pending;
  auto flushLines = [&](bool all) {
    for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1))
      out.push_back({Entry::Output, pending.substr(0, nl)});
    if (all && !pending.empty()) out.push_back({Entry::Output, pending}), pending.clear();
  };
  for (const auto& m : capture.messages()) {
    if (m.kind == host::MessageKind::Info && info == InfoLines::Ignored) continue;
    if (m.kind == host::MessageKind::Output || m.kind == host::MessageKind::Info) {
      pending += m.text;
      if (m.kind == host::MessageKind::Info) pending += '\n';
      flushLines(false);
      continue;
    }
    flushLines(true);
    out.push_back({m.kind == host::MessageKind::Warning ? Entry::Warning : Entry::Error, m.text});
  }
  flushLines(true);
  return out;
}

// Reports each message of `got` that differs from `expected` on stderr; 0 when all match, else 1.
inline int compare(const std::string& path, const std::vector<Entry>& expected,
                   const std::vector<Entry>& got) {
  bool ok = true;
  for (size_t i = 0; i < std::max(expected.size(), got.size()); ++i) {
    const Entry* e = i < expected.size() ? &expected[i] : nullptr;
    const Entry* g = i < got.size() ? &got[i] : nullptr;
    const bool match = e && g && e->kind == g->kind &&
                       (e->kind == Entry::Output ? g->text == e->text
                                                 : g->text.find(e->text) != std::string::npos);
    if (match) continue;
    ok = false;
    std::cerr << path << ": message " << i + 1 << ": expected "
              << (e ? std::string(kindName(e->kind)) + " \"" + e->text + "\""
                    : std::string("nothing"))
              << ", got "
              << (g ? std::string(kindName(g->kind)) + " \"" + g->text + "\""
                    : std::string("nothing"))
              << "\n";
  }
  return ok ? 0 : 1;
}

}  // namespace scripttest
