// MEL values: int, float, string, vector and arrays of each, with MEL's conversions between them.
#pragma once

#include <iosfwd>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace host::mel {

// A MEL vector: three doubles.
struct Vector3 {
  double x = 0.0, y = 0.0, z = 0.0;
  friend bool operator==(const Vector3&, const Vector3&) = default;
};

// The types a MEL value can have. None is the "no value" of a statement or command without result.
enum class Type {
  None,
  Int,
  Float,
  String,
  Vector,
  IntArray,
  FloatArray,
  StringArray,
  VectorArray
};

// "int", "float[]", … as MEL writes type names (None is "void").
std::string_view typeName(Type type);
bool isArrayType(Type type);
// The array type of a scalar type (Int -> IntArray) and the element type of an array type.
Type arrayOf(Type scalar);
Type elementOf(Type array);

// MEL's text form of a float: up to 10 significant digits, no trailing zeros or point
// (1.5 -> "1.5", 2.0 -> "2", 0.1 + 0.2 -> "0.3"), as string concatenation and print show it.
std::string formatFloat(double value);

// A string value's text. Short texts live inline; a longer one is shared between copies until one
// of them is written, so copying a long string (into a variable, as an expression's result) costs
// nothing and appending to a variable that alone holds its text does not copy it.
class SharedText {
 public:
  SharedText() = default;
  explicit SharedText(std::string text);
  SharedText(const SharedText& other);
  SharedText(SharedText&&) noexcept = default;
  SharedText& operator=(const SharedText& other);
  SharedText& operator=(SharedText&&) noexcept = default;

  const std::string& str() const { return shared_ ? *shared_ : inline_; }
  // The text for writing: unshared first when another copy still reads it.
  std::string& edit();
  // Whether both hold the very same shared text (not just equal texts).
  bool sameStorage(const SharedText& other) const { return shared_ && shared_ == other.shared_; }
  // The shared storage of a long text, or null while the text is inline.
  const void* storage() const { return shared_.get(); }

  friend bool operator==(const SharedText& a, const SharedText& b) { return a.str() == b.str(); }

 private:
  static constexpr std::size_t kInlineSize = 15;
  void share() const;  // moves a long inline text into shared storage

  mutable std::string inline_;  // used when shared_ is null
  mutable std::shared_ptr<std::string> shared_;
};

class Value {
 public:
  Value() noexcept {}
  Value(int v) noexcept : type_(Type::Int) { u_.i = v; }
  Value(double v) noexcept : type_(Type::Float) { u_.d = v; }
  Value(bool v) noexcept : type_(Type::Int) { u_.i = v ? 1 : 0; }
  Value(std::string v) : type_(Type::String) { new (&u_.s) SharedText(std::move(v)); }
  Value(const char* v) : Value(std::string(v)) {}
  Value(std::string_view v) : Value(std::string(v)) {}
  Value(Vector3 v) noexcept : type_(Type::Vector) { u_.v = v; }
  Value(std::vector<int> v) noexcept : type_(Type::IntArray) {
    new (&u_.ia) std::vector<int>(std::move(v));
  }
  Value(std::vector<double> v) noexcept : type_(Type::FloatArray) {
    new (&u_.fa) std::vector<double>(std::move(v));
  }
  Value(std::vector<std::string> v) noexcept : type_(Type::StringArray) {
    new (&u_.sa) std::vector<std::string>(std::move(v));
  }
  Value(std::vector<Vector3> v) noexcept : type_(Type::VectorArray) {
    new (&u_.va) std::vector<Vector3>(std::move(v));
  }

  // Numbers and vectors are copied as they are; texts and arrays through their own types (a long
  // text is shared, see SharedText). A moved-from value keeps its type with empty contents.
  Value(const Value& other) {
    if (isPlain(other.type_))
      copyPlain(other);
    else
      copyHeld(other);
  }
  Value(Value&& other) noexcept {
    if (isPlain(other.type_))
      copyPlain(other);
    else
      moveHeld(std::move(other));
  }
  Value& operator=(const Value& other) {
    if (this == &other) return *this;
    if (isPlain(type_) && isPlain(other.type_)) {
      copyPlain(other);
      return *this;
    }
    return assignHeld(other);
  }
  Value& operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    if (!isPlain(type_)) release();
    if (isPlain(other.type_))
      copyPlain(other);
    else
      moveHeld(std::move(other));
    return *this;
  }
  ~Value() {
    if (!isPlain(type_)) release();
  }

  // The default value of a declared variable of `type` (0, 0.0, "", <<0,0,0>>, empty array).
  static Value defaultOf(Type type);

  Type type() const { return type_; }
  bool isNone() const { return type_ == Type::None; }
  bool isArray() const { return isArrayType(type_); }
  bool isNumber() const { return type_ == Type::Int || type_ == Type::Float; }

  // Scalar conversions as MEL applies them: strings convert by their leading number ("12abc" -> 12,
  // "abc" -> 0), floats to int truncate, a vector converts to its length, arrays to 0 / "".
  int asInt() const { return type_ == Type::Int ? u_.i : convertToInt(); }
  double asFloat() const {
    return type_ == Type::Float ? u_.d : type_ == Type::Int ? u_.i : convertToFloat();
  }
  std::string asString() const;
  Vector3 asVector() const;  // numbers become <<n, n, n>>, strings parse "x y z"

  // Any value as an array of the given element kind (a scalar becomes a one-element array).
  std::vector<std::string> asStringArray() const;
  std::vector<int> asIntArray() const;
  std::vector<double> asFloatArray() const;
  std::vector<Vector3> asVectorArray() const;

  // The text of a string value without copying it; the value must be a string (see expect).
  const std::string& text() const {
    expect(Type::String);
    return u_.s.str();
  }
  // Whether this and `other` are string values sharing one stored text.
  bool sharesTextWith(const Value& other) const;

  // Direct access; the value must have exactly that type (see expect).
  int& intRef() {
    expect(Type::Int);
    return u_.i;
  }
  double& floatRef() {
    expect(Type::Float);
    return u_.d;
  }
  std::string& stringRef() {
    expect(Type::String);
    return u_.s.edit();
  }
  Vector3& vectorRef() {
    expect(Type::Vector);
    return u_.v;
  }
  std::vector<int>& intArray() {
    expect(Type::IntArray);
    return u_.ia;
  }
  std::vector<double>& floatArray() {
    expect(Type::FloatArray);
    return u_.fa;
  }
  std::vector<std::string>& stringArray() {
    expect(Type::StringArray);
    return u_.sa;
  }
  std::vector<Vector3>& vectorArray() {
    expect(Type::VectorArray);
    return u_.va;
  }
  const std::vector<int>& intArray() const {
    expect(Type::IntArray);
    return u_.ia;
  }
  const std::vector<double>& floatArray() const {
    expect(Type::FloatArray);
    return u_.fa;
  }
  const std::vector<std::string>& stringArray() const {
    expect(Type::StringArray);
    return u_.sa;
  }
  const std::vector<Vector3>& vectorArray() const {
    expect(Type::VectorArray);
    return u_.va;
  }

  // Bytes of memory the value holds outside itself (a long text, an array's elements and their
  // texts), for the interpreter's bound on the memory of a script's values.
  std::size_t heapBytes() const;
  // The storage a long string value shares with its copies (they hold its bytes once), or null.
  const void* sharedStorage() const;

  // Number of elements of an array (0 for scalars).
  size_t arraySize() const;
  // Element i of an array as a scalar value; i must be < arraySize().
  Value element(size_t i) const;

  // This value converted for a variable of `type`. Scalars convert to scalars; arrays convert
  // element-wise to arrays. Returns false (target untouched) when MEL refuses: scalar <-> array.
  bool convertTo(Type type, Value& out) const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  // Types held in place without anything to free.
  static bool isPlain(Type t) {
    return t == Type::None || t == Type::Int || t == Type::Float || t == Type::Vector;
  }
  void copyPlain(const Value& other) {
    type_ = other.type_;
    switch (type_) {
      case Type::Int: u_.i = other.u_.i; break;
      case Type::Float: u_.d = other.u_.d; break;
      case Type::Vector: u_.v = other.u_.v; break;
      default: break;
    }
  }
  void copyHeld(const Value& other);      // this holds nothing yet; other holds a text or array
  void moveHeld(Value&& other) noexcept;  // the same, taking other's contents
  Value& assignHeld(const Value& other);  // either side holds a text or array
  void release() noexcept;                // frees the text or array; leaves None
  // A value read as the wrong type is a caller's mistake: it throws as std::get did, in every build.
  void expect(Type type) const {
    if (type_ != type) [[unlikely]]
      wrongType();
  }
  [[noreturn]] static void wrongType();
  int convertToInt() const;
  double convertToFloat() const;

  union Storage {
    Storage() noexcept {}
    ~Storage() {}
    int i;
    double d;
    Vector3 v;
    SharedText s;
    std::vector<int> ia;
    std::vector<double> fa;
    std::vector<std::string> sa;
    std::vector<Vector3> va;
  } u_;
  Type type_ = Type::None;
};

// "int 3", "string[] {a, b}": the type and the value, for diagnostics and test failures.
std::ostream& operator<<(std::ostream& out, const Value& value);

// Parses a leading number of `text` the way MEL converts strings: optional blanks, sign, digits,
// fraction, exponent. Returns 0 when there is none.
double parseLeadingNumber(std::string_view text);

}  // namespace host::mel
