// The scene statement reader: a small scanner for MEL command statements with literal arguments.
#include "scene/SceneStatements.h"

#include <cctype>

namespace host {

namespace {

// Reads command statements in one forward pass over the text, without evaluating anything.
// statements() skips blanks and comments, then calls statement(), which takes a command word and
// hands each argument to argument() until a semicolon. All of them share the position and line
// counter, which advance() moves together. The first error is stored by fail(), whose false return
// travels up and ends the reading, so a scanner serves for one run.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  // file -> { statement }
  std::optional<std::vector<SceneStatement>> statements(std::string* error) {
    // One bad statement discards the whole result: the caller gets either every statement or
    // nullopt with a message.
    std::vector<SceneStatement> out;
    for (skipBlanks(); !atEnd(); skipBlanks()) {
      SceneStatement s;
      if (!statement(s)) {
        if (error) *error = "line " + std::to_string(errorLine_) + ": " + error_;
        return std::nullopt;
      }
      out.push_back(std::move(s));
    }
    return out;
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  // Returns a null character past the end, so looking ahead needs no bounds check. advance() has
  // none, and its callers test atEnd() first.
  char peek(std::size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }
  void advance() {
    if (text_[pos_] == '\n') ++line_;
    ++pos_;
  }
  // A line of 0 means the current one. Callers pass a line when the cause lies earlier, such as
  // where an unclosed string began.
  bool fail(std::string text, int line = 0) {
    error_ = std::move(text);
    errorLine_ = line ? line : line_;
    return false;
  }

  // Blanks, line breaks and // comments.
  void skipBlanks() {
    while (!atEnd()) {
      if (std::isspace(static_cast<unsigned char>(peek()))) {
        advance();
      } else if (peek() == '/' && peek(1) == '/') {
        while (!atEnd() && peek() != '\n') advance();
      } else {
        return;
      }
    }
  }

  static bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '|' || c == '.' ||
           c == ':' || c == '[' || c == ']' || c == '-' || c == '+';
  }

  // statement -> WORD { arg } ';'
  bool statement(SceneStatement& s) {
    s.line = line_;
    if (!std::isalpha(static_cast<unsigned char>(peek())) && peek() != '_')
      return fail(std::string("a scene file holds only commands; '") + peek() +
                  "' cannot start one");
    while (!atEnd() && (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '_')) {
      s.command += peek();
      advance();
    }
    for (skipBlanks(); !atEnd() && peek() != ';'; skipBlanks()) {
      SceneArg a;
      if (!argument(a)) return false;
      s.args.push_back(std::move(a));
    }
    if (atEnd())
      return fail("the file ends inside the statement '" + s.command + "' (it was cut short)",
                  s.line);
    advance();  // ';'
    return true;
  }

  // arg -> STRING | FLAG | NUMBER | WORD
  bool argument(SceneArg& a) {
    const char c = peek();
    if (c == '"') return quoted(a);
    if (!isWordChar(c))
      return fail(std::string("'") + c +
                  "' is not allowed in a scene file: arguments are plain names, numbers, flags "
                  "and quoted strings");
    while (!atEnd() && isWordChar(peek())) {
      a.text += peek();
      advance();
    }
    // The kind is decided before the dash is removed, because classify needs it to tell a flag
    // from a word.
    a.kind = classify(a.text);
    if (a.kind == SceneArg::Kind::Flag) a.text.erase(0, 1);
    return true;
  }

  // Looks only at the first characters and expects text that is not empty: "-at" is a flag, "-5"
  // and "-.5" are numbers, a lone "-" is a word. The rest of a number is not checked.
  static SceneArg::Kind classify(const std::string& t) {
    if (t.size() > 1 && t[0] == '-' && std::isalpha(static_cast<unsigned char>(t[1])))
      return SceneArg::Kind::Flag;
    std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i < t.size() && (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '.'))
      return SceneArg::Kind::Number;
    return SceneArg::Kind::Word;
  }

  bool quoted(SceneArg& a) {
    const int start = line_;
    a.kind = SceneArg::Kind::String;
    advance();  // opening quote
    while (!atEnd() && peek() != '"') {
      char c = peek();
      advance();
      if (c == '\\') {
        if (atEnd()) break;
        const char e = peek();
        advance();
        // An escape other than n, t or r yields the character itself, which covers the quote and
        // the backslash.
        c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
      }
      a.text += c;
    }
    if (atEnd()) return fail("a string is not closed (the file was cut short)", start);
    advance();  // closing quote
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::string error_;
  int errorLine_ = 0;
};

}  // namespace

std::optional<std::vector<SceneStatement>> readSceneStatements(std::string_view text,
                                                               std::string* error) {
  // The scanner only views the text during this call; the statements hold their own copies.
  return Scanner(text).statements(error);
}

// The counterpart of quoted(): the five characters escaped here are read back unchanged, and other
// bytes pass through as they are.
std::string melQuoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

}  // namespace host
