// Fuzzes the MEL lexer and parser with arbitrary bytes, then runs what parses through an
// interpreter that has only the language's built-in functions and refuses script files, under
// tight limits, so neither deep nesting nor runaway loops nor huge strings can take the process
// down, and no text reaches the file system.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/Messages.h"
#include "mel/Interpreter.h"
#include "mel/Parser.h"
#include "mel/State.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool silenced = [] {
    host::setMessageHandler([](host::MessageKind, std::string_view) {});
    return true;
  }();
  (void)silenced;
  if (size > 1 << 16) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  host::mel::ParseResult parsed = host::mel::parse(text, "fuzz.mel");
  if (!parsed.ok()) return 0;

  host::mel::Interpreter interp;
  interp.setFileAccess(false);  // `source` fails without opening anything
  interp.setStepBudget(20000);
  interp.setMaxCallDepth(64);
  interp.state().limits.maxStringSize = 1 << 14;
  interp.state().limits.maxArraySize = 1 << 10;
  interp.execute(text);
  return 0;
}
