// Fuzzes the stencil's picture lookup with any UV (NaN, infinities, far outside 0..1) over
// pictures of any small size, also with fewer rows or columns than the size fields say: every
// lookup must stay inside the picture and give one of its finite heights, or 0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <maya/MDoubleArray.h>

#include "image/STStencil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Bytes: width, height, rows held, then lookups of two doubles, then row-major heights.
  if (size < 4) return 0;
  const uint32_t width = data[0] % 17, height = data[1] % 17, held = data[2] % 18;
  const unsigned lookups = data[3] % 8;
  data += 4;
  size -= 4;
  if (size < lookups * 16) return 0;
  const std::uint8_t* uv = data;
  data += lookups * 16;
  size -= lookups * 16;

  STStencil stencil;
  stencil.setupAndValid = true;
  stencil.image.width = width;
  stencil.image.height = height;
  for (uint32_t r = 0; r < held; ++r) {
    MDoubleArray row;
    const uint32_t columns = (r % 3 == 2) ? width / 2 : width;  // some rows short
    for (uint32_t c = 0; c < columns; ++c) {
      double h = 0.0;
      if (size >= 8) {
        std::memcpy(&h, data, 8);
        data += 8;
        size -= 8;
      }
      row.append(h);
    }
    stencil.image.heights.push_back(row);
  }

  for (unsigned i = 0; i < lookups; ++i) {
    double u, v;
    std::memcpy(&u, uv + 16 * i, 8);
    std::memcpy(&v, uv + 16 * i + 8, 8);
    const double value = stencil.getValue(u, v);
    if (!std::isfinite(value)) std::abort();
    if (value == 0.0) continue;
    bool found = false;
    for (const MDoubleArray& row : stencil.image.heights)
      for (unsigned c = 0; c < row.length() && !found; ++c) found = row[c] == value;
    if (!found) std::abort();
  }
  return 0;
}
