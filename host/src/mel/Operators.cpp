// MEL operators on values.
#include "mel/Operators.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace host::mel {

namespace {

// Exactly one side of an OpResult is meaningful: without an error the value counts, and with one
// the value is left default.
OpResult ok(Value v) { return {std::move(v), std::nullopt}; }
OpResult err(std::string message) { return {{}, std::move(message)}; }

// 32-bit wrap-around arithmetic (unsigned arithmetic is defined on overflow).
int wrapAdd(int a, int b) {
  // For example 2147483647 + 1 gives -2147483648.
  return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
int wrapSub(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
int wrapMul(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// Works component by component. '*' arrives with just one true vector operand, because vectorOp()
// has already answered two vectors with the dot product; the default branch is '%'.
Vector3 combine(const Vector3& a, const Vector3& b, Tok op) {
  switch (op) {
    case Tok::Plus: return {a.x + b.x, a.y + b.y, a.z + b.z};
    case Tok::Minus: return {a.x - b.x, a.y - b.y, a.z - b.z};
    case Tok::Star: return {a.x * b.x, a.y * b.y, a.z * b.z};
    case Tok::Slash: return {a.x / b.x, a.y / b.y, a.z / b.z};
    default: return {std::fmod(a.x, b.x), std::fmod(a.y, b.y), std::fmod(a.z, b.z)};
  }
}

OpResult vectorOp(Tok op, const Value& l, const Value& r) {
  bool lv = l.type() == Type::Vector, rv = r.type() == Type::Vector;
  Vector3 a = l.asVector(), b = r.asVector();
  if (op == Tok::Caret) {
    // binaryOp() sends '^' here whatever the number types, so `2 ^ 3` ends in this message rather
    // than in intOp().
    if (!lv || !rv) return err("'^' (cross product) needs two vectors");
    // For example <<1,0,0>> ^ <<0,1,0>> is <<0,0,1>>: only the last component, 1*1 - 0*0, is not
    // zero.
    return ok(Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
  }
  // For example <<1,2,3>> * <<4,5,6>> is 4 + 10 + 18 = 32, a number and not a vector. This must
  // come before the call to combine().
  if (op == Tok::Star && lv && rv) return ok(a.x * b.x + a.y * b.y + a.z * b.z);  // dot product
  if (op == Tok::Equal || op == Tok::NotEqual) {
    // A vector never equals a number, even if asVector() would give equal components: '==' then
    // yields 0 and '!=' yields 1.
    bool same = lv && rv && a == b;
    return ok(Value((op == Tok::Equal) == same ? 1 : 0));
  }
  if (op == Tok::Plus || op == Tok::Minus || op == Tok::Star || op == Tok::Slash ||
      op == Tok::Percent)
    return ok(combine(a, b, op));
  return err(std::string("'") + opText(op) + "' cannot compare vectors");
}

// `c` is a three-way result: negative, zero or positive for less, equal or greater. The default
// branch is '>=', so callers must not pass an operator that is no comparison.
OpResult compare(Tok op, int c) {
  bool r = false;
  switch (op) {
    case Tok::Equal: r = c == 0; break;
    case Tok::NotEqual: r = c != 0; break;
    case Tok::Less: r = c < 0; break;
    case Tok::LessEqual: r = c <= 0; break;
    case Tok::Greater: r = c > 0; break;
    default: r = c >= 0; break;
  }
  return ok(Value(r ? 1 : 0));
}

bool isComparison(Tok op) {
  return op == Tok::Equal || op == Tok::NotEqual || op == Tok::Less || op == Tok::LessEqual ||
         op == Tok::Greater || op == Tok::GreaterEqual;
}

OpResult intOp(Tok op, int a, int b) {
  switch (op) {
    case Tok::Plus: return ok(wrapAdd(a, b));
    case Tok::Minus: return ok(wrapSub(a, b));
    case Tok::Star: return ok(wrapMul(a, b));
    case Tok::Slash:
      if (b == 0) return err("division by zero");
      // The smallest int divided by -1 does not fit an int and is undefined in C++. Returning `a`
      // is the wrapped result, in line with wrapSub().
      if (a == std::numeric_limits<int>::min() && b == -1) return ok(a);
      return ok(a / b);
    case Tok::Percent:
      if (b == 0) return err("modulo by zero");
      // Any int modulo -1 is 0; answering directly avoids the same undefined case for the smallest
      // int. Otherwise the sign follows the left side: -7 % 2 is -1.
      if (b == -1) return ok(0);
      return ok(a % b);
    default: return compare(op, a < b ? -1 : a > b ? 1 : 0);
  }
}

OpResult floatOp(Tok op, double a, double b) {
  switch (op) {
    case Tok::Plus: return ok(a + b);
    case Tok::Minus: return ok(a - b);
    case Tok::Star: return ok(a * b);
    // Unlike intOp(), there is no test for zero here: the float quotient or remainder is returned
    // as computed.
    case Tok::Slash: return ok(a / b);
    case Tok::Percent: return ok(std::fmod(a, b));
    default: return compare(op, a < b ? -1 : a > b ? 1 : 0);
  }
}

}  // namespace

const char* opText(Tok op) {
  switch (op) {
    case Tok::Plus: return "+";
    case Tok::Minus: return "-";
    case Tok::Star: return "*";
    case Tok::Slash: return "/";
    case Tok::Percent: return "%";
    case Tok::Caret: return "^";
    case Tok::Equal: return "==";
    case Tok::NotEqual: return "!=";
    case Tok::Less: return "<";
    case Tok::LessEqual: return "<=";
    case Tok::Greater: return ">";
    case Tok::GreaterEqual: return ">=";
    case Tok::Not: return "!";
    case Tok::AndAnd: return "&&";
    case Tok::OrOr: return "||";
    default: return "?";
  }
}

// The order of the tests sets the rules: arrays and missing values are refused first, then one
// string makes it a text operation, then one vector a vector operation. Two ints stay int, and any
// other pair is computed as floats.
OpResult binaryOp(Tok op, const Value& l, const Value& r) {
  if (l.isArray() || r.isArray())
    return err(std::string("'") + opText(op) + "' cannot be used on arrays");
  if (l.isNone() || r.isNone())
    return err(std::string("'") + opText(op) + "' needs a value on both sides");
  bool ls = l.type() == Type::String, rs = r.type() == Type::String;
  if (ls || rs) {
    if (op == Tok::Plus) return ok(l.asString() + r.asString());
    if (isComparison(op)) {
      // Strings compare by character codes, not as numbers, so "10" < "9" is true because '1'
      // comes before '9'.
      int c = l.asString().compare(r.asString());
      return compare(op, c < 0 ? -1 : c > 0 ? 1 : 0);
    }
    return err(std::string("'") + opText(op) + "' cannot be used on strings");
  }
  if (l.type() == Type::Vector || r.type() == Type::Vector || op == Tok::Caret)
    return vectorOp(op, l, r);
  if (l.type() == Type::Int && r.type() == Type::Int) return intOp(op, l.asInt(), r.asInt());
  return floatOp(op, l.asFloat(), r.asFloat());
}

OpResult unaryOp(Tok op, const Value& v) {
  if (v.isArray()) return err(std::string("'") + opText(op) + "' cannot be used on arrays");
  // '!' is handled before the switch on the type because it takes whatever truth() accepts,
  // strings included: !"" is 1. Any other operator is treated as minus.
  if (op == Tok::Not) {
    bool t = false;
    if (auto e = truth(v, t)) return err(*e);
    return ok(Value(t ? 0 : 1));
  }
  switch (v.type()) {
    // Negation goes through wrapSub() because the smallest int has no positive counterpart; it
    // comes back unchanged.
    case Type::Int: return ok(wrapSub(0, v.asInt()));
    case Type::Float: return ok(-v.asFloat());
    case Type::Vector: {
      Vector3 a = v.asVector();
      return ok(Vector3{-a.x, -a.y, -a.z});
    }
    default: return err("unary '-' cannot be used on a string");
  }
}

std::optional<std::string> truth(const Value& v, bool& out) {
  switch (v.type()) {
    case Type::Int: out = v.asInt() != 0; return std::nullopt;
    case Type::Float: out = v.asFloat() != 0.0; return std::nullopt;
    // Only the length counts, so the string "0" is true.
    case Type::String: out = !v.asString().empty(); return std::nullopt;
    case Type::Vector: {
      Vector3 a = v.asVector();
      out = a.x != 0 || a.y != 0 || a.z != 0;
      return std::nullopt;
    }
    // On the two error paths `out` is not written, so callers must look at the returned error
    // first.
    case Type::None: return "a condition needs a value";
    default: return "an array cannot be used as a condition";
  }
}

}  // namespace host::mel
