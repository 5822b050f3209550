// Ramp entry text, written and read.
#include "RampText.h"

#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <algorithm>
#include <charconv>

namespace host::gui {
namespace {

// Converts ramp entries to comma-separated text and back, sorting them by position when writing
// and numbering them in text order when reading.
void appendNumber(std::string& out, float v) {
  char buf[32];
  // to_chars adds no terminating zero, so the returned end pointer bounds the append.
  const auto written = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, written.ptr);
}

}  // namespace

std::string formatRampText(std::vector<RampEntry> entries) {
  // A stable sort keeps entries that share a position in their given order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const RampEntry& a, const RampEntry& b) { return a.position < b.position; });
  std::string out;
  for (const RampEntry& e : entries) {
    if (!out.empty()) out += ',';
    appendNumber(out, e.value);
    out += ',';
    appendNumber(out, e.position);
    out += ',';
    out += std::to_string(e.interpolation);
  }
  return out;
}

std::vector<RampEntry> parseRampText(const std::string& text) {
  MStringArray pieces;
  MString(text.c_str()).split(',', pieces);
  std::vector<RampEntry> entries;
  if (pieces.length() < 3) return entries;
  // A text ending inside a group gives the tool its first group only.
  const unsigned groups = pieces.length() % 3 == 0 ? pieces.length() / 3 : 1;
  for (unsigned i = 0; i < 3 * groups; i += 3) {
    RampEntry e;
    e.index = int(entries.size());
    e.value = pieces[i].asFloat();
    e.position = pieces[i + 1].asFloat();
    e.interpolation = pieces[i + 2].asInt();
    if (e.interpolation < 0 || e.interpolation > 3) e.interpolation = 1;
    entries.push_back(e);
  }
  return entries;
}

}  // namespace host::gui
