// Independent jobs run side by side on worker threads, the calling thread among them, with
// progress reported (and a cancel request honoured) on the calling thread, as ProgressTask asks.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/Progress.h"

namespace host {

// The threads jobs are spread over: one per core, at most 8.
inline unsigned jobThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

// Runs job(i) for every i below count, on up to jobThreads() threads. With a progress task, the
// calling thread takes one job at a time and, after each, reports every job finished since (one
// report each, giving the units(i) of all jobs finished so far); once a report asks to stop,
// jobs not yet begun are skipped and runJobs returns false. An exception from a job stops the
// others the same way and is rethrown here once all have ended.
template <class Job, class Units>
bool runJobs(std::size_t count, const Job& job, ProgressTask* progress, const Units& units) {
  std::atomic<std::size_t> next{0};
  std::mutex lock;  // guards failure and finished
  std::exception_ptr failure;
  std::vector<std::uint64_t> finished;  // units done, after each finished job
  std::uint64_t done = 0;
  auto work = [&](bool oneJob) {
    try {
      for (std::size_t i = next++; i < count; i = next++) {
        job(i);
        const std::uint64_t u = progress ? std::uint64_t(units(i)) : 0;
        {
          const std::lock_guard<std::mutex> guard(lock);
          done += u;
          finished.push_back(done);
        }
        if (oneJob) return;
      }
    } catch (...) {
      const std::lock_guard<std::mutex> guard(lock);
      if (!failure) failure = std::current_exception();
      next = count;
    }
  };
  std::size_t reported = 0;
  bool cancelled = false;
  auto report = [&] {
    for (;;) {
      std::uint64_t units;
      {
        const std::lock_guard<std::mutex> guard(lock);
        if (reported == finished.size()) return;
        units = finished[reported++];
      }
      if (!cancelled && !progress->report(units)) {
        cancelled = true;
        next = count;
      }
    }
  };
  const unsigned threads = unsigned(std::min<std::size_t>(count, jobThreads()));
  std::vector<std::thread> helpers;
  try {
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work, false);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones running (this one at least) do the rest.
  }
  if (!progress) {
    work(false);
  } else {
    while (next < count) {
      work(true);
      report();
    }
  }
  for (std::thread& t : helpers) t.join();
  if (failure) std::rethrow_exception(failure);
  if (progress) report();
  return !cancelled;
}

}  // namespace host
