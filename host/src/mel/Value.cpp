// MEL values and their conversions.
#include "mel/Value.h"

#include <cassert>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <variant>

namespace host::mel {

// Implements MEL values: how a value's contents are stored and freed, and how one type turns into
// another. The type tag says which union member is alive, so copying, moving and releasing each
// switch on it and have to keep tag and member in step. Long texts sit behind a shared pointer
// that copies hold in common until one is edited. Conversions build on a few helpers: strings are
// read by their leading number, floats are printed by one formatter, and arrays convert element by
// element through the scalar rules. The variable conversion at the end picks among these and
// refuses to mix scalars with arrays.
std::string_view typeName(Type type) {
  switch (type) {
    case Type::None: return "void";
    case Type::Int: return "int";
    case Type::Float: return "float";
    case Type::String: return "string";
    case Type::Vector: return "vector";
    case Type::IntArray: return "int[]";
    case Type::FloatArray: return "float[]";
    case Type::StringArray: return "string[]";
    case Type::VectorArray: return "vector[]";
  }
  return "void";
}

bool isArrayType(Type type) {
  return type == Type::IntArray || type == Type::FloatArray || type == Type::StringArray ||
         type == Type::VectorArray;
}

// A type without an array form comes back unchanged: None stays None, and IntArray stays IntArray
// rather than nesting.
Type arrayOf(Type scalar) {
  switch (scalar) {
    case Type::Int: return Type::IntArray;
    case Type::Float: return Type::FloatArray;
    case Type::String: return Type::StringArray;
    case Type::Vector: return Type::VectorArray;
    default: return scalar;
  }
}

// The reverse mapping; a scalar or None is returned as it is, so the result alone does not show
// that the argument was an array.
Type elementOf(Type array) {
  switch (array) {
    case Type::IntArray: return Type::Int;
    case Type::FloatArray: return Type::Float;
    case Type::StringArray: return Type::String;
    case Type::VectorArray: return Type::Vector;
    default: return array;
  }
}

std::string formatFloat(double value) {
  if (value == 0.0) return "0";  // also turns -0 into "0"
  char buf[64];
  // %g changes to exponent form once the exponent reaches the precision: 1234567890.0 prints as
  // "1234567890", but 1e10 prints as "1e+10".
  std::snprintf(buf, sizeof buf, "%.10g", value);
  return buf;
}

// Marks out the decimal number by hand and gives strtod only that part. Left to itself strtod
// would also take "inf", "nan" and hexadecimal; here "0x1f" stops at the x and yields 0.
double parseLeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() &&
         (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
    ++i;
  size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so ".5" and "5." are numbers while "-"
  // and "." give 0.
  if (digits == 0) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // The exponent is scanned with a second index and accepted only if a digit follows: "1.5e3"
    // gives 1500, while "2em" and "2e+" keep just the 2.
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      i = j;
    }
  }
  // strtod needs a terminating null, which a string_view does not promise, hence the copy.
  std::string number(text.substr(start, i - start));
  return std::strtod(number.c_str(), nullptr);
}

namespace {

// Casting a double outside int's range is undefined in C++, so such values are clamped first: 3e9
// becomes 2147483647, and -2.7 simply becomes -2. NaN needs its own test because it fails both
// comparisons.
int truncateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

double length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Reads up to three words separated by blanks or commas. Components without a word stay 0, so
// "1,2" gives <<1,2,0>>; a fourth word is ignored. The rest of a word after its number is skipped,
// so "1cm 2" gives 1 and 2.
Vector3 parseVector(std::string_view text) {
  Vector3 v;
  double* parts[3] = {&v.x, &v.y, &v.z};
  size_t pos = 0;
  for (double* part : parts) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == ',')) ++pos;
    if (pos >= text.size()) break;
    *part = parseLeadingNumber(text.substr(pos));
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t' && text[pos] != ',') ++pos;
  }
  return v;
}

}  // namespace

SharedText::SharedText(std::string text) {
  // 15 bytes stay inline, 16 go to shared storage.
  if (text.size() > kInlineSize)
    shared_ = std::make_shared<std::string>(std::move(text));
  else
    inline_ = std::move(text);
}

// Needed because edit() can let an inline text grow past the limit in place. It is const so that
// copying from a const source can call it, yet it rewrites the mutable members: a reference
// obtained earlier from str() or edit() then refers to the emptied inline string.
void SharedText::share() const {
  if (!shared_ && inline_.size() > kInlineSize) {
    shared_ = std::make_shared<std::string>(std::move(inline_));
    // A moved-from string has unspecified contents; clearing it ensures that copies take over only
    // the pointer.
    inline_.clear();
  }
}

// Sharing comes first, so what is copied is either a short inline text or a pointer, not a long
// text.
SharedText::SharedText(const SharedText& other) {
  other.share();
  inline_ = other.inline_;
  shared_ = other.shared_;
}

SharedText& SharedText::operator=(const SharedText& other) {
  if (this != &other) {
    other.share();
    inline_ = other.inline_;
    shared_ = other.shared_;
  }
  return *this;
}

// With two holders the text is cloned and only this one moves to the clone; a sole holder writes
// in place. Use the reference before the value is copied again: a later write through it would
// show in the copy too.
std::string& SharedText::edit() {
  if (shared_ && shared_.use_count() > 1) shared_ = std::make_shared<std::string>(*shared_);
  return shared_ ? *shared_ : inline_;
}

// Counts capacity, not size, since that is what is allocated. Copies sharing a text each report
// its full capacity, so a total has to count each sharedStorage() pointer once.
std::size_t Value::heapBytes() const {
  switch (type()) {
    case Type::String: return sharedStorage() ? text().capacity() : 0;
    case Type::IntArray: return intArray().capacity() * sizeof(int);
    case Type::FloatArray: return floatArray().capacity() * sizeof(double);
    case Type::VectorArray: return vectorArray().capacity() * sizeof(Vector3);
    case Type::StringArray: {
      std::size_t bytes = stringArray().capacity() * sizeof(std::string);
      for (const std::string& item : stringArray())
        if (item.capacity() >= sizeof(std::string)) bytes += item.capacity();
      return bytes;
    }
    default: return 0;
  }
}

const void* Value::sharedStorage() const {
  return type_ == Type::String ? u_.s.storage() : nullptr;
}

// No union member is alive yet, so the contents are built with placement new; plain assignment
// would work on an object that was never constructed.
void Value::copyHeld(const Value& other) {
  switch (other.type_) {
    case Type::String: new (&u_.s) SharedText(other.u_.s); break;
    case Type::IntArray: new (&u_.ia) std::vector<int>(other.u_.ia); break;
    case Type::FloatArray: new (&u_.fa) std::vector<double>(other.u_.fa); break;
    case Type::StringArray: new (&u_.sa) std::vector<std::string>(other.u_.sa); break;
    case Type::VectorArray: new (&u_.va) std::vector<Vector3>(other.u_.va); break;
    default: break;
  }
  // Set only after construction: if the copy throws, the tag does not name a member that was never
  // built.
  type_ = other.type_;
}

void Value::moveHeld(Value&& other) noexcept {
  switch (other.type_) {
    case Type::String: new (&u_.s) SharedText(std::move(other.u_.s)); break;
    case Type::IntArray: new (&u_.ia) std::vector<int>(std::move(other.u_.ia)); break;
    case Type::FloatArray: new (&u_.fa) std::vector<double>(std::move(other.u_.fa)); break;
    case Type::StringArray: new (&u_.sa) std::vector<std::string>(std::move(other.u_.sa)); break;
    case Type::VectorArray: new (&u_.va) std::vector<Vector3>(std::move(other.u_.va)); break;
    default: break;
  }
  // The source keeps its tag because its moved-from member is still alive and is destroyed by the
  // source's own release.
  type_ = other.type_;
}

Value& Value::assignHeld(const Value& other) {
  if (type_ == other.type_) {  // same kind: the storage is reused
    switch (type_) {
      case Type::String: u_.s = other.u_.s; break;
      case Type::IntArray: u_.ia = other.u_.ia; break;
      case Type::FloatArray: u_.fa = other.u_.fa; break;
      case Type::StringArray: u_.sa = other.u_.sa; break;
      case Type::VectorArray: u_.va = other.u_.va; break;
      default: break;
    }
    return *this;
  }
  // For differing types, such as a string assigned to an int array, the copy is finished before
  // the old contents are released by the move, which cannot throw.
  Value copy(other);  // may throw; this is left as it was then
  return *this = std::move(copy);
}

// The union's destructor does nothing, so the live member has to be destroyed explicitly here.
// Resetting the tag to None prevents a second destruction and lets moveHeld build a new member.
void Value::release() noexcept {
  switch (type_) {
    case Type::String: u_.s.~SharedText(); break;
    case Type::IntArray: u_.ia.~vector(); break;
    case Type::FloatArray: u_.fa.~vector(); break;
    case Type::StringArray: u_.sa.~vector(); break;
    case Type::VectorArray: u_.va.~vector(); break;
    default: break;
  }
  type_ = Type::None;
}

// No conversion takes place: int 1 and float 1.0 are unequal. Floats compare as doubles do, so a
// NaN differs from itself.
bool operator==(const Value& a, const Value& b) {
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case Type::None: return true;
    case Type::Int: return a.u_.i == b.u_.i;
    case Type::Float: return a.u_.d == b.u_.d;
    case Type::String: return a.u_.s == b.u_.s;
    case Type::Vector: return a.u_.v == b.u_.v;
    case Type::IntArray: return a.u_.ia == b.u_.ia;
    case Type::FloatArray: return a.u_.fa == b.u_.fa;
    case Type::StringArray: return a.u_.sa == b.u_.sa;
    case Type::VectorArray: return a.u_.va == b.u_.va;
  }
  return false;
}

// The argument's C++ type selects the constructor and with it the tag: 0 makes an Int, 0.0 a
// Float.
Value Value::defaultOf(Type type) {
  switch (type) {
    case Type::None: return {};
    case Type::Int: return Value(0);
    case Type::Float: return Value(0.0);
    case Type::String: return Value(std::string());
    case Type::Vector: return Value(Vector3{});
    case Type::IntArray: return Value(std::vector<int>{});
    case Type::FloatArray: return Value(std::vector<double>{});
    case Type::StringArray: return Value(std::vector<std::string>{});
    case Type::VectorArray: return Value(std::vector<Vector3>{});
  }
  return {};
}

// asInt() answers for Int itself, so the default covers only None and arrays. A vector <<3,4,0>>
// has length 5 and gives 5.
int Value::convertToInt() const {
  switch (type()) {
    case Type::Float: return truncateToInt(u_.d);
    case Type::String: return truncateToInt(parseLeadingNumber(u_.s.str()));
    case Type::Vector: return truncateToInt(length(u_.v));
    default: return 0;
  }
}

// Int and Float are already handled by asFloat(), leaving None and arrays for the default.
double Value::convertToFloat() const {
  switch (type()) {
    case Type::String: return parseLeadingNumber(u_.s.str());
    case Type::Vector: return length(u_.v);
    default: return 0.0;
  }
}

std::string Value::asString() const {
  switch (type()) {
    case Type::None: return {};
    case Type::Int: return std::to_string(u_.i);
    case Type::Float: return formatFloat(u_.d);
    case Type::String: return u_.s.str();
    case Type::Vector: {
      const Vector3& v = u_.v;
      return formatFloat(v.x) + " " + formatFloat(v.y) + " " + formatFloat(v.z);
    }
    default: {
      // Array elements are joined by single spaces, so {1, 2, 3} gives "1 2 3" and an empty array
      // gives an empty text.
      std::string out;
      for (size_t i = 0; i < arraySize(); ++i) {
        if (i) out += ' ';
        out += element(i).asString();
      }
      return out;
    }
  }
}

Vector3 Value::asVector() const {
  switch (type()) {
    case Type::Int:
    case Type::Float: {
      double d = asFloat();
      return {d, d, d};
    }
    case Type::String: return parseVector(u_.s.str());
    case Type::Vector: return u_.v;
    // None and arrays give the zero vector; an array's elements are not taken as components.
    default: return {};
  }
}

std::vector<std::string> Value::asStringArray() const {
  // None counts as a scalar here and yields one empty string, not an empty array.
  if (!isArray()) return {asString()};
  if (type() == Type::StringArray) return stringArray();
  std::vector<std::string> out;
  for (size_t i = 0; i < arraySize(); ++i) out.push_back(element(i).asString());
  return out;
}

std::vector<int> Value::asIntArray() const {
  // The braces make a one-element list: 5 becomes {5}, not five zeros.
  if (!isArray()) return {asInt()};
  if (type() == Type::IntArray) return intArray();
  std::vector<int> out;
  // Elements convert independently, so {"3x", "abc"} becomes {3, 0}.
  for (size_t i = 0; i < arraySize(); ++i) out.push_back(element(i).asInt());
  return out;
}

std::vector<double> Value::asFloatArray() const {
  if (!isArray()) return {asFloat()};
  if (type() == Type::FloatArray) return floatArray();
  std::vector<double> out;
  for (size_t i = 0; i < arraySize(); ++i) out.push_back(element(i).asFloat());
  return out;
}

std::vector<Vector3> Value::asVectorArray() const {
  if (!isArray()) return {asVector()};
  if (type() == Type::VectorArray) return vectorArray();
  std::vector<Vector3> out;
  // Each number becomes a vector of its own: {1, 2} gives <<1,1,1>> and <<2,2,2>>.
  for (size_t i = 0; i < arraySize(); ++i) out.push_back(element(i).asVector());
  return out;
}

void Value::wrongType() { throw std::bad_variant_access(); }

// Two equal inline texts answer false, since only a non-null shared pointer counts.
bool Value::sharesTextWith(const Value& other) const {
  return type() == Type::String && other.type() == Type::String && u_.s.sameStorage(other.u_.s);
}

size_t Value::arraySize() const {
  switch (type()) {
    case Type::IntArray: return intArray().size();
    case Type::FloatArray: return floatArray().size();
    case Type::StringArray: return stringArray().size();
    case Type::VectorArray: return vectorArray().size();
    default: return 0;
  }
}

Value Value::element(size_t i) const {
  // Checked only in builds with assertions; otherwise the caller alone must keep the index in
  // range. A scalar has size 0, so no index is valid for it.
  assert(i < arraySize());
  switch (type()) {
    case Type::IntArray: return Value(intArray()[i]);
    case Type::FloatArray: return Value(floatArray()[i]);
    case Type::StringArray: return Value(stringArray()[i]);
    case Type::VectorArray: return Value(vectorArray()[i]);
    default: return {};
  }
}

// The converted value is complete before it is assigned, so `out` may be this same value, and it
// stays unchanged if the conversion throws.
bool Value::convertTo(Type target, Value& out) const {
  if (target == Type::None || isNone()) return false;
  if (isArrayType(target) != isArray()) return false;
  switch (target) {
    case Type::Int: out = Value(asInt()); return true;
    case Type::Float: out = Value(asFloat()); return true;
    case Type::String: out = Value(asString()); return true;
    case Type::Vector: out = Value(asVector()); return true;
    case Type::IntArray: out = Value(asIntArray()); return true;
    case Type::FloatArray: out = Value(asFloatArray()); return true;
    case Type::StringArray: out = Value(asStringArray()); return true;
    case Type::VectorArray: out = Value(asVectorArray()); return true;
    default: return false;
  }
}

// Texts are written without quotes or escapes, so string elements containing ", " cannot be told
// apart in the output. An empty int array prints as "int[] {}".
std::ostream& operator<<(std::ostream& out, const Value& value) {
  out << typeName(value.type());
  if (!value.isArray()) return out << " " << value.asString();
  out << " {";
  for (size_t i = 0; i < value.arraySize(); ++i)
    out << (i ? ", " : "") << value.element(i).asString();
  return out << "}";
}

}  // namespace host::mel
