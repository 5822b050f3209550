// Frame time of the view at 1M vertices: one redraw of a sphere after a dab, from mesh buffers
// kept across frames ("vs_rebuild": against building every buffer anew for the frame, measured
// first in the same run), the same close up (the brush's part of the sphere filling the view, as
// when sculpting details), and a redraw with nothing changed (the drawing alone). Each frame is
// drawn offscreen at 1280 x 720 and finished by the GL; the counters say where its time went.
#include <benchmark/benchmark.h>

#include <maya/MSelectionList.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "app/Application.h"
#include "mesh/Mesh.h"
#include "render/MeshBufferCache.h"
#include "render/OffscreenGl.h"
#include "render/ViewRender.h"
#include "scene/MeshAccess.h"

using namespace host;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// A 1000 x 1000 sphere (999,002 vertices, 1,998,000 triangles) in front of the camera, and the
// vertices a brush of radius 0.3 covers at the front of it (about half a percent).
struct Scene1M {
  std::unique_ptr<Application> app;
  MObject shape;
  std::vector<int> brush;

  Scene1M() {
    Application::Options options;
    options.persistPrefs = false;
    app = std::make_unique<Application>(options);
    app->execute(
        "polySphere -r 2 -sx 1000 -sy 1000 -n ball; viewSize 1280 720;"
        "viewCamera -position 0 0 7 -aim 0 0 0 -fov 45;");
    MSelectionList list;
    list.add("ballShape");
    list.getDependNode(0, shape);
    const Mesh& mesh = *meshOf(shape);
    for (int v = 0; v < mesh.numVertices(); ++v) {
      const Vec3f p = mesh.position(v);
      if (p.z > 0 && p.x * p.x + p.y * p.y < 0.09f) brush.push_back(v);
    }
  }

  // The whole sphere in view, or a close look at the brush's part of it.
  void look(bool closeUp) {
    app->execute(closeUp ? "viewCamera -position 0 0 2.8 -aim 0 0 0 -fov 30;"
                         : "viewCamera -position 0 0 7 -aim 0 0 0 -fov 45;");
  }

  // One dab: the brush's vertices pushed out along their normal direction, or back in.
  void dab(int iteration) {
    Mesh& mesh = *editMeshOf(shape);
    const float amount = iteration % 2 ? -0.01f : 0.01f;
    for (const int v : brush) {
      const Vec3f p = mesh.position(v);
      const float s = 1.0f + amount / std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      mesh.setPosition(v, {p.x * s, p.y * s, p.z * s});
    }
    meshEdited(shape);
  }
};

Scene1M& scene() {
  static Scene1M s;
  return s;
}

bool makeCurrent(benchmark::State& state) {
  if (render::OffscreenGl::instance().makeCurrent(kWidth, kHeight)) return true;
  state.SkipWithError("no offscreen OpenGL");
  return false;
}

void report(benchmark::State& state, const render::FrameReport& sum, double seconds) {
  const double n = double(state.iterations());
  state.counters["frame_ms"] = 1000.0 * seconds / n;
  state.counters["meshes_ms"] = sum.meshesMs / n;
  state.counters["buffers_ms"] = sum.buffersMs / n;
  state.counters["feedback_ms"] = sum.feedbackMs / n;
  state.counters["uploaded_MB"] = double(sum.buffers.bytes) / n / 1e6;
  state.counters["triangles"] = double(sum.triangles) / n;
}

void add(render::FrameReport& sum, const render::FrameReport& f) {
  sum.meshesMs += f.meshesMs;
  sum.buffersMs += f.buffersMs;
  sum.feedbackMs += f.feedbackMs;
  sum.buffers += f.buffers;
  sum.triangles += f.triangles;
}

double gRebuildSeconds = 0;

// The frame drawn with every buffer built for it, as a view without kept buffers draws.
void BM_RedrawAfterDabFullRebuild(benchmark::State& state) {
  Scene1M& s = scene();
  if (!makeCurrent(state)) return;
  render::FrameReport sum;
  double seconds = 0;
  int iteration = 0;
  for (auto _ : state) {
    s.dab(iteration++);
    const auto start = std::chrono::steady_clock::now();
    render::MeshBufferCache buffers;
    add(sum, render::drawActiveView({}, buffers));
    buffers.clear();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(elapsed);
    seconds += elapsed;
  }
  gRebuildSeconds = seconds / double(state.iterations());
  report(state, sum, seconds);
}

void redrawAfterDabs(benchmark::State& state, bool closeUp) {
  Scene1M& s = scene();
  if (!makeCurrent(state)) return;
  s.look(closeUp);
  render::MeshBufferCache buffers;
  render::drawActiveView({}, buffers);  // the frame before the stroke built them
  render::FrameReport sum;
  double seconds = 0;
  int iteration = 0;
  for (auto _ : state) {
    s.dab(iteration++);
    const auto start = std::chrono::steady_clock::now();
    add(sum, render::drawActiveView({}, buffers));
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(elapsed);
    seconds += elapsed;
  }
  buffers.clear();
  s.look(false);
  report(state, sum, seconds);
  const double mean = seconds / double(state.iterations());
  state.counters["vs_rebuild"] = gRebuildSeconds > 0 ? mean / gRebuildSeconds : 0;
}

void BM_RedrawAfterDabKeptBuffers(benchmark::State& state) { redrawAfterDabs(state, false); }
void BM_RedrawAfterDabKeptBuffersCloseUp(benchmark::State& state) { redrawAfterDabs(state, true); }

// Nothing changed since the last frame: what drawing the mesh costs by itself.
void BM_RedrawUnchanged(benchmark::State& state) {
  if (!makeCurrent(state)) return;
  scene();
  render::MeshBufferCache buffers;
  render::drawActiveView({}, buffers);
  render::FrameReport sum;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    add(sum, render::drawActiveView({}, buffers));
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(elapsed);
    seconds += elapsed;
  }
  buffers.clear();
  report(state, sum, seconds);
  state.counters["vs_rebuild"] =
      gRebuildSeconds > 0 ? seconds / double(state.iterations()) / gRebuildSeconds : 0;
}

}  // namespace

// Manual time: the dab before each frame is not part of it.
BENCHMARK(BM_RedrawAfterDabFullRebuild)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);
BENCHMARK(BM_RedrawAfterDabKeptBuffers)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(16);
BENCHMARK(BM_RedrawAfterDabKeptBuffersCloseUp)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(16);
BENCHMARK(BM_RedrawUnchanged)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(16);
BENCHMARK_MAIN();
