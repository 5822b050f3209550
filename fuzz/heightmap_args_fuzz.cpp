// Fuzzes the STHeightMap command's argument parser with any list of typed arguments (strings,
// flags in any case, ints, doubles, booleans, mesh names that do or do not exist): it must read
// or refuse each list without crashing, and leave a mode among the four.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <maya/MArgList.h>

#include "FuzzSandbox.h"
#include "image/STHeightMapArgs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<host::Application> app = [] {
    auto a = fuzz::sandboxApplication();
    a->execute("polyPlane -n plane; polyCube -n box;");
    return a;
  }();
  // Each argument: a tag byte (kind), then its bytes: a string up to the next NUL, four bytes
  // of int, eight of double, or one of bool.
  MArgList args;
  std::size_t i = 0;
  while (i < size && args.length() < 64) {
    const std::uint8_t tag = data[i++] % 4;
    if (tag == 0) {
      const std::size_t start = i;
      while (i < size && data[i] != 0) ++i;
      args.addArg(MString(reinterpret_cast<const char*>(data) + start, int(i - start)));
      ++i;
    } else if (tag == 1 && i + 4 <= size) {
      int v;
      std::memcpy(&v, data + i, 4);
      i += 4;
      args.addArg(v);
    } else if (tag == 2 && i + 8 <= size) {
      double v;
      std::memcpy(&v, data + i, 8);
      i += 8;
      args.addArg(v);
    } else if (tag == 3 && i < size) {
      args.addArg(bool(data[i++] & 1));
    } else {
      break;
    }
  }
  STHeightMapArgs parsed;
  parsed.parse(args);
  if (int(parsed.mode) < 0 || int(parsed.mode) > 3) std::abort();
  return 0;
}
