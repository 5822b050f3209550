// The worker pool: workers spin a little after a job (the next one of a stroke comes soon),
// then sleep on the condition variable.
#include "util/VTWorkerPool.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace {

// Spins that a worker waits for the next job, or the caller for the last parts, before sleeping.
constexpr int kSpins = 2000;

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

VTWorkerPool::VTWorkerPool(unsigned threads) {
  const unsigned n = std::max(threads, 1u);
  workers_.reserve(n - 1);
  // A thread the system refuses leaves the pool smaller; the caller still runs every part.
  try {
    for (unsigned i = 1; i < n; ++i) workers_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {}
}

VTWorkerPool::~VTWorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    posted_.store(++job_, std::memory_order_release);
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void VTWorkerPool::takeParts(uint32_t job, const std::function<void(unsigned)>* part,
                             unsigned parts) {
  uint64_t next = next_.load(std::memory_order_acquire);
  for (;;) {
    if (uint32_t(next >> 32) != job || uint32_t(next) >= parts) return;
    if (!next_.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel)) continue;
    (*part)(unsigned(uint32_t(next)));
    if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) {
      // Taking the lock orders this against the caller's check before it sleeps.
      std::lock_guard<std::mutex> lock(mutex_);
      finished_.notify_one();
    }
    next = next_.load(std::memory_order_acquire);
  }
}

void VTWorkerPool::run(unsigned parts, const std::function<void(unsigned)>& part) {
  if (parts == 0) return;
  if (workers_.empty() || parts == 1) {
    for (unsigned i = 0; i < parts; ++i) part(i);
    return;
  }
  uint32_t job;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job = ++job_;
    part_ = &part;
    parts_ = parts;
    done_.store(0, std::memory_order_relaxed);
    next_.store(uint64_t(job) << 32, std::memory_order_release);
    posted_.store(job, std::memory_order_release);
  }
  wake_.notify_all();
  takeParts(job, &part, parts);
  for (int i = 0; i < kSpins; ++i) {
    if (done_.load(std::memory_order_acquire) == parts) return;
    relax();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [&] { return done_.load(std::memory_order_acquire) == parts; });
}

void VTWorkerPool::work() {
  uint32_t seen = 0;
  for (;;) {
    for (int i = 0; i < kSpins && posted_.load(std::memory_order_acquire) == seen; ++i) relax();
    const std::function<void(unsigned)>* part;
    unsigned parts;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return job_ != seen; });
      if (stopping_) return;
      seen = job_;
      part = part_;
      parts = parts_;
    }
    takeParts(seen, part, parts);
  }
}

unsigned VTWorkerPool::dabThreads() {
  if (const char* text = std::getenv("KELPRA_DAB_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && n >= 1 && n <= 64) return unsigned(n);
  }
  return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}
