// Fuzzes the option-variable file's parser: whatever it accepts must write out as a text that
// reads back to the same store (the written form is a fixed point), whatever names and strings
// it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "app/OptionVars.h"

namespace {

std::string written(const std::map<std::string, host::OptionValue>& values) {
  host::OptionVars store;
  for (const auto& [name, value] : values) store.set(name, value);
  return store.serialize();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, host::OptionValue> first;
  if (!host::OptionVars::parse(text, first)) return 0;
  const std::string once = written(first);
  std::map<std::string, host::OptionValue> again;
  if (!host::OptionVars::parse(once, again)) std::abort();  // its own output is refused
  if (again.size() != first.size() || written(again) != once) std::abort();
  return 0;
}
