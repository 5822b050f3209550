// Stroke start and end on a 1M-vertex sphere held in the mesh cache: gathering the record (and
// the bytes it holds per vertex), a press and a release whose first dab reaches a few vertices,
// one undo and one redo of a stroke that moved 1 % of the vertices, the floor they are
// measured against (copying the mesh's 1M positions once), and one dab with and without the
// realtime update of the host mesh.
#include <benchmark/benchmark.h>

#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/Application.h"
#include "data/KPSculptData.h"
#include "stroke/KPMeshOps.h"
#include "stroke/STDabStep.h"

// Bytes currently allocated, so what a record keeps can be read off (freed temporaries do not
// count). Each block carries its size in a header.
static std::atomic<long long> gLiveBytes{0};
static constexpr std::size_t kHeader = 16;
void* operator new(std::size_t n) {
  auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
  if (!p) throw std::bad_alloc();
  reinterpret_cast<std::size_t*>(p)[0] = n;
  gLiveBytes += (long long)n;
  return p + kHeader;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  auto* block = static_cast<unsigned char*>(p) - kHeader;
  gLiveBytes -= (long long)reinterpret_cast<std::size_t*>(block)[0];
  std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

// 1000 vertices around each of 1000 rings, and the two poles: 1,000,002 vertices.
constexpr const char* kSphere = "polySphere -r 10 -sx 1000 -sy 1001 -n ball";

struct Scene {
  host::Application app{[] {
    host::Application::Options o;
    o.persistPrefs = false;
    return o;
  }()};
  MDagPath path;
  unsigned vertexCount = 0;

  Scene() {
    MGlobal::executeCommand(kSphere);
    MGlobal::executeCommand("undoInfo -length 50");
    MSelectionList list;
    list.add("ballShape");
    list.getDagPath(0, path);
    vertexCount = unsigned(MFnMesh(path).numVertices());
    KPSculptData::Meshes.clear();
  }
  ~Scene() { KPSculptData::Meshes.clear(); }

  // The cache holding the sphere alone, and a brush that reaches only a few vertices.
  void cacheTheSphere() {
    KPSculptData::Meshes.clear();
    KPSculptData::Meshes.add(path);
    STPSCtxData& ctx = KPSculptData::Context;
    ctx.mode = ctx.baseMode = 0;
    ctx.radius = ctx.baseRadius = 0.05;
  }

  // The press lands on the sphere in the middle of the default view.
  static KPInputEvent press() {
    KPInputEvent event{};
    event.position.x = 320;
    event.position.y = 240;
    return event;
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

void BM_CopyPositions1M(benchmark::State& state) {
  Scene& s = scene();
  MPointArray copy;
  MFnMesh(s.path).getPoints(copy);
  for (auto _ : state) {
    MFnMesh(s.path).getPoints(copy);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CopyPositions1M)->Unit(benchmark::kMillisecond);

void BM_Gather1M(benchmark::State& state) {
  Scene& s = scene();
  s.cacheTheSphere();  // the process-wide read buffer exists from here on
  long long bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    KPSculptData::Meshes.clear();
    const long long before = gLiveBytes;
    state.ResumeTiming();
    KPSculptData::Meshes.add(s.path);
    state.PauseTiming();
    bytes = gLiveBytes - before;
    state.ResumeTiming();
  }
  state.counters["record_bytes_per_vertex"] = double(bytes) / double(s.vertexCount);
  state.counters["read_buffer_bytes_per_vertex"] = double(sizeof(MPoint));
}
BENCHMARK(BM_Gather1M)->Unit(benchmark::kMillisecond);

void BM_PressRelease1M(benchmark::State& state) {
  Scene& s = scene();
  s.cacheTheSphere();
  KPMeshOps ops;
  // The first pick builds the host's ray index over the sphere; strokes after it are measured.
  KPInputEvent first = Scene::press();
  ops.initProcess(first);
  ops.finalizeProcessMesh();
  for (auto _ : state) {
    KPInputEvent event = Scene::press();
    if (!ops.initProcess(event)) {
      state.SkipWithError("the press found no cached mesh under the pointer");
      break;
    }
    ops.finalizeProcessMesh();
  }
}
BENCHMARK(BM_PressRelease1M)->Unit(benchmark::kMillisecond);

void BM_UndoRedo1M(benchmark::State& state) {
  Scene& s = scene();
  s.cacheTheSphere();
  KPMeshOps ops;
  KPInputEvent event = Scene::press();
  if (!ops.initProcess(event)) {
    state.SkipWithError("the press found no cached mesh under the pointer");
    return;
  }
  // The stroke: every hundredth vertex lifted along Y.
  STPSMeshData* record = KPSculptData::Meshes.getCurrentPtr();
  for (unsigned v = 0; v < s.vertexCount; v += 100) {
    MPoint p = record->worldPoints[v];
    p.y += 0.25;
    record->moveVertex(v, p);
  }
  ops.finalizeProcessMesh();
  KPSculptData::Meshes.applyPrevMeshStackHistory();
  KPSculptData::Meshes.applyNextMeshStackHistory();
  for (auto _ : state) {
    KPSculptData::Meshes.applyPrevMeshStackHistory();
    KPSculptData::Meshes.applyNextMeshStackHistory();
  }
}
BENCHMARK(BM_UndoRedo1M)->Unit(benchmark::kMillisecond);

// One push dab through the stroke engine (the pointer's ray cast included) on the sphere, brush
// covering 1 % of its vertices, with the realtime update off (the record alone changes) and on
// (the host mesh follows every dab), and with the whole write the realtime update used to make:
// every position after every dab. Pushes and pulls alternate so the sphere keeps its shape.
enum class HostWrite { kNone, kRealtime, kWhole };

void dabPush1(benchmark::State& state, HostWrite write) {
  Scene& s = scene();
  s.cacheTheSphere();
  STPSCtxData& ctx = KPSculptData::Context;
  // 4 pi 10^2 / 100 = pi r^2: a radius of 2 covers 1 % of the sphere.
  ctx.radius = ctx.baseRadius = 2.0;
  ctx.value = ctx.baseValue = 0.01;
  ctx.spacing = ctx.baseSpacing = 0.0;
  ctx.realtimeUpdate = write == HostWrite::kRealtime;
  KPMeshOps ops;
  KPInputEvent event = Scene::press();
  if (!ops.initProcess(event)) {
    state.SkipWithError("the press found no cached mesh under the pointer");
    return;
  }
  STPSMeshData& record = *KPSculptData::Meshes.getCurrentPtr();
  STDabRunner& runner = dabRunnerFor(record);
  STBrushReadings readings;
  readings.fallOff = STRampCurve(
      {{0, 0.0f, 1.0f, MRampAttribute::kLinear}, {1, 1.0f, 0.0f, MRampAttribute::kLinear}});
  for (auto _ : state) {
    ctx.controlHeld = !ctx.controlHeld;
    if (!runBrushDab(ctx, record, readings, runner, event.position)) {
      state.SkipWithError("the dab missed the sphere");
      break;
    }
    if (write == HostWrite::kWhole) {
      MFnMesh mesh(record.dagPath);
      mesh.setPoints(record.points.array(), MSpace::kObject);
      mesh.updateSurface();
    }
  }
  ops.finalizeProcessMesh();
  ctx.realtimeUpdate = false;
}

void BM_DabPush1Cached(benchmark::State& state) { dabPush1(state, HostWrite::kNone); }
BENCHMARK(BM_DabPush1Cached)->Unit(benchmark::kMicrosecond);

void BM_DabPush1Realtime(benchmark::State& state) { dabPush1(state, HostWrite::kRealtime); }
BENCHMARK(BM_DabPush1Realtime)->Unit(benchmark::kMicrosecond);

void BM_DabPush1WholeWrite(benchmark::State& state) { dabPush1(state, HostWrite::kWhole); }
BENCHMARK(BM_DabPush1WholeWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
