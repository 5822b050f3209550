// The MEL lexer.
#include "mel/Lexer.h"

#include <cctype>
#include <cstdlib>
#include <limits>

namespace host::mel {

namespace {

// The character functions of <cctype> need a value in unsigned char range. A plain char holding a
// byte of 128 or more can be negative, so the helpers here cast before calling them.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)); }

// Characters that end a bare command word.
bool endsWord(char c) {
  // Dots, square brackets, colons, commas and '-' are absent from this list, so `pPlane1.vtx[0:3]`
  // stays one word, while `foo;` ends before the semicolon.
  return std::isspace(static_cast<unsigned char>(c)) || c == ';' || c == '"' || c == '`' ||
         c == '(' || c == ')' || c == '{' || c == '}';
}

}  // namespace

std::string tokenDescription(const Token& token) {
  switch (token.kind) {
    case Tok::End: return "the end of the text";
    // For an Error token `text` holds a message rather than source text, so it is not quoted here
    // as a lexeme would be.
    case Tok::Error: return "an invalid token";
    case Tok::Ident: return "'" + token.text + "'";
    case Tok::Variable: return "'" + token.text + "'";
    case Tok::Int:
    case Tok::Float: return "the number " + token.text;
    case Tok::String: return "a string";
    case Tok::Word: return "'" + token.text + "'";
    default: return "'" + token.text + "'";
  }
}

// A strict test of the whole text, shared by number() and word(). The outputs count only when it
// returns true, and then only the value that matches `kind` has been written.
bool scanNumber(std::string_view text, Tok& kind, int& intValue, double& floatValue) {
  size_t i = 0;
  bool negative = false;
  // A sign can arrive only from word(), where "-1" is one word; number() starts at a digit or a
  // '.', and a '-' before it is a token of its own.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size()) return false;
  std::string_view body = text.substr(i);
  // A bare "0x" is too short for this branch. It goes on to the decimal path, where the 'x' is
  // left over and the text is rejected.
  if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
    unsigned long long v = 0;
    for (size_t k = 2; k < body.size(); ++k) {
      if (!std::isxdigit(static_cast<unsigned char>(body[k]))) return false;
      // Testing before the multiplication keeps `v` below 2^45, so the arithmetic cannot overflow
      // and the conversion to double below is exact.
      if (v > (1ull << 40)) return false;  // far beyond 32 bits: not a sensible literal
      v = v * 16 +
          static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(body[k]))
                                    ? body[k] - '0'
                                    : std::tolower(static_cast<unsigned char>(body[k])) - 'a' + 10);
    }
    // The sign is applied before the range test: -0x80000000 is exactly the smallest int and stays
    // Int, while 0xFFFFFFFF is 4294967295 and becomes Float.
    double d = negative ? -static_cast<double>(v) : static_cast<double>(v);
    if (d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) {
      kind = Tok::Int;
      intValue = static_cast<int>(d);
    } else {
      kind = Tok::Float;
      floatValue = d;
    }
    return true;
  }
  size_t k = 0, digits = 0;
  bool isFloat = false;
  while (k < body.size() && isDigit(body[k])) ++k, ++digits;
  if (k < body.size() && body[k] == '.') {
    isFloat = true;
    ++k;
    while (k < body.size() && isDigit(body[k])) ++k, ++digits;
  }
  // At least one digit is needed before or after the point: "5." and ".5" pass, "." does not.
  if (digits == 0) return false;
  if (k < body.size() && (body[k] == 'e' || body[k] == 'E')) {
    isFloat = true;
    ++k;
    if (k < body.size() && (body[k] == '+' || body[k] == '-')) ++k;
    size_t expDigits = 0;
    while (k < body.size() && isDigit(body[k])) ++k, ++expDigits;
    if (expDigits == 0) return false;
  }
  // Leftover characters mean the text is not a number, which is how a command argument such as
  // `10cm` stays a Word.
  if (k != body.size()) return false;
  // strtod needs a terminating zero, which a string_view does not promise. The copy is of `text`,
  // not `body`, so the sign is read too.
  std::string copy(text);
  double d = std::strtod(copy.c_str(), nullptr);
  // 2147483647 is an Int and 2147483648 a Float. A point or an exponent makes a Float whatever the
  // value, so "1e3" is 1000.0.
  if (!isFloat && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) {
    kind = Tok::Int;
    intValue = static_cast<int>(d);
  } else {
    kind = Tok::Float;
    floatValue = d;
  }
  return true;
}

bool Lexer::skipSpace(Token& error) {
  for (;;) {
    char c = peek();
    if (c == '\n') {
      ++line_;
      ++pos_;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++pos_;
    } else if (c == '/' && peek(1) == '/') {
      while (pos_ < src_.size() && src_[pos_] != '\n') ++pos_;
    } else if (c == '/' && peek(1) == '*') {
      int startLine = line_;
      size_t start = pos_;
      pos_ += 2;
      while (pos_ < src_.size() && !(src_[pos_] == '*' && peek(1) == '/')) {
        if (src_[pos_] == '\n') ++line_;
        ++pos_;
      }
      if (pos_ >= src_.size()) {
        // The error carries the line where the comment was opened, since by now `line_` is at the
        // end of the text.
        error = make(Tok::Error, start, startLine);
        error.text = "unterminated comment (opened with '/*')";
        return false;
      }
      pos_ += 2;
    } else {
      return true;
    }
  }
}

// The text is cut from `start` up to `pos_`, so the caller must have moved past the token first.
// The line is passed in because a string may already have advanced `line_`.
Token Lexer::make(Tok kind, size_t start, int line) const {
  Token t;
  t.kind = kind;
  t.line = line;
  t.offset = start;
  t.text = std::string(src_.substr(start, pos_ - start));
  return t;
}

Token Lexer::string(size_t start, int line) {
  ++pos_;  // opening quote
  std::string value;
  while (pos_ < src_.size() && src_[pos_] != '"') {
    char c = src_[pos_++];
    if (c == '\n') ++line_;
    // A backslash that is the very last byte has nothing to escape; it is kept as it is, and the
    // loop then ends in the unterminated case.
    if (c != '\\' || pos_ >= src_.size()) {
      value += c;
      continue;
    }
    char e = src_[pos_++];
    switch (e) {
      case 'n': value += '\n'; break;
      case 't': value += '\t'; break;
      case 'r': value += '\r'; break;
      case '\n':
        ++line_;
        value += '\n';
        break;
      default: value += e; break;  // \" \\ \' and any other escaped character stand for themselves
    }
  }
  if (pos_ >= src_.size()) {
    Token t = make(Tok::Error, start, line);
    t.text = "unterminated string";
    return t;
  }
  ++pos_;  // closing quote
  Token t = make(Tok::String, start, line);
  // The raw lexeme gives way to the unescaped content, so for strings `text.size()` is not the
  // length in the source and must not be used to compute a position.
  t.text = std::move(value);
  return t;
}

Token Lexer::number(size_t start, int line) {
  if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
    pos_ += 2;
    while (std::isxdigit(static_cast<unsigned char>(peek()))) ++pos_;
  } else {
    while (isDigit(peek())) ++pos_;
    if (peek() == '.' && !isIdentStart(peek(1))) {  // "1.x" is not a float
      ++pos_;
      while (isDigit(peek())) ++pos_;
    }
    // The exponent is taken only when a digit follows, so `2em` gives the number 2 and then the
    // name `em` instead of an invalid number.
    if ((peek() == 'e' || peek() == 'E') &&
        (isDigit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && isDigit(peek(2))))) {
      pos_ += 2;
      while (isDigit(peek())) ++pos_;
    }
  }
  Token t = make(Tok::Int, start, line);
  // The scan above only finds where the literal ends; this call decides between Int and Float. It
  // fails for a bare `0x` or for a hex literal with too many digits.
  if (!scanNumber(t.text, t.kind, t.intValue, t.floatValue)) {
    t.kind = Tok::Error;
    t.text = "invalid number '" + t.text + "'";
  }
  return t;
}

Token Lexer::next() {
  Token error;
  size_t before = pos_;
  if (!skipSpace(error)) return error;
  // Spacing is measured from where this call began reading. A token read again after reset() to
  // its own offset therefore reports no space before it.
  bool spaced = pos_ != before;
  size_t start = pos_;
  int line = line_;
  Token t = [&]() -> Token {
    if (pos_ >= src_.size()) return make(Tok::End, start, line);
    char c = src_[pos_];
    if (c == '"') return string(start, line);
    if (isDigit(c) || (c == '.' && isDigit(peek(1)))) return number(start, line);
    if (isIdentStart(c)) {
      while (isIdentChar(peek())) ++pos_;
      return make(Tok::Ident, start, line);
    }
    if (c == '$') {
      ++pos_;
      if (!isIdentStart(peek())) {
        Token e = make(Tok::Error, start, line);
        e.text = "'$' must be followed by a variable name";
        return e;
      }
      while (isIdentChar(peek())) ++pos_;
      return make(Tok::Variable, start, line);
    }
    struct Op {
      const char* text;
      Tok kind;
    };
    // The first match wins, so the two-character operators must stay ahead of the one-character
    // ones; otherwise `<=` would be read as `<` and `=`.
    static const Op ops[] = {
        {"<<", Tok::VecOpen},     {">>", Tok::VecClose},   {"+=", Tok::PlusAssign},
        {"-=", Tok::MinusAssign}, {"*=", Tok::StarAssign}, {"/=", Tok::SlashAssign},
        {"++", Tok::PlusPlus},    {"--", Tok::MinusMinus}, {"==", Tok::Equal},
        {"!=", Tok::NotEqual},    {"<=", Tok::LessEqual},  {">=", Tok::GreaterEqual},
        {"&&", Tok::AndAnd},      {"||", Tok::OrOr},       {"(", Tok::LParen},
        {")", Tok::RParen},       {"{", Tok::LBrace},      {"}", Tok::RBrace},
        {"[", Tok::LBracket},     {"]", Tok::RBracket},    {";", Tok::Semicolon},
        {",", Tok::Comma},        {"?", Tok::Question},    {":", Tok::Colon},
        {".", Tok::Dot},          {"+", Tok::Plus},        {"-", Tok::Minus},
        {"*", Tok::Star},         {"/", Tok::Slash},       {"%", Tok::Percent},
        {"^", Tok::Caret},        {"!", Tok::Not},         {"=", Tok::Assign},
        {"<", Tok::Less},         {">", Tok::Greater},     {"`", Tok::Backquote},
    };
    for (const Op& op : ops) {
      std::string_view text(op.text);
      if (src_.substr(pos_, text.size()) == text) {
        pos_ += text.size();
        return make(op.kind, start, line);
      }
    }
    // The offending byte is consumed, so the next call continues after it instead of returning the
    // same error again.
    ++pos_;
    Token e = make(Tok::Error, start, line);
    unsigned char uc = static_cast<unsigned char>(c);
    e.text = std::isprint(uc) ? std::string("unexpected character '") + c + "'"
                              : "unexpected byte " + std::to_string(uc);
    return e;
  }();
  t.spaceBefore = spaced;
  return t;
}

Token Lexer::word(size_t start, int line) {
  while (pos_ < src_.size() && !endsWord(src_[pos_]) &&
         !(src_[pos_] == '/' && (peek(1) == '/' || peek(1) == '*')))
    ++pos_;
  if (pos_ == start) ++pos_;  // always make progress, whatever the byte
  Token t = make(Tok::Word, start, line);
  Tok kind;
  int iv = 0;
  double fv = 0.0;
  // Numeric words change kind but keep their spelling: `-1` becomes Int with value -1 and text
  // "-1", while `-type` stays a Word.
  if (scanNumber(t.text, kind, iv, fv)) {
    t.kind = kind;
    t.intValue = iv;
    t.floatValue = fv;
  }
  return t;
}

Token Lexer::nextWord() {
  Token error;
  size_t before = pos_;
  if (!skipSpace(error)) return error;
  bool spaced = pos_ != before;
  size_t start = pos_;
  int line = line_;
  Token t;
  if (pos_ >= src_.size()) {
    t = make(Tok::End, start, line);
  } else {
    char c = src_[pos_];
    // Tok::End stands for "none of these" here; the real end of the text was handled in the branch
    // above.
    Tok single = c == '('   ? Tok::LParen
                 : c == ')' ? Tok::RParen
                 : c == '{' ? Tok::LBrace
                 : c == '}' ? Tok::RBrace
                 : c == ';' ? Tok::Semicolon
                 : c == '`' ? Tok::Backquote
                            : Tok::End;
    if (single != Tok::End) {
      ++pos_;
      t = make(single, start, line);
    } else if (c == '"') {
      t = string(start, line);
    } else if (c == '<' && peek(1) == '<') {
      pos_ += 2;
      t = make(Tok::VecOpen, start, line);
    } else if (c == '$' && isIdentStart(peek(1))) {
      // A '$' without a name after it does not come this way but goes to word(), whereas next()
      // makes it an error.
      ++pos_;
      while (isIdentChar(peek())) ++pos_;
      t = make(Tok::Variable, start, line);
    } else {
      t = word(start, line);
    }
  }
  t.spaceBefore = spaced;
  return t;
}

}  // namespace host::mel
