// MEL's arithmetic, comparison and concatenation on values.
#pragma once

#include <optional>
#include <string>

#include "mel/Lexer.h"
#include "mel/Value.h"

namespace host::mel {

// The result of `left op right` for + - * / % ^ == != < <= > >=, or the error text. Ints wrap
// around on overflow as 32-bit machine ints do; int division and modulo by zero are errors.
struct OpResult {
  Value value;
  std::optional<std::string> error;
};
OpResult binaryOp(Tok op, const Value& left, const Value& right);

// Unary minus and logical not.
OpResult unaryOp(Tok op, const Value& operand);

// The truth of a condition: non-zero numbers, non-empty strings, non-zero vectors. False with an
// error for arrays.
std::optional<std::string> truth(const Value& value, bool& out);

// "+", "==", … for messages.
const char* opText(Tok op);

}  // namespace host::mel
