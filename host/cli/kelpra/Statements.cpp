// Statement completeness for the prompt: a small scan over strings, comments and brackets.
#include "Statements.h"

namespace kelpra {

bool endsCompleteStatement(std::string_view text) {
  int depth = 0;
  char last = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"' || c == '`') {
      // A string (or back-quoted command) runs to its closing quote; backslash escapes.
      const char quote = c;
      ++i;
      while (i < text.size() && text[i] != quote) {
        if (text[i] == '\\') ++i;
        ++i;
      }
      if (i >= text.size()) return false;
      last = quote;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return false;
      i = end + 1;
      continue;
    }
    if (c == '{' || c == '(' || c == '[')
      ++depth;
    else if (c == '}' || c == ')' || c == ']')
      --depth;
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') last = c;
  }
  return depth <= 0 && (last == ';' || last == '}');
}

}  // namespace kelpra
