// Name patterns: '*' stands for any run of characters and '?' for any one, as in `ls` and `select`.
#pragma once

#include <string_view>

namespace host {

// Whether `text` matches `pattern` as a whole.
bool globMatch(std::string_view pattern, std::string_view text);

// Whether `text` holds a pattern character at all.
inline bool isPattern(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace host
