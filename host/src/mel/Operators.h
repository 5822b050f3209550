// MEL's arithmetic, comparison and concatenation on values.
#pragma once

#include <cstdint>
#include <limits>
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

// `a op b` on two ints exactly as binaryOp gives it, without building values, for the arithmetic
// and comparison operators. False (out untouched) for division or modulo by zero and any other
// operator: binaryOp then gives the result or the error.
inline bool intBinaryOp(Tok op, int a, int b, int& out) {
  const auto ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
  switch (op) {  // 32-bit wrap-around, as unsigned arithmetic is defined to do
    case Tok::Plus: out = static_cast<int>(ua + ub); return true;
    case Tok::Minus: out = static_cast<int>(ua - ub); return true;
    case Tok::Star: out = static_cast<int>(ua * ub); return true;
    case Tok::Slash:
      if (b == 0) return false;
      out = a == std::numeric_limits<int>::min() && b == -1 ? a : a / b;
      return true;
    case Tok::Percent:
      if (b == 0) return false;
      out = b == -1 ? 0 : a % b;
      return true;
    case Tok::Equal: out = a == b; return true;
    case Tok::NotEqual: out = a != b; return true;
    case Tok::Less: out = a < b; return true;
    case Tok::LessEqual: out = a <= b; return true;
    case Tok::Greater: out = a > b; return true;
    case Tok::GreaterEqual: out = a >= b; return true;
    default: return false;
  }
}

// Unary minus and logical not.
OpResult unaryOp(Tok op, const Value& operand);

// The truth of a condition: non-zero numbers, non-empty strings, non-zero vectors. False with an
// error for arrays.
std::optional<std::string> truth(const Value& value, bool& out);

// "+", "==", … for messages.
const char* opText(Tok op);

}  // namespace host::mel
