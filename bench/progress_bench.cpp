// What progress reporting costs OBJ files of a 1M-vertex mesh: an import (from text in memory)
// and an export (to a file) with no progress task, the baseline, against the same with a task
// nobody listens to (batch) and with a listener that shows nothing (the window's dialog before
// its half second). Report the ratios against the baseline of the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Progress.h"
#include "mesh/Mesh.h"
#include "mesh/ObjFile.h"
#include "mesh/Primitives.h"

using namespace host;

namespace {

// 1000 x 1000 vertices with rolling hills.
const Mesh& plane() {
  static const Mesh mesh = [] {
    Mesh m = makePlane(10.0, 10.0, 999, 999);
    auto points = m.positions();
    for (auto& p : points) p.y = 0.3f * std::sin(2.1f * p.x) * std::cos(1.7f * p.z);
    m.setPositions(points);
    return m;
  }();
  return mesh;
}

const std::string& planeText() {
  static const std::string text = objText(plane());
  return text;
}

std::string outputPath() {
  const char* base = std::getenv("KELPRA_BENCH_TMP");
  const std::filesystem::path dir = base ? base : std::filesystem::temp_directory_path();
  return (dir / "progress_bench.obj").string();
}

struct QuietListener final : ProgressListener {
  void begin(std::string_view, bool) override {}
  bool update(double, std::string_view) override { return false; }
  void end() override {}
};

enum class Watch { None, Unheard, Listened };

// Runs work(task or null) the way `watch` says.
template <class Work>
void watched(Watch watch, Work work) {
  QuietListener listener;
  if (watch == Watch::Listened) setProgressListener(&listener);
  if (watch == Watch::None) {
    work(nullptr);
  } else {
    ProgressTask task("bench", 1);
    work(&task);
  }
  setProgressListener(nullptr);
}

void BM_ObjImport1M(benchmark::State& state, Watch watch) {
  const std::string& text = planeText();
  for (auto _ : state)
    watched(watch, [&](ProgressTask* task) {
      ObjReadResult read = parseObj(text, "plane.obj", task);
      if (!read.mesh) state.SkipWithError(read.error.c_str());
      benchmark::DoNotOptimize(read);
    });
}
BENCHMARK_CAPTURE(BM_ObjImport1M, baseline, Watch::None)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ObjImport1M, unheard, Watch::Unheard)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ObjImport1M, listened, Watch::Listened)->Unit(benchmark::kMillisecond);

void BM_ObjExport1M(benchmark::State& state, Watch watch) {
  const std::string path = outputPath();
  for (auto _ : state)
    watched(watch, [&](ProgressTask* task) {
      std::string error;
      if (!writeObjFile(plane(), path, &error, task)) state.SkipWithError(error.c_str());
    });
  std::filesystem::remove(path);
}
BENCHMARK_CAPTURE(BM_ObjExport1M, baseline, Watch::None)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ObjExport1M, unheard, Watch::Unheard)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ObjExport1M, listened, Watch::Listened)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
