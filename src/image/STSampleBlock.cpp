// Large sample blocks in mappings of their own, backed by huge pages where the system allows.
#include "image/STSampleBlock.h"

#include <sys/mman.h>

#include <cstdint>

// Under AddressSanitizer the mapping's bytes outside the block are poisoned, so reads and writes
// past the block are still caught although the memory is not the sanitizer's own.
#if defined(__SANITIZE_ADDRESS__)
#define ST_SAMPLE_BLOCK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ST_SAMPLE_BLOCK_ASAN 1
#endif
#endif
#ifdef ST_SAMPLE_BLOCK_ASAN
#include <sanitizer/asan_interface.h>
#define ST_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ST_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ST_POISON(p, n) ((void)(p), (void)(n))
#define ST_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
// The huge page size of x86-64 and arm64 Linux; mappings are aligned to it so they can use them.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
}  // namespace

STSampleBlock::~STSampleBlock() { release(); }

bool STSampleBlock::allocate(std::size_t bytes) {
  release();
  if (bytes == 0 || bytes > SIZE_MAX - 2 * kHugePage) return false;
  const std::size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage + kHugePage;
  void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return false;
  mapping_ = mapping;
  mappingSize_ = length;
  const auto base = reinterpret_cast<std::uintptr_t>(mapping);
  data_ = reinterpret_cast<unsigned char*>((base + kHugePage - 1) / kHugePage * kHugePage);
  size_ = bytes;
  // Only advice: without transparent huge pages the block is ordinary memory.
  madvise(data_, length - (reinterpret_cast<std::uintptr_t>(data_) - base), MADV_HUGEPAGE);
  ST_POISON(mapping, std::size_t(data_ - static_cast<unsigned char*>(mapping)));
  ST_POISON(data_ + size_,
            std::size_t(static_cast<unsigned char*>(mapping) + length - (data_ + size_)));
  return true;
}

void STSampleBlock::release() {
  if (mapping_) {
    ST_UNPOISON(mapping_, mappingSize_);
    munmap(mapping_, mappingSize_);
  }
  mapping_ = nullptr;
  mappingSize_ = 0;
  data_ = nullptr;
  size_ = 0;
}
