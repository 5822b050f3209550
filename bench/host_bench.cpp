// Host mesh benchmarks: indexed against brute-force ray queries on the same ~1M-triangle mesh,
// a query after moving 1 % of the vertices against a full index build, the memory of a mesh
// copy after a 1 % edit against a full copy, and OBJ export and import of a 1M-vertex mesh
// against writing the same number of bytes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <string_view>

#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MPointArray.h>

#include "app/Application.h"
#include "core/SafeFileWrite.h"
#include "mesh/Mesh.h"
#include "mesh/MeshQuery.h"
#include "mesh/Primitives.h"
#include "mesh/RayIndex.h"
#include "scene/MeshAccess.h"

// Tracks the bytes currently allocated, so a benchmark can report the memory an operation keeps
// (temporaries it frees again do not count). Each block carries its size in a header.
static std::atomic<long long> gLiveBytes{0};
static constexpr std::size_t kHeader = 16;
void* operator new(std::size_t n) {
  auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
  if (!p) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(p) = n;
  gLiveBytes += (long long)n;
  return p + kHeader;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  auto* block = static_cast<unsigned char*>(p) - kHeader;
  gLiveBytes -= (long long)*reinterpret_cast<std::size_t*>(block);
  std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

using namespace host;

namespace {

// A 708 x 708 plane with rolling hills: 709^2 vertices, 1,002,528 triangles.
const Mesh& terrain() {
  static const Mesh mesh = [] {
    Mesh m = makePlane(10.0, 10.0, 708, 708);
    auto pts = m.positions();
    for (auto& p : pts) p.y = 0.3f * std::sin(2.1f * p.x) * std::cos(1.7f * p.z);
    m.setPositions(pts);
    return m;
  }();
  return mesh;
}

// Rays from above the terrain towards random points on it, a tenth of them missing.
const std::vector<Ray>& raySet() {
  static const std::vector<Ray> rays = [] {
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> inside(-4.9, 4.9), wide(-7.0, 7.0), tilt(-0.5, 0.5);
    std::vector<Ray> out;
    for (int i = 0; i < 1024; ++i) {
      const bool miss = i % 10 == 0;
      const Vec3d target{miss ? wide(rng) + 12.0 : inside(rng), 0.0, inside(rng)};
      const Vec3d origin = target + Vec3d{tilt(rng), 5.0, tilt(rng)};
      out.push_back({origin, target - origin});
    }
    return out;
  }();
  return rays;
}

// The vertices of a brush-like disc covering `fraction` of a square grid mesh.
std::vector<int> discVertices(const Mesh& m, double fraction, double cx, double cz) {
  const Box3 b = m.boundingBox();
  const double area = (b.max.x - b.min.x) * (b.max.z - b.min.z);
  const double r2 = fraction * area / M_PI;
  std::vector<int> ids;
  for (int v = 0; v < m.numVertices(); ++v) {
    const Vec3f p = m.position(v);
    if ((p.x - cx) * (p.x - cx) + (p.z - cz) * (p.z - cz) <= r2) ids.push_back(v);
  }
  return ids;
}

// All positions as the API hands them out, with the disc raised by `lift`.
MPointArray lifted(const Mesh& m, const std::vector<int>& disc, double lift) {
  MPointArray pts(unsigned(m.numVertices()));
  for (int v = 0; v < m.numVertices(); ++v) {
    const Vec3f p = m.position(v);
    pts[unsigned(v)] = MPoint(p.x, p.y, p.z);
  }
  for (int v : disc) pts[unsigned(v)].y += lift;
  return pts;
}

// The stroke engine's closestIntersection for one ray; whether it hit.
bool strokeQuery(MFnMesh& fn, const Ray& r) {
  MFloatPoint hit;
  int face = -1;
  const bool found = fn.closestIntersection(
      MFloatPoint(float(r.origin.x), float(r.origin.y), float(r.origin.z)),
      MFloatVector(float(r.direction.x), float(r.direction.y), float(r.direction.z)), nullptr,
      nullptr, false, MSpace::kObject, 999999.0f, false, nullptr, hit, nullptr, &face, nullptr,
      nullptr, nullptr, 0.1f);
  benchmark::DoNotOptimize(face);
  return found;
}

void BM_RayIndexed(benchmark::State& state) {
  const Mesh& m = terrain();
  const auto& rays = raySet();
  (void)m.rayIndex();
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    auto hit = m.rayIndex().closestHit(m, rays[i++ % rays.size()], {999999.0, false, 0.1});
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit_rate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RayIndexed);

void BM_RayBruteForce(benchmark::State& state) {
  const Mesh& m = terrain();
  const auto& rays = raySet();
  std::size_t i = 0;
  for (auto _ : state) {
    auto hit = bruteForceClosestHit(m, rays[i++ % rays.size()], {999999.0, false, 0.1});
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_RayBruteForce)->Unit(benchmark::kMillisecond);

void BM_RayIndexRebuild(benchmark::State& state) {
  const Mesh& m = terrain();
  for (auto _ : state) {
    RayIndex index(m);
    benchmark::DoNotOptimize(index.nodeCount());
  }
}
BENCHMARK(BM_RayIndexRebuild)->Unit(benchmark::kMillisecond);

// One brush dab through the function set: setPoints with the whole array (1 % of the vertices
// moved), then the stroke engine's closestIntersection.
void BM_RayAfterMove(benchmark::State& state) {
  MObject data = createMeshData(std::make_shared<Mesh>(terrain()));
  MFnMesh fn(data);
  const Mesh& m = *meshOf(data);
  const auto& rays = raySet();
  (void)m.rayIndex();
  const auto disc = discVertices(m, 0.01, 1.0, -0.5);
  const MPointArray states[2] = {lifted(m, disc, 0.05), lifted(m, disc, 0.0)};
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    fn.setPoints(states[i % 2]);
    hits += strokeQuery(fn, rays[i++ % rays.size()]);
  }
  state.counters["moved"] = double(disc.size());
  state.counters["hit_rate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RayAfterMove)->Unit(benchmark::kMillisecond);

// A dependency-graph evaluation that copies the mesh, edits the copy (1 % of the vertices moved
// with setPoints) and queries it: the copy borrows the original's ray index, so its first query
// clones and refits it instead of building one (compare BM_RayIndexRebuild).
void BM_RayAfterCopy(benchmark::State& state) {
  MObject live = createMeshData(std::make_shared<Mesh>(terrain()));
  const Mesh& m = *meshOf(live);
  (void)m.rayIndex();
  const auto& rays = raySet();
  const auto disc = discVertices(m, 0.01, 1.0, -0.5);
  const MPointArray moved = lifted(m, disc, 0.05);
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    MObject copy = MFnMeshData().create();
    MFnMesh().copy(live, copy);
    MFnMesh fn(copy);
    fn.setPoints(moved);
    hits += strokeQuery(fn, rays[i++ % rays.size()]);
  }
  state.counters["moved"] = double(disc.size());
  state.counters["hit_rate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RayAfterCopy)->Unit(benchmark::kMillisecond);

// A history snapshot after a stroke: setPoints changed 1 % of a 1M-vertex mesh, then
// MFnMesh::copy into a new mesh data object, kept like the history keeps it. The time is that of
// the copy (the setPoints before it is not timed; BM_RayAfterMove times one). new_bytes is the
// memory the step keeps, write and copy together, since the copy-on-write clones happen at the
// write. The normals are in use (as in a stroke) and are shared the same way.
void BM_MeshCopyAfterEdit(benchmark::State& state) {
  MObject live = createMeshData(std::make_shared<Mesh>(makePlane(10.0, 10.0, 999, 999)));
  MFnMesh fn(live);
  const Mesh& m = *meshOf(live);
  const auto disc = discVertices(m, 0.01, 1.0, -0.5);
  std::vector<MObject> history;
  history.reserve(1024);
  (void)m.vertexNormals();
  history.push_back(MFnMeshData().create());
  MFnMesh().copy(live, history.back());
  long long kept = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (history.size() == history.capacity()) history.resize(1);
    const MPointArray next = lifted(m, disc, 0.01 * double(++i));
    const long long before = gLiveBytes;
    fn.setPoints(next);
    (void)m.vertexNormal(0);  // the stroke reads normals, so they are brought up to date
    MObject snapshot = MFnMeshData().create();
    state.ResumeTiming();
    MFnMesh().copy(live, snapshot);
    state.PauseTiming();
    history.push_back(snapshot);
    kept += gLiveBytes - before;
    state.ResumeTiming();
  }
  state.counters["new_bytes"] = double(kept) / double(state.iterations());
  state.counters["full_bytes"] = double(m.fullBytes());
  state.counters["position_bytes"] = double(m.positionStore().fullBytes());
  state.counters["moved"] = double(disc.size());
}
BENCHMARK(BM_MeshCopyAfterEdit)->Unit(benchmark::kMicrosecond);

// Baseline for the copy: a full, unshared copy of the same mesh.
void BM_MeshFullCopy(benchmark::State& state) {
  const Mesh live = makePlane(10.0, 10.0, 999, 999);
  const auto& t = live.topology();
  std::vector<int> counts(live.numFaces());
  for (int f = 0; f < live.numFaces(); ++f) counts[f] = live.faceVertexCount(f);
  for (auto _ : state) {
    auto copy = Mesh::create(live.positions(), counts, t.faceVertexIds());
    copy->setUVs(live.uvs().u, live.uvs().v, live.uvs().cornerUVs);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_MeshFullCopy)->Unit(benchmark::kMillisecond);

// OBJ files of a 1000 x 1000 plane with UVs and rolling hills (1,002,001 vertices, a million
// quads) through the file command, as a user exports and imports them. BM_WriteFile1M writes as
// many bytes as the export makes through the same safe write (temporary file, flush, rename):
// the floor the export and the import are given as ratios of ("vs_floor").

namespace fs = std::filesystem;

fs::path objScratch() {
  const fs::path dir = fs::temp_directory_path() / "kelpra_host_bench";
  fs::create_directories(dir);
  return dir;
}

void runMel(Application& app, const std::string& text) {
  if (!app.execute(text).ok) std::abort();
}

std::unique_ptr<Application> objScene() {
  Application::Options o;
  o.persistPrefs = false;
  auto app = std::make_unique<Application>(o);
  runMel(*app, "polyPlane -w 10 -h 10 -sx 1000 -sy 1000 -n terrain");
  const MObject shape(app->scene().find("terrainShape"));
  Mesh* mesh = editMeshOf(shape);
  auto points = mesh->positions();
  for (auto& p : points) p.y = 0.3f * std::sin(2.1f * p.x) * std::cos(1.7f * p.z);
  mesh->setPositions(points);
  meshEdited(shape);
  return app;
}

const std::string& objFile() {
  static const std::string path = (objScratch() / "terrain.obj").string();
  return path;
}

// The exported file's bytes (written once, on first use).
const std::string& objBytes() {
  static const std::string bytes = [] {
    runMel(*objScene(), "file -f -export \"" + objFile() + "\" terrain");
    std::ifstream in(objFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

double gWriteFloorSeconds = 0;

template <class Step>
double averageSeconds(benchmark::State& state, Step step) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += s;
    state.SetIterationTime(s);
  }
  return total / double(state.iterations());
}

void BM_WriteFile1M(benchmark::State& state) {
  const std::string& bytes = objBytes();
  const std::string path = (objScratch() / "floor.obj").string();
  const std::string_view pieces[] = {bytes};
  gWriteFloorSeconds = averageSeconds(state, [&] {
    if (!writeFileSafely(path, pieces)) std::abort();
  });
  state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_WriteFile1M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// normalsInUse: the shape's normals are up to date, as in the sculpting window, where the view
// and the brushes read them. afterEdit: every position moved since, so the export computes them.
void BM_ObjExport1M(benchmark::State& state, bool normalsInUse) {
  const auto app = objScene();
  const MObject shape(app->scene().find("terrainShape"));
  const std::string command = "file -f -export \"" + objFile() + "\" terrain";
  std::vector<Vec3f> points[2] = {meshOf(shape)->positions(), {}};
  points[1] = points[0];
  for (auto& p : points[1]) p.y *= 1.01f;
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    editMeshOf(shape)->setPositions(points[state.iterations() % 2]);
    meshEdited(shape);
    if (normalsInUse) (void)meshOf(shape)->vertexNormal(0);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    runMel(*app, command);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += s;
    state.SetIterationTime(s);
  }
  const double seconds = total / double(state.iterations());
  state.counters["bytes"] = double(fs::file_size(objFile()));
  state.counters["vs_floor"] = gWriteFloorSeconds > 0 ? seconds / gWriteFloorSeconds : 0;
}
BENCHMARK_CAPTURE(BM_ObjExport1M, normalsInUse, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_ObjExport1M, afterEdit, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void BM_ObjImport1M(benchmark::State& state) {
  (void)objBytes();
  Application::Options o;
  o.persistPrefs = false;
  Application app(o);
  const std::string command = "file -import \"" + objFile() + "\"";
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    runMel(app, command);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += s;
    state.SetIterationTime(s);
    runMel(app, "delete terrain");
  }
  const double seconds = total / double(state.iterations());
  state.counters["vs_floor"] = gWriteFloorSeconds > 0 ? seconds / gWriteFloorSeconds : 0;
}
BENCHMARK(BM_ObjImport1M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
