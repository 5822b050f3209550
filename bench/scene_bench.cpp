// Scene files against OBJ files for one 1,002,001-vertex mesh with UVs: a save and an open of
// the scene (text, binary mesh data, safe writes) against an OBJ export and an import of the
// same mesh through the `file` command. BM_SceneSaveOpen reports its time as a ratio of
// BM_ObjExportImport's ("vs_obj"); the goal is at most 1.5.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "app/Application.h"
#include "app/commands/scene/SceneFiles.h"
#include "mesh/Mesh.h"
#include "scene/MeshAccess.h"

namespace fs = std::filesystem;

namespace {

host::Application::Options options() {
  host::Application::Options o;
  o.persistPrefs = false;
  return o;
}

fs::path scratch() {
  const fs::path dir = fs::temp_directory_path() / "kelpra_scene_bench";
  fs::create_directories(dir);
  return dir;
}

void run(host::Application& app, const std::string& text) {
  if (!app.execute(text).ok) std::abort();
}

// A 1000 x 1000 plane (with its UVs) with rolling hills, so positions are not round numbers.
void buildTerrain(host::Application& app) {
  run(app, "polyPlane -w 10 -h 10 -sx 1000 -sy 1000 -n terrain");
  host::Mesh* mesh = host::editMeshOf(MObject(app.scene().find("terrainShape")));
  auto points = mesh->positions();
  for (auto& p : points) p.y = 0.3f * std::sin(2.1f * p.x) * std::cos(1.7f * p.z);
  mesh->setPositions(points);
  host::meshEdited(MObject(app.scene().find("terrainShape")));
}

double gObjSeconds = 0;

void BM_ObjExportImport(benchmark::State& state) {
  host::Application app(options());
  buildTerrain(app);
  const std::string file = (scratch() / "terrain.obj").string();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    run(app, "file -f -export \"" + file + "\" terrain; file -import \"" + file + "\"");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    run(app, "delete terrain1");
    state.ResumeTiming();
  }
  gObjSeconds = total / double(state.iterations());
}

void BM_SceneSaveOpen(benchmark::State& state) {
  host::Application app(options());
  buildTerrain(app);
  const std::string file = (scratch() / "terrain.mel").string();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    run(app, "file -save \"" + file + "\"; file -open \"" + file + "\"");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double seconds = total / double(state.iterations());
  state.counters["vs_obj"] = gObjSeconds > 0 ? seconds / gObjSeconds : 0;
}

}  // namespace

BENCHMARK(BM_ObjExportImport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SceneSaveOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
