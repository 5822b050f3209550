// Mesh history memory and speed on a 1M-vertex grid: 100 snapshots, each pushed after a stroke
// that moves 1 % of the vertices (a 100 x 100 patch; every tenth stroke also paints the mask
// there). The history is measured against full copies of the mesh and mask taken at the same
// points (the baseline), and every snapshot is restored and compared with its full copy.
#include <benchmark/benchmark.h>

#include <maya/MDagPath.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "app/Application.h"
#include "data/STMeshHistoryStack.h"
#include "mesh/Mesh.h"
#include "scene/MeshAccess.h"

// Bytes currently allocated, so the memory the snapshots keep can be read off (temporaries that
// are freed again do not count). Each block carries its size in a header, and whether it was
// counted: the reference copies the benchmark keeps for checking are made uncounted.
static std::atomic<long long> gLiveBytes{0};
static thread_local bool gUncounted = false;
static constexpr std::size_t kHeader = 16;
void* operator new(std::size_t n) {
  auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
  if (!p) throw std::bad_alloc();
  reinterpret_cast<std::size_t*>(p)[0] = n;
  reinterpret_cast<std::size_t*>(p)[1] = gUncounted ? 0 : 1;
  if (!gUncounted) gLiveBytes += (long long)n;
  return p + kHeader;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  auto* block = static_cast<unsigned char*>(p) - kHeader;
  if (reinterpret_cast<std::size_t*>(block)[1])
    gLiveBytes -= (long long)reinterpret_cast<std::size_t*>(block)[0];
  std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

struct Uncounted {
  Uncounted() { gUncounted = true; }
  ~Uncounted() { gUncounted = false; }
};

namespace {

constexpr int kSide = 1000;  // vertices per grid row: 1M vertices
constexpr int kPatch = 100;  // 100 x 100 = 1 % of the vertices per stroke
constexpr int kSnapshots = 100;

struct Scene {
  host::Application app{[] {
    host::Application::Options o;
    o.persistPrefs = false;
    return o;
  }()};
  MDagPath path;
  MPointArray points;
  std::vector<bool> maskBits;
  std::vector<double> maskWeights;

  Scene() {
    MFloatPointArray grid;
    grid.setLength(kSide * kSide);
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c)
        grid[unsigned(r * kSide + c)] = MFloatPoint(float(c), 0.0f, float(r));
    MIntArray counts, connects;
    for (int r = 0; r + 1 < kSide; ++r)
      for (int c = 0; c + 1 < kSide; ++c) {
        const int v = r * kSide + c;
        counts.append(4);
        for (int id : {v, v + 1, v + kSide + 1, v + kSide}) connects.append(id);
      }
    MFnMesh fn;
    MObject shape = fn.create(int(grid.length()), int(counts.length()), grid, counts, connects);
    MDagPath::getAPathTo(shape, path);
    MFnMesh(path).getPoints(points);
    maskBits.assign(points.length(), false);
    maskWeights.assign(points.length(), 1.0);
    MGlobal::executeCommand("undoInfo -length 100");
  }

  // Stroke k: lifts a patch whose place follows a fixed pseudo-random walk.
  void stroke(int k) {
    uint32_t seed = 2654435761u * uint32_t(k + 1);
    const int r0 = int(seed % uint32_t(kSide - kPatch));
    const int c0 = int((seed >> 11) % uint32_t(kSide - kPatch));
    for (int r = r0; r < r0 + kPatch; ++r)
      for (int c = c0; c < c0 + kPatch; ++c) {
        const unsigned v = unsigned(r * kSide + c);
        points[v].y += 0.01 * (k + 1);
        if (k % 10 == 9) {
          maskWeights[v] = 0.5;
          maskBits[v] = true;
        }
      }
    MFnMesh(path).setPoints(points);
  }

  const host::Mesh& mesh() const { return *host::meshOf(path.node()); }
};

// A full copy of what a snapshot must give back.
struct FullCopy {
  std::vector<host::Vec3f> positions;
  std::vector<bool> bits;
  std::vector<double> weights;
};

FullCopy fullCopy(const Scene& s) { return {s.mesh().positions(), s.maskBits, s.maskWeights}; }

void BM_HistorySnapshots(benchmark::State& state) {
  Scene scene;
  const std::size_t oneFullCopy =
      scene.mesh().fullBytes() + STVertexMask(scene.maskBits, scene.maskWeights).fullBytes();
  long long historyBytes = 0;
  int mismatches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<FullCopy> expected;
    {
      Uncounted reference;
      expected.reserve(kSnapshots);
    }
    STMeshHistoryStack history;
    const long long before = gLiveBytes;
    state.ResumeTiming();
    for (int k = 0; k < kSnapshots; ++k) {
      history.pushMeshHistory(scene.path, scene.maskBits, scene.maskWeights);
      state.PauseTiming();
      {
        Uncounted reference;
        expected.push_back(fullCopy(scene));
      }
      scene.stroke(k);
      state.ResumeTiming();
    }
    state.PauseTiming();
    historyBytes = gLiveBytes - before;

    // Every snapshot restored, newest first, against its full copy.
    mismatches = 0;
    STVertexMask mask;
    for (int k = kSnapshots - 1; k >= 0; --k) {
      if (!history.applyPrevMeshHistory(mask)) {
        ++mismatches;
        continue;
      }
      const FullCopy& want = expected[std::size_t(k)];
      if (scene.mesh().positions() != want.positions || mask.bits() != want.bits ||
          mask.weights() != want.weights)
        ++mismatches;
    }
    state.ResumeTiming();
  }
  state.counters["history_bytes"] = double(historyBytes);
  state.counters["full_bytes"] = double(kSnapshots) * double(oneFullCopy);
  state.counters["history_ratio"] =
      double(historyBytes) / (double(kSnapshots) * double(oneFullCopy));
  state.counters["bytes_per_snapshot"] = double(historyBytes) / double(kSnapshots);
  state.counters["restore_mismatches"] = mismatches;
}
BENCHMARK(BM_HistorySnapshots)->Unit(benchmark::kMillisecond)->Iterations(1);

// Baseline: the same 100 snapshots as full copies of the positions and the mask.
void BM_FullCopySnapshots(benchmark::State& state) {
  Scene scene;
  long long bytes = 0;
  for (auto _ : state) {
    std::vector<FullCopy> copies;
    const long long before = gLiveBytes;
    for (int k = 0; k < kSnapshots; ++k) {
      copies.push_back(fullCopy(scene));
      state.PauseTiming();
      scene.stroke(k);
      state.ResumeTiming();
    }
    bytes = gLiveBytes - before;
    benchmark::DoNotOptimize(copies.data());
  }
  state.counters["copy_bytes"] = double(bytes);
}
BENCHMARK(BM_FullCopySnapshots)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
