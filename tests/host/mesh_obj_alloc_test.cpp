// The OBJ reader's memory stays in proportion to its input, whatever records the file holds.
// This program counts every allocation, so it stands alone.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "mesh/ObjFile.h"

namespace {

std::atomic<std::size_t> liveBytes{0}, peakBytes{0};

void* counted(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  const std::size_t now = liveBytes += malloc_usable_size(p);
  std::size_t peak = peakBytes;
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {}
  return p;
}

void uncounted(void* p) noexcept {
  if (!p) return;
  liveBytes -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }

TEST(ObjFileMemory, TagRecordsDoNotBlowUpTheReader) {
  // Records the mesh does not use, tags among them: each tag line once cost some 300 KB.
  std::string text =
      "mtllib looks.mtl\no thing\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
      "usemtl red\ns 1\nf 1 2 3\nl 1 2\np 3\ng other\nf 2 4 3\n";
  for (int i = 0; i < 200; ++i) text += "t crease 9999/9999/9999\n";
  const std::size_t before = liveBytes;
  peakBytes = before;
  const host::ObjReadResult read = host::parseObj(text, "tags.obj");
  const std::size_t used = peakBytes - before;
  ASSERT_TRUE(read.mesh) << read.error;
  EXPECT_EQ(read.mesh->numVertices(), 4);
  ASSERT_EQ(read.mesh->numFaces(), 2);
  EXPECT_EQ(read.mesh->faceVertices(1)[1], 3);
  EXPECT_LT(used, 64 * text.size() + (1u << 20))
      << "bytes allocated for a " << text.size() << "-byte file";
}
