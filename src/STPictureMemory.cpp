// STPictureMemory: grows the heap once for a picture and asks for huge pages on that room.
#include "STPictureMemory.h"

#include <maya/MColor.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define ST_PICTURE_MEMORY 1
#endif

namespace {

#ifdef ST_PICTURE_MEMORY
// Pictures below this size fault in quickly enough on small pages.
constexpr uint64_t kMinBytes = uint64_t(64) << 20;
// The heap grows at once by at most this much; rows beyond it grow it as usual.
constexpr uint64_t kMaxPad = uint64_t(1) << 30;
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
// The allocator's defaults, put back afterwards. Changing either setting also stops the
// allocator from adjusting its mapping threshold by itself from then on.
constexpr int kDefaultTopPad = 128 * 1024;
constexpr int kDefaultMmapThreshold = 128 * 1024;
// The largest block size the allocator takes from the heap instead of its own mapping.
constexpr int kLargestHeapBlock = 32 * 1024 * 1024;

// True when the system backs memory with huge pages only where a program asks for them.
bool hugePagesOnRequest()
{
    static const bool onRequest = [] {
        std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
        if (!f)
            return false;
        char text[128] = {};
        const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
        std::fclose(f);
        text[n] = '\0';
        return std::strstr(text, "[madvise]") != nullptr;
    }();
    return onRequest;
}
#endif

} // namespace

uint64_t STPictureMemory::rowBytes(uint32_t width, uint32_t height)
{
    // Each row is one block of colours and one of heights, each with a 16-byte block header.
    return uint64_t(height) * (uint64_t(width) * (sizeof(MColor) + sizeof(double)) + 32);
}

void STPictureMemory::adviseHugePages(void* buffer, uint64_t bytes)
{
#ifdef ST_PICTURE_MEMORY
    if (!buffer || bytes < 4 * kHugePage || !hugePagesOnRequest())
        return;
    const uintptr_t start = reinterpret_cast<uintptr_t>(buffer);
    const uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t to = (start + bytes) & ~(kHugePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)buffer;
    (void)bytes;
#endif
}

STPictureMemory::STPictureMemory(uint64_t bytes)
{
#ifdef ST_PICTURE_MEMORY
    if (bytes < kMinBytes || !hugePagesOnRequest())
        return;
    // A block a little larger than the free room at the heap's top makes the heap grow, and the
    // top pad makes it grow by the whole picture. The block is freed at once; the pad keeps the
    // room from being given back until the rows have taken it.
    const struct mallinfo2 info = mallinfo2();
    const std::size_t probeSize = info.keepcost + 4096;
    if (probeSize >= std::size_t(kLargestHeapBlock))
        return;
    bytes = std::min(bytes, kMaxPad) + 2 * kHugePage;
    // The mapping threshold is left as it is unless the probe could reach its smallest value.
    raisedThreshold_ = probeSize >= std::size_t(kDefaultMmapThreshold);
    if (raisedThreshold_ && mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) != 1) {
        raisedThreshold_ = false;
        return;
    }
    tuned_ = true;
    if (mallopt(M_TOP_PAD, int(bytes)) != 1)
        return;
    char* const before = static_cast<char*>(sbrk(0));
    void* probe = std::malloc(probeSize);
    char* const after = static_cast<char*>(sbrk(0));
    if (probe && after > before && uint64_t(after - before) >= bytes / 2) {
        const uintptr_t from = (reinterpret_cast<uintptr_t>(probe) + probeSize + kHugePage - 1) & ~(kHugePage - 1);
        const uintptr_t to = reinterpret_cast<uintptr_t>(after) & ~(kHugePage - 1);
        if (to > from)
            madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
    std::free(probe);
#else
    (void)bytes;
#endif
}

STPictureMemory::~STPictureMemory()
{
#ifdef ST_PICTURE_MEMORY
    if (tuned_)
        mallopt(M_TOP_PAD, kDefaultTopPad);
    if (raisedThreshold_)
        mallopt(M_MMAP_THRESHOLD, kDefaultMmapThreshold);
#endif
}
