// The worker pool: every part of a job runs once, the caller taking its share, and the job is
// over when run() returns, job after job.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "util/VTWorkerPool.h"

namespace {

TEST(WorkerPool, RunsEveryPartOnceBeforeReturning) {
  struct Case {
    unsigned threads, parts, ran;
  };
  // More parts than threads, fewer, none; a pool of one runs them inline.
  for (const Case c : {Case{1, 1, 1}, Case{1, 3, 3}, Case{4, 4, 4}, Case{4, 2, 2}, Case{3, 9, 9},
                       Case{5, 16, 16}, Case{5, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.parts) + " parts");
    VTWorkerPool pool(c.threads);
    EXPECT_EQ(pool.size(), c.threads);
    for (int job = 0; job < 2000; ++job) {
      std::vector<int> count(16, 0);
      pool.run(c.parts, [&](unsigned i) { ++count[i]; });
      for (unsigned i = 0; i < 16; ++i) ASSERT_EQ(count[i], i < c.ran ? 1 : 0) << "job " << job;
    }
  }
}

TEST(WorkerPool, PartsRunSideBySideOnEveryThread) {
  VTWorkerPool pool(4);
  for (int job = 0; job < 20; ++job) {
    std::vector<std::thread::id> ids(4);
    std::atomic<int> waiting{4};
    pool.run(4, [&](unsigned i) {
      ids[i] = std::this_thread::get_id();
      // Every part waits for the others: parts run one after another would never finish.
      waiting.fetch_sub(1);
      while (waiting.load() != 0) std::this_thread::yield();
    });
    EXPECT_EQ(std::set<std::thread::id>(ids.begin(), ids.end()).size(), 4u);
    EXPECT_NE(std::find(ids.begin(), ids.end(), std::this_thread::get_id()), ids.end());
  }
}

// Steps of one job: each part runs once, and none starts before every part of the steps before
// it has returned, whether the steps have more parts than threads, fewer, or none.
TEST(WorkerPool, StepsRunInOrderWithinOneJob) {
  struct Case {
    unsigned threads, a, b, c;
  };
  for (const Case k :
       {Case{1, 3, 2, 1}, Case{4, 9, 6, 3}, Case{5, 2, 0, 7}, Case{8, 1, 1, 1}, Case{3, 0, 5, 2}}) {
    SCOPED_TRACE(std::to_string(k.threads) + " threads, steps of " + std::to_string(k.a) + ", " +
                 std::to_string(k.b) + ", " + std::to_string(k.c));
    VTWorkerPool pool(k.threads);
    for (int job = 0; job < 500; ++job) {
      std::atomic<int> clock{0};
      // Per step and part: the clock when it started and when it returned.
      std::vector<std::vector<int>> start(3, std::vector<int>(9, -1)), end = start;
      const auto step = [&](unsigned s) {
        return [&, s](unsigned i) {
          ASSERT_EQ(start[s][i], -1);
          start[s][i] = clock.fetch_add(1);
          end[s][i] = clock.fetch_add(1);
        };
      };
      pool.run({{k.a, step(0)}, {k.b, step(1)}, {k.c, step(2)}});
      const unsigned parts[3] = {k.a, k.b, k.c};
      int lastEnd = -1;
      for (unsigned s = 0; s < 3; ++s) {
        int stepEnd = lastEnd;
        for (unsigned i = 0; i < 9; ++i) {
          ASSERT_EQ(start[s][i] >= 0, i < parts[s]) << "step " << s << " part " << i;
          if (i >= parts[s]) continue;
          ASSERT_GT(start[s][i], lastEnd) << "job " << job << " step " << s << " part " << i;
          stepEnd = std::max(stepEnd, end[s][i]);
        }
        lastEnd = stepEnd;
      }
    }
  }
}

TEST(WorkerPool, ThreadCountForDabsFollowsTheEnvironment) {
  struct Case {
    const char* value;
    unsigned expected;  // 0: the hardware's count capped at 8
  };
  const unsigned hardware = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  for (const Case c : {Case{"1", 1}, Case{"3", 3}, Case{"64", 64}, Case{"0", 0}, Case{"65", 0},
                       Case{"two", 0}, Case{"4x", 0}, Case{"", 0}}) {
    SCOPED_TRACE(c.value);
    ::setenv("KELPRA_DAB_THREADS", c.value, 1);
    EXPECT_EQ(VTWorkerPool::dabThreads(), c.expected ? c.expected : hardware);
  }
  ::unsetenv("KELPRA_DAB_THREADS");
  EXPECT_EQ(VTWorkerPool::dabThreads(), hardware);
}

}  // namespace
