// Flag names as the argument classes take them: "-w" and "w" name the same flag.
#pragma once

#include <string>

#include "mel/FlagWords.h"

namespace host::detail {

// The name without its leading '-'; empty for null.
inline std::string stripDash(const char* name) {
  if (!name) return {};
  return std::string(mel::flagwords::nameOf(name));
}

}  // namespace host::detail
