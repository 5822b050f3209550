// MEL values: int, float, string, vector and arrays of each, with MEL's conversions between them.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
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
  Value() = default;
  Value(int v) : data_(v) {}
  Value(double v) : data_(v) {}
  Value(bool v) : data_(v ? 1 : 0) {}
  Value(std::string v) : data_(SharedText(std::move(v))) {}
  Value(const char* v) : data_(SharedText(std::string(v))) {}
  Value(std::string_view v) : data_(SharedText(std::string(v))) {}
  Value(Vector3 v) : data_(v) {}
  Value(std::vector<int> v) : data_(std::move(v)) {}
  Value(std::vector<double> v) : data_(std::move(v)) {}
  Value(std::vector<std::string> v) : data_(std::move(v)) {}
  Value(std::vector<Vector3> v) : data_(std::move(v)) {}

  // The default value of a declared variable of `type` (0, 0.0, "", <<0,0,0>>, empty array).
  static Value defaultOf(Type type);

  Type type() const { return static_cast<Type>(data_.index()); }
  bool isNone() const { return type() == Type::None; }
  bool isArray() const { return isArrayType(type()); }
  bool isNumber() const { return type() == Type::Int || type() == Type::Float; }

  // Scalar conversions as MEL applies them: strings convert by their leading number ("12abc" -> 12,
  // "abc" -> 0), floats to int truncate, a vector converts to its length, arrays to 0 / "".
  int asInt() const;
  double asFloat() const;
  std::string asString() const;
  Vector3 asVector() const;  // numbers become <<n, n, n>>, strings parse "x y z"

  // Any value as an array of the given element kind (a scalar becomes a one-element array).
  std::vector<std::string> asStringArray() const;
  std::vector<int> asIntArray() const;
  std::vector<double> asFloatArray() const;
  std::vector<Vector3> asVectorArray() const;

  // The text of a string value without copying it; the value must be a string (checked by assert).
  const std::string& text() const;
  // Whether this and `other` are string values sharing one stored text.
  bool sharesTextWith(const Value& other) const;

  // Direct access; the value must have exactly that type (checked by assert).
  int& intRef();
  double& floatRef();
  std::string& stringRef();
  Vector3& vectorRef();
  std::vector<int>& intArray();
  std::vector<double>& floatArray();
  std::vector<std::string>& stringArray();
  std::vector<Vector3>& vectorArray();
  const std::vector<int>& intArray() const;
  const std::vector<double>& floatArray() const;
  const std::vector<std::string>& stringArray() const;
  const std::vector<Vector3>& vectorArray() const;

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

  friend bool operator==(const Value&, const Value&) = default;

 private:
  using Data = std::variant<std::monostate, int, double, SharedText, Vector3, std::vector<int>,
                            std::vector<double>, std::vector<std::string>, std::vector<Vector3>>;
  Data data_;
};

// "int 3", "string[] {a, b}": the type and the value, for diagnostics and test failures.
std::ostream& operator<<(std::ostream& out, const Value& value);

// Parses a leading number of `text` the way MEL converts strings: optional blanks, sign, digits,
// fraction, exponent. Returns 0 when there is none.
double parseLeadingNumber(std::string_view text);

}  // namespace host::mel
