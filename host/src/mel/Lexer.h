// The MEL lexer: turns source text into tokens. It has two modes: expressions (operators, names,
// numbers) and command arguments (whitespace-separated words, as in `select -r pPlane1.vtx[0:3]`).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host::mel {

enum class Tok {
  End,
  Error,
  Ident,
  Variable,
  Int,
  Float,
  String,
  Word,  // a bare command-argument word (command mode only)
  LParen,
  RParen,
  LBrace,
  RBrace,
  LBracket,
  RBracket,
  Semicolon,
  Comma,
  Question,
  Colon,
  Dot,
  Plus,
  Minus,
  Star,
  Slash,
  Percent,
  Caret,
  Not,
  Assign,
  PlusAssign,
  MinusAssign,
  StarAssign,
  SlashAssign,
  PlusPlus,
  MinusMinus,
  Equal,
  NotEqual,
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  AndAnd,
  OrOr,
  VecOpen,
  VecClose,  // << and >>
  Backquote,
};

struct Token {
  Tok kind = Tok::End;
  std::string text;  // the lexeme; for strings the unescaped content; for errors the message
  int line = 1;
  size_t offset = 0;         // byte offset of the token's first character
  bool spaceBefore = false;  // whitespace or a comment separated it from the previous token
  int intValue = 0;
  double floatValue = 0.0;
};

// Readable name of a token kind for error messages ("';'", "a name").
std::string tokenDescription(const Token& token);

class Lexer {
 public:
  explicit Lexer(std::string_view source) : src_(source) {}

  // The next token in expression mode.
  Token next();
  // The next token in command-argument mode: Word, Int, Float (bare numbers, "-1" included),
  // String, Variable, VecOpen, or one of ( ) { } ; ` and End.
  Token nextWord();
  // Moves back (or forward) to a token's start so it can be read again in the other mode.
  void reset(size_t offset, int line) {
    pos_ = offset;
    line_ = line;
  }

 private:
  // Skips blanks and comments; false with an Error token when a block comment is unterminated.
  bool skipSpace(Token& error);
  Token make(Tok kind, size_t start, int line) const;
  Token string(size_t start, int line);
  Token number(size_t start, int line);
  Token word(size_t start, int line);
  char peek(size_t ahead = 0) const {
    return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0';
  }

  std::string_view src_;
  size_t pos_ = 0;
  int line_ = 1;
};

// Whether `text` is a whole MEL number ("12", "-3", "0x1f", "1.5e3"); sets the kind (Int or
// Float) and value. Ints that do not fit 32 bits become Floats.
bool scanNumber(std::string_view text, Tok& kind, int& intValue, double& floatValue);

}  // namespace host::mel
