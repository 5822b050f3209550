// MEL string literal quoting.
#include "util/VTMelString.h"

#include <string>

// Works in one pass over the input, so an added backslash is never escaped again: a single
// backslash becomes two, and empty text becomes two quotes.
MString VTMelQuote(const MString& text) {
  const std::string& in = text.asStdString();
  std::string out;
  out.reserve(in.size() + 2);
  out += '"';
  for (char c : in) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c; break;
    }
  }
  out += '"';
  return MString(std::move(out));
}
