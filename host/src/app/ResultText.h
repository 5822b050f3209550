// The text of a command's value as the "// Result: " line shows it.
#pragma once

#include <string>

#include "mel/Value.h"

namespace host {

// An array's elements joined by single spaces, any other value as its string.
inline std::string resultText(const mel::Value& value) {
  if (!value.isArray()) return value.asString();
  std::string text;
  for (size_t i = 0; i < value.arraySize(); ++i) {
    if (i) text += ' ';
    text += value.element(i).asString();
  }
  return text;
}

}  // namespace host
