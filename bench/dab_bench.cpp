// Dab speed on a 1M-vertex sphere whose brush covers 1 % of the vertices: push and smooth with
// one centre, push through a stencil (its rays kept, and cast again after the view moved),
// smooth with eight mirrored centres, mask paint, the full-scan reference, and a whole stroke
// of 200 dabs with its press (record update, history snapshot) and release (write-back). Every
// figure runs on one thread; the "Threads" variants run each dab on the number of threads in
// their argument.
#include <benchmark/benchmark.h>

#include <maya/MDagPath.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>

#include "app/Application.h"
#include "data/KPSculptData.h"
#include "data/STPSCtxData.h"
#include "data/STPSMeshData.h"
#include "data/STPSMeshStack.h"
#include "stroke/STDabRunner.h"
#include "stroke/STSymmetry.h"

namespace {

constexpr int kRings = 999, kSegments = 1000;  // 999 000 + 2 vertices
constexpr double kRadius = 10.0;

struct Sphere {
  host::Application app{[] {
    host::Application::Options o;
    o.persistPrefs = false;
    return o;
  }()};
  STPSMeshData record;
  double brushRadius = 0.0;
  int underBrush = 0;

  Sphere() {
    MFloatPointArray pts;
    pts.append(MFloatPoint(0.0f, float(kRadius), 0.0f));
    for (int r = 1; r <= kRings; ++r) {
      const double phi = std::numbers::pi * r / (kRings + 1);
      for (int s = 0; s < kSegments; ++s) {
        const double theta = 2.0 * std::numbers::pi * s / kSegments;
        pts.append(MFloatPoint(float(kRadius * std::sin(phi) * std::cos(theta)),
                               float(kRadius * std::cos(phi)),
                               float(kRadius * std::sin(phi) * std::sin(theta))));
      }
    }
    const int south = int(pts.length());
    pts.append(MFloatPoint(0.0f, float(-kRadius), 0.0f));
    MIntArray counts, connects;
    auto ring = [](int r, int s) { return 1 + (r - 1) * kSegments + (s % kSegments); };
    for (int s = 0; s < kSegments; ++s) {
      counts.append(3);
      for (int id : {0, ring(1, s + 1), ring(1, s)}) connects.append(id);
      counts.append(3);
      for (int id : {south, ring(kRings, s), ring(kRings, s + 1)}) connects.append(id);
    }
    for (int r = 1; r < kRings; ++r)
      for (int s = 0; s < kSegments; ++s) {
        counts.append(4);
        for (int id : {ring(r, s), ring(r, s + 1), ring(r + 1, s + 1), ring(r + 1, s)})
          connects.append(id);
      }
    MFnMesh fn;
    MObject shape = fn.create(int(pts.length()), int(counts.length()), pts, counts, connects);
    MDagPath::getAPathTo(shape, record.dagPath);
    STPSMeshStack::gatherMeshInfo(record);
    MGlobal::executeCommand("undoInfo -length 100");
    chooseRadius();
  }

  // The brush point on the sphere at step k of a path along a tilted great circle.
  static MPoint centreAt(int k) {
    const double a = 0.002 * k;
    const MVector d = MVector(std::cos(a), 0.35, std::sin(a)).normal();
    return MPoint(d * kRadius);
  }

  // The radius that holds 1 % of the vertices around the first brush point.
  void chooseRadius() {
    const MPoint c = centreAt(0);
    double lo = 0.0, hi = kRadius;
    for (int i = 0; i < 40; ++i) {
      const double mid = (lo + hi) / 2.0;
      int n = 0;
      for (unsigned v = 0; v < record.worldPoints.length(); ++v)
        n += record.worldPoints[v].distanceTo(c) <= mid;
      (n < int(record.worldPoints.length()) / 100 ? lo : hi) = mid;
      underBrush = n;
    }
    brushRadius = hi;
  }
};

Sphere& sphere() {
  static std::unique_ptr<Sphere> s = std::make_unique<Sphere>();
  return *s;
}

STRampCurve falling() {
  return STRampCurve(
      {{0, 0.0f, 1.0f, MRampAttribute::kLinear}, {1, 1.0f, 0.0f, MRampAttribute::kLinear}});
}

STDab dabAt(const STPSCtxData& s, const STPSMeshData& r, int k, STReflectAxis axis) {
  MPointArray centres, prev;
  MVectorArray normals;
  const MPoint c = Sphere::centreAt(k);
  getReflectionPointsAndNormals(c, centres, MVector(c).normal(), normals, r.inclusiveMatrix, axis,
                                STSpace{1});
  getReflectionPoints(Sphere::centreAt(k - 1), prev, r.inclusiveMatrix, axis, STSpace{1});
  STDab dab = makeDab(s, centres, normals, prev, r.inclusiveMatrixInverse);
  dab.falloff = falling();
  return dab;
}

STPSCtxData& settings(int mode) {
  static STPSCtxData s;
  s.mode = mode;
  s.value = 1e-4;
  s.radius = sphere().brushRadius;
  return s;
}

// The stencil set up on a 40 x 40 card of 20 x 20 faces between the camera and the sphere,
// seen from above, with a 256 x 256 checker picture: every vertex under the brush projects onto
// the card.
STStencil& stencilOverSphere() {
  static bool made = false;
  STStencil& stencil = KPSculptData::Stencil;
  if (made) return stencil;
  sphere();
  MGlobal::executeCommand(
      "viewCamera -position 0 60 0 -aim 0 0 0 -up 0 0 -1 -fov 45; "
      "polyPlane -w 40 -h 40 -sx 20 -sy 20 -n stencilCard; "
      "move 0 15 0 stencilCard; select -cl");
  const std::string file =
      (std::filesystem::temp_directory_path() / "dab_bench_stencil.pgm").string();
  std::ofstream out(file, std::ios::binary);
  out << "P5\n256 256\n255\n";
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) out.put(char(((x / 16 + y / 16) % 2) ? 255 : 64));
  out.close();
  stencil.setup("stencilCard", file.c_str());
  stencil.useStencil = true;
  if (!stencil.isSetupAndValid()) std::fputs("the stencil did not set up\n", stderr);
  made = true;
  return stencil;
}

// The camera moved by a hair: the stencil's kept rays no longer hold and every pixel under the
// brush casts its ray again.
void nudgeCamera(int k) {
  const std::string height = k % 2 ? "60.001" : "60";
  MGlobal::executeCommand(
      ("viewCamera -position 0 " + height + " 0 -aim 0 0 0 -up 0 0 -1 -fov 45").c_str());
}

void runDabs(benchmark::State& state, int mode, STReflectAxis axis, bool fullScan,
             const STStencil* stencil = nullptr, bool newView = false, unsigned threads = 1) {
  Sphere& sp = sphere();
  STPSCtxData& s = settings(mode);
  STDabRunner runner;
  runner.setThreading(threads, STDabRunner::kDefaultMinMembers);
  runner.beginStroke(sp.record, s.radius);
  int k = 1;
  for (auto _ : state) {
    STDab dab = dabAt(s, sp.record, k++ % 400, axis);
    if (stencil) {
      if (newView) nudgeCamera(k);
      stencil->beginSampling();
      dab.stencil = [stencil](const MPoint& p) { return stencil->sample(p); };
    }
    const STDabDrawn drawn = fullScan ? runDabFullScan(dab, sp.record) : runner.run(dab, sp.record);
    benchmark::DoNotOptimize(drawn.writer.data());
  }
  state.counters["under_brush"] = sp.underBrush;
  state.counters["moved"] = double(sp.record.movedVertices().size());
}

void BM_DabPush1(benchmark::State& st) { runDabs(st, kModePush, kReflectNone, false); }
void BM_DabPushStencil1(benchmark::State& st) {
  const STStencil& stencil = stencilOverSphere();
  runDabs(st, kModePush, kReflectNone, false, &stencil);
}
void BM_DabPushStencilNewView1(benchmark::State& st) {
  const STStencil& stencil = stencilOverSphere();
  runDabs(st, kModePush, kReflectNone, false, &stencil, true);
}
void BM_DabSmooth1(benchmark::State& st) { runDabs(st, kModeSmooth, kReflectNone, false); }
void BM_DabSmooth8(benchmark::State& st) { runDabs(st, kModeSmooth, kReflectXYZ, false); }
void BM_DabFullScan1(benchmark::State& st) { runDabs(st, kModePush, kReflectNone, true); }
void BM_DabPush1Threads(benchmark::State& st) {
  runDabs(st, kModePush, kReflectNone, false, nullptr, false, unsigned(st.range(0)));
}
void BM_DabSmooth1Threads(benchmark::State& st) {
  runDabs(st, kModeSmooth, kReflectNone, false, nullptr, false, unsigned(st.range(0)));
}
void BM_DabMaskPaint1(benchmark::State& st) { runDabs(st, kModeMaskPaint, kReflectNone, false); }
void BM_DabMaskPaint1Threads(benchmark::State& st) {
  runDabs(st, kModeMaskPaint, kReflectNone, false, nullptr, false, unsigned(st.range(0)));
}
void BM_DabSmooth8Threads(benchmark::State& st) {
  runDabs(st, kModeSmooth, kReflectXYZ, false, nullptr, false, unsigned(st.range(0)));
}

// A stroke as the engine runs it, without the pointer's ray casts: the press updates the record
// and snapshots its history, 200 dabs follow the path, the release writes the mesh back.
void strokeOf(benchmark::State& state, int dabs, unsigned threads = 1) {
  Sphere& sp = sphere();
  STPSCtxData& s = settings(kModePush);
  STDabRunner runner;
  runner.setThreading(threads, STDabRunner::kDefaultMinMembers);
  int k = 1;
  for (auto _ : state) {
    sp.record.updateMeshData();
    sp.record.storeMeshHistory();
    runner.beginStroke(sp.record, s.radius);
    for (int i = 0; i < dabs; ++i)
      runner.run(dabAt(s, sp.record, k++ % 400, kReflectNone), sp.record);
    sp.record.refreshSurface();
  }
}

void BM_Stroke200(benchmark::State& st) { strokeOf(st, 200); }
void BM_Stroke200Threads(benchmark::State& st) { strokeOf(st, 200, unsigned(st.range(0))); }
void BM_PressRelease(benchmark::State& st) { strokeOf(st, 0); }

BENCHMARK(BM_DabPush1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DabPushStencil1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DabPushStencilNewView1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DabSmooth1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DabSmooth8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DabFullScan1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DabPush1Threads)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DabSmooth1Threads)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DabMaskPaint1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DabMaskPaint1Threads)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DabSmooth8Threads)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PressRelease)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stroke200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stroke200Threads)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
