// Flag names as the argument classes take them: "-w" and "w" name the same flag.
#pragma once

#include <string>

namespace host::detail {

// The name without its leading '-'; empty for null.
inline std::string stripDash(const char* name) {
  if (!name) return {};
  return name[0] == '-' ? std::string(name + 1) : std::string(name);
}

}  // namespace host::detail
