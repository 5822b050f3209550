// VTWorkerPool: a small set of threads kept for the life of the pool that share the parts of
// one job. Parts are taken one at a time by whichever thread is free, the caller included, so
// a worker that is slow to wake or busy elsewhere delays a job by at most the part it took;
// a job costs a wake-up, not thread creation.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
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

  // Calls part(i) once for every i below `parts`, on any of the pool's threads or the caller's,
  // and returns when all have returned. A part must not throw.
  void run(unsigned parts, const std::function<void(unsigned)>& part);

  // The thread count for work inside one dab: KELPRA_DAB_THREADS when it holds a number from 1
  // to 64, otherwise the hardware's thread count capped at 8.
  static unsigned dabThreads();

 private:
  void work();
  // Takes and runs parts of job `job` until none is left; a job that is over gives none, and
  // its `part` is then not touched.
  void takeParts(uint32_t job, const std::function<void(unsigned)>* part, unsigned parts);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  // The current job, guarded by mutex_.
  const std::function<void(unsigned)>* part_ = nullptr;
  unsigned parts_ = 0;
  uint32_t job_ = 0;
  bool stopping_ = false;
  std::atomic<uint32_t> posted_{0};  // job_, for workers spinning before they sleep
  // The job number (high half) and the next part to take (low half): a thread still holding
  // an older job's number takes nothing from a newer one.
  std::atomic<uint64_t> next_{0};
  std::atomic<unsigned> done_{0};  // parts of the current job that have returned
};
