// Host mesh benchmarks: indexed against brute-force ray queries on the same ~1M-triangle mesh,
// a query after moving 1 % of the vertices against a full index build, and the memory of a mesh
// copy after a 1 % edit against a full copy.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>

#include "mesh/Mesh.h"
#include "mesh/MeshQuery.h"
#include "mesh/Primitives.h"
#include "mesh/RayIndex.h"

// Counts every byte allocated, so a benchmark can report what one operation allocated.
static std::atomic<std::size_t> gAllocated{0};
void* operator new(std::size_t n) {
  gAllocated += n;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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

// Positions with the disc raised by `lift` (a whole array, as a function set writes it).
std::vector<Vec3f> lifted(std::vector<Vec3f> pts, const std::vector<int>& disc, float lift) {
  for (int v : disc) pts[v].y += lift;
  return pts;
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

// One brush dab: 1 % of the vertices move (the whole array is written), then one query.
void BM_RayAfterMove(benchmark::State& state) {
  Mesh m = terrain();
  const auto& rays = raySet();
  (void)m.rayIndex();
  const auto base = m.positions();
  const auto disc = discVertices(m, 0.01, 1.0, -0.5);
  const std::vector<Vec3f> states[2] = {lifted(base, disc, 0.05f), base};
  std::size_t i = 0;
  for (auto _ : state) {
    m.setPositions(states[i % 2]);
    auto hit = m.rayIndex().closestHit(m, rays[i++ % rays.size()], {999999.0, false, 0.1});
    benchmark::DoNotOptimize(hit);
  }
  state.counters["moved"] = double(disc.size());
}
BENCHMARK(BM_RayAfterMove)->Unit(benchmark::kMillisecond);

// A history snapshot after a stroke: 1 % of a 1M-vertex mesh changed since the last copy.
// new_bytes counts everything allocated by the edit and the copy together, because the
// copy-on-write clone happens at the write.
void BM_MeshCopyAfterEdit(benchmark::State& state) {
  Mesh live = makePlane(10.0, 10.0, 999, 999);
  const auto base = live.positions();
  const auto disc = discVertices(live, 0.01, 1.0, -0.5);
  std::vector<Mesh> history;
  history.reserve(4096);
  history.push_back(live);
  std::size_t bytes = 0, i = 0;
  for (auto _ : state) {
    const auto next = lifted(base, disc, 0.01f * float(++i));
    state.PauseTiming();
    state.ResumeTiming();
    const std::size_t before = gAllocated;
    live.setPositions(next);
    if (history.size() == history.capacity()) history.erase(history.begin() + 1, history.end());
    history.push_back(live);
    bytes += gAllocated - before;
  }
  state.counters["new_bytes"] = double(bytes) / double(state.iterations());
  state.counters["full_bytes"] = double(live.fullBytes());
  state.counters["position_bytes"] = double(live.positionStore().fullBytes());
  state.counters["moved"] = double(disc.size());
}
BENCHMARK(BM_MeshCopyAfterEdit)->Unit(benchmark::kMillisecond);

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

}  // namespace

BENCHMARK_MAIN();
