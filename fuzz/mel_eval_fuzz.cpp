// Fuzzes the MEL evaluator with the application's commands (scene, attributes, meshes,
// selection, undo, option variables) on arbitrary text, in a sandbox without file, plug-in or
// process access and with bounded steps, nesting and value memory per input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 14) return 0;
  auto app = fuzz::sandboxApplication();
  app->execute(std::string_view(reinterpret_cast<const char*>(data), size));
  // Undo and redo of whatever the text did must hold up too.
  app->execute("undo; undo; redo;");
  return 0;
}
