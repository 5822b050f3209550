// The worker pool: workers spin for a while after a job (the next one of a stroke comes soon),
// then sleep on the condition variable.
#include "util/VTWorkerPool.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>

namespace {

// How long a worker waits for the next job before it sleeps, and a thread waits for the parts
// of others within a job: a dab of a stroke follows the last within this often enough, a part
// lasts about as long, and a sleeping thread takes tens of microseconds to wake.
constexpr auto kIdleSpin = std::chrono::microseconds(200);
constexpr auto kWaitSpin = std::chrono::microseconds(200);

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Spins until done() or `time` has passed; true when done() came true.
template <class Done>
bool spinFor(std::chrono::microseconds time, Done&& done) {
  const auto until = std::chrono::steady_clock::now() + time;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (done()) return true;
      relax();
    }
    if (std::chrono::steady_clock::now() >= until) return false;
  }
}

constexpr uint64_t pack(uint32_t job, unsigned end, unsigned next) {
  return (uint64_t(job) << 32) | (uint64_t(end) << 16) | uint64_t(next);
}

}  // namespace

VTWorkerPool::VTWorkerPool(unsigned threads) {
  const unsigned n = std::clamp(threads, 1u, unsigned(kMaxThreads));
  workers_.reserve(n - 1);
  // A thread the system refuses leaves the pool smaller; the caller still runs every part.
  try {
    for (unsigned i = 1; i < n; ++i) workers_.emplace_back([this, i] { work(i); });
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

bool VTWorkerPool::claim(std::atomic<uint64_t>& range, uint32_t job, unsigned& part) {
  uint64_t next = range.load(std::memory_order_acquire);
  for (;;) {
    const unsigned end = unsigned(next >> 16) & 0xFFFF, at = unsigned(next) & 0xFFFF;
    if (uint32_t(next >> 32) != job || at >= end) return false;
    if (range.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel)) {
      part = at;
      return true;
    }
  }
}

void VTWorkerPool::takeParts(uint32_t job, unsigned self) {
  const unsigned threads = size();
  for (std::size_t step = 0; step < kMaxSteps; ++step) {
    for (unsigned k = 0; k < threads; ++k) {
      std::atomic<uint64_t>& range = ranges_[step][(self + k) % threads].next;
      unsigned part;
      while (claim(range, job, part)) {
        // The part is ours, so the job lasts until it returns: its steps stay as posted.
        const unsigned stepStart = step == 0 ? 0 : stepEnd_[step - 1];
        // Every part of the earlier steps is taken and running, so this wait ends.
        waitForDone(stepStart);
        steps_[step].part(part - stepStart);
        done_.fetch_add(1, std::memory_order_seq_cst);
        if (sleepers_.load(std::memory_order_seq_cst) != 0) done_.notify_all();
      }
    }
  }
}

void VTWorkerPool::run(unsigned parts, const std::function<void(unsigned)>& part) {
  if (parts == 0) return;
  if (workers_.empty() || parts == 1) {
    for (unsigned i = 0; i < parts; ++i) part(i);
    return;
  }
  run({Step{parts, part}});
}

void VTWorkerPool::run(std::initializer_list<Step> steps) {
  unsigned parts = 0;
  for (const Step& s : steps) parts += s.parts;
  if (parts == 0) return;
  if (workers_.empty() || steps.size() > kMaxSteps || parts > kMaxParts) {
    for (const Step& s : steps)
      for (unsigned i = 0; i < s.parts; ++i) s.part(i);
    return;
  }
  const unsigned threads = size();
  uint32_t job;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job = ++job_;
    steps_ = steps.begin();
    parts_ = parts;
    done_.store(0, std::memory_order_relaxed);
    unsigned start = 0;
    for (std::size_t k = 0; k < kMaxSteps; ++k) {
      const unsigned count = k < steps.size() ? steps.begin()[k].parts : 0;
      for (unsigned t = 0; t < threads; ++t)
        ranges_[k][t].next.store(
            pack(job, start + count * (t + 1) / threads, start + count * t / threads),
            std::memory_order_relaxed);
      stepEnd_[k] = start += count;
    }
    posted_.store(job, std::memory_order_release);
  }
  wake_.notify_all();
  takeParts(job, 0);
  waitForDone(parts);
}

void VTWorkerPool::waitForDone(unsigned count) {
  const auto reached = [&] { return done_.load(std::memory_order_acquire) >= count; };
  if (reached() || spinFor(kWaitSpin, reached)) return;
  // A part's end notifies when it sees a sleeper; counting in before the last look means no
  // end is missed (both sides are sequentially consistent).
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  for (unsigned seen = done_.load(std::memory_order_seq_cst); seen < count;
       seen = done_.load(std::memory_order_seq_cst))
    done_.wait(seen, std::memory_order_seq_cst);
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
}

void VTWorkerPool::work(unsigned self) {
  uint32_t seen = 0;
  for (;;) {
    spinFor(kIdleSpin, [&] { return posted_.load(std::memory_order_acquire) != seen; });
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return job_ != seen; });
      if (stopping_) return;
      seen = job_;
    }
    takeParts(seen, self);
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
