// Statement completeness for the prompt: a small scan over strings, comments and brackets.
#include "Statements.h"

namespace kelpra {

bool StatementScanner::complete(std::string_view text) {
  const std::size_t size = text.size();
  // A character whose meaning depends on the next one waits until that one has arrived.
  bool waiting = false;
  while (pos_ < size && !waiting) {
    const char c = text[pos_];
    switch (in_) {
      case In::String:
        // A string (or back-quoted command) runs to its closing quote; backslash escapes.
        if (c == '\\') {
          if (pos_ + 1 >= size)
            waiting = true;
          else
            pos_ += 2;
          continue;
        }
        if (c == quote_) {
          in_ = In::Code;
          last_ = quote_;
        }
        ++pos_;
        continue;
      case In::LineComment:
        if (c == '\n') in_ = In::Code;
        ++pos_;
        continue;
      case In::BlockComment:
        if (c == '*' && pos_ + 1 >= size) {
          waiting = true;
        } else if (c == '*' && text[pos_ + 1] == '/') {
          in_ = In::Code;
          pos_ += 2;
        } else {
          ++pos_;
        }
        continue;
      case In::Code: break;
    }
    if (c == '"' || c == '`') {
      in_ = In::String;
      quote_ = c;
      ++pos_;
      continue;
    }
    if (c == '/') {
      if (pos_ + 1 >= size) {
        waiting = true;
        continue;
      }
      if (text[pos_ + 1] == '/' || text[pos_ + 1] == '*') {
        in_ = text[pos_ + 1] == '/' ? In::LineComment : In::BlockComment;
        pos_ += 2;
        continue;
      }
    }
    if (c == '{' || c == '(' || c == '[')
      ++depth_;
    else if (c == '}' || c == ')' || c == ']')
      --depth_;
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') last_ = c;
    ++pos_;
  }
  if (waiting || in_ == In::String || in_ == In::BlockComment) return false;
  return depth_ <= 0 && (last_ == ';' || last_ == '}');
}

bool endsCompleteStatement(std::string_view text) { return StatementScanner().complete(text); }

}  // namespace kelpra
