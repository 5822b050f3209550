// Realtime write-back in runs of consecutive vertex ids.
#include "stroke/STRealtimeWrite.h"

#include <maya/MFloatPointArray.h>
#include <maya/MFnMesh.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// Moved vertices this close together go into one run: writing the few unmoved ones between
// them (unchanged) costs less than another call.
constexpr int32_t kJoinGap = 16;

// The host stores w = 1 points in single precision as they are; anything else is left to the
// whole write, which knows how to treat it.
bool plainStorable(const MPoint& p) {
  return p.w == 1.0 && std::fabs(float(p.x)) <= FLT_MAX && std::fabs(float(p.y)) <= FLT_MAX &&
         std::fabs(float(p.z)) <= FLT_MAX;
}

}  // namespace

bool writePointRuns(MFnMesh& mesh, const STPSMeshData& record, std::span<const int32_t> moved) {
  const unsigned n = record.points.length();
  if (n == 0 || unsigned(mesh.numVertices()) != n) return false;
  thread_local std::vector<int32_t> ids;
  ids.assign(moved.begin(), moved.end());
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (ids.empty()) return true;
  if (ids.front() < 0 || unsigned(ids.back()) >= n) return false;
  // The runs as [first, last] pairs; every point in them is checked before anything is
  // written, so a refusal leaves the host as it was.
  thread_local std::vector<std::pair<int32_t, int32_t>> runs;
  runs.clear();
  for (const int32_t v : ids) {
    if (!runs.empty() && v - runs.back().second <= kJoinGap)
      runs.back().second = v;
    else
      runs.emplace_back(v, v);
  }
  for (const auto& [first, last] : runs)
    for (int32_t v = first; v <= last; ++v)
      if (!plainStorable(record.points[unsigned(v)])) return false;
  thread_local MFloatPointArray block;
  for (const auto& [first, last] : runs) {
    block.setLength(unsigned(last - first + 1));
    MFloatPoint* out = block.data();
    for (int32_t v = first; v <= last; ++v) {
      const MPoint& p = record.points[unsigned(v)];
      *out++ = MFloatPoint(float(p.x), float(p.y), float(p.z));
    }
    if (!mesh.setPointRange(first, block)) return false;
  }
  return true;
}

void writeRealtimeUpdate(STPSCtxData& s, STPSMeshData& r) {
  const bool hostHeldTheRest = s.hostHoldsStroke;
  s.hostHoldsStroke = s.realtimeUpdate;
  if (!s.realtimeUpdate) return;
  MFnMesh mesh(r.dagPath);
  if (!hostHeldTheRest || !writePointRuns(mesh, r, r.movedVertices()))
    mesh.setPoints(r.points, MSpace::kObject);
  mesh.updateSurface();
}
