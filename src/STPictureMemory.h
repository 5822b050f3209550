// STPictureMemory: heap room for the rows of a large picture on transparent huge pages.
//
// A picture's rows are many small blocks from the heap's top. Filled on 4 KB pages, a
// 4096 x 4096 picture costs about a hundred thousand page faults, which take longer than reading
// the file. While an STPictureMemory lives, the heap grows at once by the whole picture and that
// room is marked for huge pages, so it faults in 2 MB at a time. Where the system gives huge pages
// only on request (the "madvise" setting) this is done; otherwise, and for small pictures or other
// allocators, nothing changes. The heap's growth settings are restored when it goes.
#pragma once

#include <cstdint>

class STPictureMemory {
public:
    explicit STPictureMemory(uint64_t bytes);
    ~STPictureMemory();
    STPictureMemory(const STPictureMemory&) = delete;
    STPictureMemory& operator=(const STPictureMemory&) = delete;

    // Marks the whole 2 MB pages inside a large, not yet touched buffer for huge pages.
    static void adviseHugePages(void* buffer, uint64_t bytes);

    // The heap bytes that rows of colours and heights of this size take, block overheads included.
    static uint64_t rowBytes(uint32_t width, uint32_t height);

private:
    bool tuned_ = false;
    bool raisedThreshold_ = false;
};
