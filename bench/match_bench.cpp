// Vertex matching: the k-d tree matcher on 1M x 1M random points and on two 1000 x 1000 grids
// half a cell apart (exact ties everywhere), beside the all-pairs scan on 20k x 20k.
#include <benchmark/benchmark.h>

#include <maya/MPointArray.h>

#include <random>

#include "links/KPPolyCompare.h"
#include "links/KPVertexIndex.h"

namespace {

// Float-rounded points in a unit cube, as mesh positions are stored.
MPointArray randomPoints(unsigned count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  MPointArray points;
  for (unsigned i = 0; i < count; ++i) points.append(u(rng), u(rng), u(rng));
  return points;
}

MPointArray gridPoints(int side, double shift) {
  MPointArray points;
  const double step = 1.0 / (side - 1);
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) points.append(c * step + shift * step, 0.0, r * step);
  return points;
}

// Index build plus one query per point of `queries`, as `KPPolyCompare -mv` does.
void matchIndexed(benchmark::State& state, const MPointArray& queries,
                  const MPointArray& candidates, unsigned threads = 4) {
  for (auto _ : state) {
    const KPVertexIndex index(candidates);
    benchmark::DoNotOptimize(index.nearestAll(queries, threads));
  }
  state.SetItemsProcessed(state.iterations() * queries.length());
}

void BM_Match1M(benchmark::State& state) {
  static const MPointArray queries = randomPoints(1000000, 1),
                           candidates = randomPoints(1000000, 2);
  matchIndexed(state, queries, candidates);
}
BENCHMARK(BM_Match1M)->Unit(benchmark::kMillisecond);

void BM_Match1MOneThread(benchmark::State& state) {
  static const MPointArray queries = randomPoints(1000000, 1),
                           candidates = randomPoints(1000000, 2);
  matchIndexed(state, queries, candidates, 1);
}
BENCHMARK(BM_Match1MOneThread)->Unit(benchmark::kMillisecond);

// The index build alone, the part of BM_Match1M that runs before any query.
void BM_MatchIndexBuild1M(benchmark::State& state) {
  static const MPointArray candidates = randomPoints(1000000, 2);
  for (auto _ : state) benchmark::DoNotOptimize(KPVertexIndex(candidates));
}
BENCHMARK(BM_MatchIndexBuild1M)->Unit(benchmark::kMillisecond);

void BM_MatchGrid1M(benchmark::State& state) {
  static const MPointArray queries = gridPoints(1000, 0.5), candidates = gridPoints(1000, 0.0);
  matchIndexed(state, queries, candidates);
}
BENCHMARK(BM_MatchGrid1M)->Unit(benchmark::kMillisecond);

void BM_MatchBrute20k(benchmark::State& state) {
  static const MPointArray queries = randomPoints(20000, 3), candidates = randomPoints(20000, 4);
  for (auto _ : state) {
    for (unsigned i = 0; i < queries.length(); ++i)
      benchmark::DoNotOptimize(KPPolyCompare::nearestVertex(queries[i], candidates));
  }
  state.SetItemsProcessed(state.iterations() * queries.length());
}
BENCHMARK(BM_MatchBrute20k)->Unit(benchmark::kMillisecond);

// The indexed matcher on the same 20k x 20k points, for the ratio against the scan.
void BM_Match20k(benchmark::State& state) {
  static const MPointArray queries = randomPoints(20000, 3), candidates = randomPoints(20000, 4);
  matchIndexed(state, queries, candidates);
}
BENCHMARK(BM_Match20k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
