// VTWorkerPool: a small set of threads kept for the life of the pool that share the parts of
// one job. Parts are taken one at a time by whichever thread is free, the caller included, so
// a worker that is slow to wake or busy elsewhere delays a job by at most the part it took;
// a job costs a wake-up, not thread creation. A job may run in steps: every part of a step
// starts after every part of the steps before it returned, without the job going back to the
// caller in between.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

class VTWorkerPool {
 public:
  // `threads` counts the caller: a pool of 1 starts no thread and runs every job inline. Fewer
  // threads start when the system refuses more.
  explicit VTWorkerPool(unsigned threads);
  ~VTWorkerPool();
  VTWorkerPool(const VTWorkerPool&) = delete;
  VTWorkerPool& operator=(const VTWorkerPool&) = delete;

  unsigned size() const { return unsigned(workers_.size()) + 1; }

  // One step of a job: part(i) once for every i below `parts`.
  struct Step {
    unsigned parts;
    std::function<void(unsigned)> part;
  };
  static constexpr std::size_t kMaxSteps = 4;
  static constexpr unsigned kMaxParts = 0xFFFF;  // parts of all steps of one job together

  // Calls part(i) once for every i below `parts`, on any of the pool's threads or the caller's,
  // and returns when all have returned. A part must not throw.
  void run(unsigned parts, const std::function<void(unsigned)>& part);
  // The steps in order (at most kMaxSteps, kMaxParts parts in all), each as run() above.
  void run(std::initializer_list<Step> steps);

  // The thread count for work inside one dab: KELPRA_DAB_THREADS when it holds a number from 1
  // to 64, otherwise the hardware's thread count capped at 8.
  static unsigned dabThreads();

 private:
  static constexpr std::size_t kMaxThreads = 64;
  void work(unsigned self);
  // Takes and runs parts of job `job` until none is left, step by step: first the parts of the
  // step kept for thread `self`, then those still left to others. A job that is over gives
  // none, and its steps are then not touched.
  void takeParts(uint32_t job, unsigned self);
  // Claims the next part of `range`; false when it has none left for `job`.
  static bool claim(std::atomic<uint64_t>& range, uint32_t job, unsigned& part);
  // Returns once `count` parts of the current job have returned: spins a little, then sleeps.
  void waitForDone(unsigned count);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  uint32_t job_ = 0;  // guarded by mutex_
  bool stopping_ = false;
  // The current job, written before it is posted and read only by a thread holding one of its
  // parts (the job cannot end before that part returns).
  const Step* steps_ = nullptr;
  unsigned stepEnd_[kMaxSteps] = {};  // parts of the steps up to and including each
  unsigned parts_ = 0;
  std::atomic<uint32_t> posted_{0};  // job_, for workers spinning before they sleep
  // Each step's parts are shared out in one run per thread, so that the same part of jobs one
  // after another (a lane of the brush) tends to run on the same thread, in its caches. A run
  // holds its job number (high half), its end (next 16 bits) and its next part (low 16 bits):
  // a thread still holding an older job's number takes nothing from a newer one.
  struct alignas(64) Range {
    std::atomic<uint64_t> next{0};
  };
  Range ranges_[kMaxSteps][kMaxThreads];
  std::atomic<unsigned> done_{0};      // parts of the current job that have returned
  std::atomic<unsigned> sleepers_{0};  // threads asleep in waitForDone
};
