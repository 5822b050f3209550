// Deciding when the interactive prompt has read a complete piece of MEL to run.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelpra {

// Follows a text as it grows (the prompt's pending input) and tells whether it ends a statement:
// every bracket, string and block comment that was opened is closed again, and the last thing
// that is not blank or a comment is ';' or '}'. Each call scans only what was appended since the
// last one, so reading a long statement line by line stays linear.
class StatementScanner {
 public:
  // text must be the text of the last call with more appended (or the same).
  bool complete(std::string_view text);
  // Starts over, for a new, empty text.
  void reset() { *this = StatementScanner(); }

 private:
  enum class In { Code, String, LineComment, BlockComment };
  std::size_t pos_ = 0;  // first character not scanned yet
  In in_ = In::Code;
  char quote_ = 0;  // the quote that closes the open string
  int depth_ = 0;
  char last_ = 0;  // the last character of code that is not blank
};

// The same for a whole text at once.
bool endsCompleteStatement(std::string_view text);

}  // namespace kelpra
