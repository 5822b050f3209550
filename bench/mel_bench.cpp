// MEL at script speed: proc calls, string += and array appends run through the interpreter,
// each beside a C++ loop doing the same work. The appends run at two sizes, so a quadratic cost
// shows as a per-item time that grows with the size.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "mel/Interpreter.h"

namespace {

using host::mel::Interpreter;

// The interpreter is built inside the timed loop, so each iteration starts with no procs or
// variables left from the one before. Its construction, the handling of the text and its
// destruction therefore count in the time, which is small only beside a long script loop.
void runMel(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    Interpreter interp;
    host::mel::ExecuteResult r = interp.execute(text);
    // A failed script is reported as an error instead of a time, so one that stops early can't
    // pass for a fast one.
    if (!r.ok) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.value);
  }
}

const std::string kProcs = "proc int kpNext(int $x) { return $x + 1; }\n";

void BM_MelProcCalls1M(benchmark::State& state) {
  runMel(state, kProcs +
                    "proc int kpLoop() { int $s = 0; int $i;"
                    " for ($i = 0; $i < 1000000; $i++) $s = kpNext($s); return $s; }\n"
                    "kpLoop();");
}
BENCHMARK(BM_MelProcCalls1M)->Unit(benchmark::kMillisecond);

// The same million calls with the loop outside any proc, so the difference from BM_MelProcCalls1M
// is the cost of where $s and $i live.
void BM_MelProcCallsTopLevel1M(benchmark::State& state) {
  runMel(state, kProcs + "int $s = 0; int $i; for ($i = 0; $i < 1000000; $i++) $s = kpNext($s);");
}
BENCHMARK(BM_MelProcCallsTopLevel1M)->Unit(benchmark::kMillisecond);

// Inlined, the call would vanish and leave only an addition to measure.
[[gnu::noinline]] int cppNext(int x) { return x + 1; }

void BM_CppProcCalls1M(benchmark::State& state) {
  for (auto _ : state) {
    int s = 0;
    for (int i = 0; i < 1000000; ++i) {
      s = cppNext(s);
      // Makes each intermediate s observable; otherwise the loop could be folded into s = 1000000.
      benchmark::DoNotOptimize(s);
    }
  }
}
BENCHMARK(BM_CppProcCalls1M)->Unit(benchmark::kMillisecond);

// body must be a complete statement with its semicolon, since it becomes the whole loop body. It
// may use $s, $a, $b and $i, which are local to the proc.
std::string appendLoop(const std::string& body, long n) {
  return "proc kpAppend() { string $s; string $a[]; int $b[]; int $i; for ($i = 0; $i < " +
         std::to_string(n) + "; $i++) " + body + " }\nkpAppend();";
}

void BM_MelStringAppend(benchmark::State& state) {
  runMel(state, appendLoop("$s += \"x\";", state.range(0)));
  // Items are appends over all iterations, which makes the two sizes comparable: from 250000 to
  // 1000000 a linear cost keeps the time per item, a quadratic one makes it about 4 times as long.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MelStringAppend)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_MelStringAppendTopLevel(benchmark::State& state) {
  runMel(state, "string $s; int $i; for ($i = 0; $i < " + std::to_string(state.range(0)) +
                    "; $i++) $s += \"x\";");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MelStringAppendTopLevel)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_CppStringAppend(benchmark::State& state) {
  for (auto _ : state) {
    std::string s;
    for (long i = 0; i < state.range(0); ++i) {
      s += "x";
      benchmark::DoNotOptimize(s.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CppStringAppend)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_MelStringArrayAppend(benchmark::State& state) {
  // size($a) is the index just past the last element, so each assignment grows the array by one,
  // starting at index 0.
  runMel(state, appendLoop("$a[size($a)] = \"x\";", state.range(0)));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MelStringArrayAppend)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_MelIntArrayAppend(benchmark::State& state) {
  runMel(state, appendLoop("$b[size($b)] = $i;", state.range(0)));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MelIntArrayAppend)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_CppIntArrayAppend(benchmark::State& state) {
  for (auto _ : state) {
    // Starts empty with no reserve, so the reallocations of a growing array are part of the time.
    std::vector<int> b;
    for (int i = 0; i < state.range(0); ++i) {
      b.push_back(i);
      benchmark::DoNotOptimize(b.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CppIntArrayAppend)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
