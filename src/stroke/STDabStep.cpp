// A dab of the brush modes, from the pointer sample to the moved vertices.
#include "stroke/STDabStep.h"

#include <maya/MFnMesh.h>

#include <array>
#include <cstring>
#include <map>
#include <set>

#include "data/KPSculptData.h"
#include "stroke/STBrushHit.h"
#include "stroke/STBrushVector.h"
#include "stroke/STCentres.h"
#include "stroke/STDab.h"
#include "stroke/STRealtimeWrite.h"

namespace {

// The face normal at the hit becomes the tool vector; the first accepted dab keeps it as the
// stroke's normal.
void takeFaceNormal(STPSCtxData& s, STPSMeshData& r, const STBrushHit& hit) {
  r.toolVector = hit.faceNormal;
  if (!s.firstNormalStored) {
    r.strokeNormal = r.toolVector;
    s.firstNormalStored = true;
  }
}

// The first dab only zeroes both travels and drops d; later dabs add it. With d of 5, 2 and 3 on
// three dabs, the travels read 0, 2 and 5.
void advanceTravelAndTime(STPSCtxData& s, double d) {
  if (!s.travelStarted) {
    s.valueEnvelopeTravel = s.radiusEnvelopeTravel = 0.0;
    s.travelStarted = true;
  } else {
    s.valueEnvelopeTravel += d;
    s.radiusEnvelopeTravel += d;
  }
  // The timer is stopped, read and restarted, so strokeTime adds up the intervals between accepted
  // dabs. Events turned away by the spacing test never get here, and their time counts towards the
  // next dab that does.
  s.strokeTimer.endTimer();
  s.strokeTime += s.strokeTimer.elapsedTime();
  s.strokeTimer.beginTimer();
}

STDabDrawn moveVertices(STPSCtxData& s, STPSMeshData& r, const STBrushReadings& readings,
                        STDabRunner& runner) {
  STDab dab = makeDab(s, r.centers, r.centerNormals, r.prevCenters, r.inclusiveMatrixInverse);
  dab.falloff = readings.fallOff;
  MFnMesh mesh(r.dagPath);
  const MMatrix toWorld = r.inclusiveMatrix;
  // The callback holds `mesh` by reference, so the dab must not be used after this function
  // returns. The normal starts as zero, so a failed read does not leave it undefined.
  dab.vertexNormal = [&mesh, toWorld](int v) {
    MVector n(0.0, 0.0, 0.0);
    mesh.getVertexNormal(v, n, MSpace::kObject);
    return n * toWorld;
  };
  const STStencil& stencil = KPSculptData::Stencil;
  if (stencil.useStencil && stencil.isSetupAndValid()) {
    stencil.beginSampling();
    dab.stencil = [&stencil](const MPoint& p) { return stencil.sample(p); };
  }
  // strokeAnchored is set at the end of a completed dab, so the runner is started on the first dab
  // of a stroke and keeps its state for the following ones.
  if (!s.strokeAnchored) runner.beginStroke(r, dab.radius);
  return runner.run(dab, r);
}

}  // namespace

MStatus runBrushDab(STPSCtxData& s, STPSMeshData& r, const STBrushReadings& readings,
                    STDabRunner& runner, STPos<short> pixel) {
  s.cursorPosition = pixel;
  STBrushHit hit;
  if (!castPointerRay(r, pixel, hit)) return MS::kNotFound;
  r.hitPoint = hit.worldPoint;
  // prevHitPoint moves only with an accepted dab, so small moves add up. With a spacing of 1, hits
  // at 0.4, 0.8 and 1.2 along a line are skipped, skipped and accepted; a distance equal to the
  // spacing is accepted.
  const double d = r.hitPoint.distanceTo(r.prevHitPoint);
  if (d < s.spacing) return MS::kSuccess;
  // This must come before the vectors are gathered, because the first dab fills strokeNormal here
  // and the vectors read it.
  takeFaceNormal(s, r, hit);
  advanceTravelAndTime(s, d);
  r.meshObject = r.dagPath.node();
  const STHitVectors vectors{hit.faceNormal, hit.rayDirectionObject, r.strokeNormal,
                             r.inclusiveMatrix};
  r.toolVector = toolVectorAtHit(s.vectorType, vectors);
  mirrorCentres(s, r, r.hitPoint, r.toolVector);
  settleCentres(s, r, STProjectedNormal::kByVectorType, true);
  const STDabDrawn drawn = moveVertices(s, r, readings, runner);
  // A negative writer means the dab produced no vector for that slot, which then keeps its earlier
  // brush normal.
  for (unsigned j = 0; j < 8 && j < s.brushNormals.length(); ++j)
    if (drawn.writer[j] >= 0) s.brushNormals[j] = drawn.vectors[j];
  // The previous hit and centres are replaced only after the vertices have moved, since makeDab
  // reads the centres of the preceding dab.
  r.prevHitPoint = r.hitPoint;
  r.prevCenters = r.centers;
  s.selectionDrawable = s.drawFeedback = s.strokeAnchored = true;
  writeRealtimeUpdate(s, r);
  return MS::kSuccess;
}

STDabRunner& dabRunnerFor(const STPSMeshData& record) {
  using Key = std::array<unsigned char, 16>;
  static std::map<Key, STDabRunner> runners;
  auto keyOf = [](const VTGuid& guid) {
    Key key;
    std::memcpy(key.data(), guid, key.size());
    return key;
  };
  const Key key = keyOf(record.sculptID);
  // Pruning runs only for an unknown key, so the usual lookup does not walk the cache. Map
  // references survive insertions, but a returned runner is destroyed once its mesh has left the
  // cache and another new mesh is asked for.
  if (runners.find(key) == runners.end()) {
    // A new mesh: runners of meshes the cache no longer holds give their index back first.
    std::set<Key> cached;
    for (const STPSMeshData& m : KPSculptData::Meshes.meshes) cached.insert(keyOf(m.sculptID));
    std::erase_if(runners, [&](const auto& entry) { return !cached.count(entry.first); });
  }
  return runners[key];
}
