// Fuzzes ramp entry strings ("value,position,interpolation" groups): the parser must not crash
// on any text, and the entries it gives, evaluated by the stroke engine's curve, must match the
// host's ramp evaluation at any position.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <maya/MString.h>

#include "data/STPSCtxData.h"
#include "scene/Ramp.h"
#include "stroke/STRampCurve.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Leading 4 bytes: a position to evaluate at; the rest: the entry string.
  if (size < 4) return 0;
  float at;
  std::memcpy(&at, data, 4);
  const MString text(reinterpret_cast<const char*>(data) + 4, int(size - 4));
  STRampEntries entries;
  if (!STPSCtxData::parseRampEntryString(text, entries)) return 0;
  const unsigned n = entries.values.length();
  if (n == 0 || entries.positions.length() != n || entries.interpolations.length() != n)
    std::abort();

  std::vector<STRampCurve::Entry> curveEntries;
  std::vector<host::RampEntry> hostEntries;
  bool finite = std::isfinite(at);
  for (unsigned i = 0; i < n; ++i) {
    const int interp = entries.interpolations[i];
    curveEntries.push_back({int(i), entries.positions[i], entries.values[i], interp});
    hostEntries.push_back({int(i), entries.positions[i], entries.values[i], interp});
    finite = finite && std::isfinite(entries.positions[i]) && std::isfinite(entries.values[i]);
  }
  const STRampCurve curve(curveEntries);
  float mine = -1.0f;
  curve.valueAt(at, mine);
  if (!finite) return 0;  // only finite entries have one right answer to compare
  const float host = host::evaluateRamp(hostEntries, at);
  if (!(mine == host || (std::isnan(mine) && std::isnan(host)))) std::abort();

  // The entry string written from the entries parses to as many entries.
  STRampEntries again;
  if (!STPSCtxData::parseRampEntryString(STPSCtxData::rampEntryString(entries), again) ||
      again.values.length() != n || again.trailingPieces != 0)
    std::abort();
  return 0;
}
