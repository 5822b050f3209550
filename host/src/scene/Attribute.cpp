// Attribute descriptions: names, chains, rounding and the factories.
#include "scene/Attribute.h"

#include "core/NumberFit.h"

#include <cmath>

namespace host {

// The braces zero all sixteen elements. Element (row, column) sits at row * 4 + column, which puts
// the diagonal at 0, 5, 10 and 15.
Matrix16 identityMatrix16() {
  Matrix16 m{};
  m[0] = m[5] = m[10] = m[15] = 1.0;
  return m;
}

// Compares plain ASCII ranges, so the result does not depend on the locale and accented letters
// are refused. "_x2" passes; "2x" and the empty name fail.
bool isValidAttributeName(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

MFn::Type Attribute::apiType() const {
  switch (kind) {
    case AttributeKind::numeric: return MFn::kNumericAttribute;
    case AttributeKind::typed: return MFn::kTypedAttribute;
    case AttributeKind::compound: return MFn::kCompoundAttribute;
    case AttributeKind::matrix: return MFn::kMatrixAttribute;
    case AttributeKind::enumeration: return MFn::kEnumAttribute;
    case AttributeKind::message: return MFn::kMessageAttribute;
  }
  return MFn::kAttribute;
}

// Walks up the parent links and inserts each attribute at the front, so the result runs top-down:
// for translateX inside translate it is {translate, translateX}, and depth() is 2. A top-level
// attribute gives just itself. The pointers do not own anything, so the attribute tree must
// outlive the result.
std::vector<const Attribute*> Attribute::chain() const {
  std::vector<const Attribute*> out;
  for (const Attribute* a = this; a;) {
    out.insert(out.begin(), a);
    auto p = a->parent.lock();
    a = p.get();
  }
  return out;
}

// The parent holds its children strongly and the child refers back weakly, so the two do not keep
// each other alive. This attribute must already be owned by a shared_ptr, because shared_from_this
// throws otherwise.
void Attribute::addChild(const std::shared_ptr<Attribute>& child) {
  child->parent = std::static_pointer_cast<Attribute>(shared_from_this());
  children.push_back(child);
}

// Depth first, this attribute before its children and children in the order they were added, so
// with duplicate names the first one met wins.
std::shared_ptr<Attribute> Attribute::find(std::string_view name) {
  if (isNamed(name)) return std::static_pointer_cast<Attribute>(shared_from_this());
  for (auto& c : children)
    if (auto found = c->find(name)) return found;
  return nullptr;
}

namespace {

// value truncated, as an integer of type T holds it.
template <class T>
double truncatedTo(double value, bool* clamped) {
  const bool fits = numberFits<T>(value);
  // The flag is only ever raised, not cleared, so a caller must start it at false and can then use
  // one flag across several values. Dropping a fraction does not raise it: as a short, 2.9 becomes
  // 2 with the flag untouched, while 40000 becomes 32767 and raises it.
  if (!fits && clamped) *clamped = true;
  return fits ? std::trunc(value) : double(fitNumber<T>(value));
}

}  // namespace

double Attribute::roundToType(double value, bool* clamped) const {
  // Enums are handled before the next test, which returns every other non-numeric kind unchanged.
  if (kind == AttributeKind::enumeration) return truncatedTo<short>(value, clamped);
  if (kind != AttributeKind::numeric) return value;
  switch (numericType) {
    // Tested against zero rather than truncated, so 0.25 gives 1 and not 0.
    case MFnNumericData::kBoolean: return value != 0.0 ? 1.0 : 0.0;
    case MFnNumericData::kByte:
    case MFnNumericData::kChar: return truncatedTo<signed char>(value, clamped);
    case MFnNumericData::kShort: return truncatedTo<short>(value, clamped);
    case MFnNumericData::kLong: return truncatedTo<int>(value, clamped);
    case MFnNumericData::kFloat:
      // Only the range counts here. The precision lost in going to float is not reported.
      if (!numberFits<float>(value) && clamped) *clamped = true;
      return static_cast<double>(fitNumber<float>(value));
    default: return value;
  }
}

std::string Attribute::typeText() const {
  // Only compounds look at the array flag; an array of any other kind reports the type of one
  // element.
  switch (kind) {
    case AttributeKind::compound: return array ? "TdataCompound" : "compound";
    case AttributeKind::matrix: return "matrix";
    case AttributeKind::enumeration: return "enum";
    case AttributeKind::message: return "message";
    case AttributeKind::numeric:
      switch (numericType) {
        case MFnNumericData::kBoolean: return "bool";
        case MFnNumericData::kByte: return "byte";
        case MFnNumericData::kChar: return "char";
        case MFnNumericData::kShort: return "short";
        case MFnNumericData::kLong: return "long";
        case MFnNumericData::kFloat: return "float";
        case MFnNumericData::kDouble: return "double";
        default: return "double";
      }
    case AttributeKind::typed:
      switch (dataType) {
        case MFnData::kString: return "string";
        case MFnData::kIntArray: return "Int32Array";
        case MFnData::kDoubleArray: return "doubleArray";
        case MFnData::kMesh: return "mesh";
        case MFnData::kMatrix: return "matrix";
        default: return "data";
      }
  }
  return "unknown";
}

std::shared_ptr<Attribute> makeNumericAttribute(std::string longName, std::string shortName,
                                                MFnNumericData::Type type, double defaultValue) {
  auto a = std::make_shared<Attribute>();
  a->longName = std::move(longName);
  a->shortName = std::move(shortName);
  a->kind = AttributeKind::numeric;
  a->numericType = type;
  // roundToType reads kind and numericType, so both must be set before this line. A default of 1.7
  // for a kLong attribute is stored as 1.
  a->defaultValue = a->roundToType(defaultValue);
  return a;
}

std::shared_ptr<Attribute> makeTypedAttribute(std::string longName, std::string shortName,
                                              MFnData::Type type) {
  // defaultValue is left empty, so an unset plug of a typed attribute has no string or data object
  // to fall back on.
  auto a = std::make_shared<Attribute>();
  a->longName = std::move(longName);
  a->shortName = std::move(shortName);
  a->kind = AttributeKind::typed;
  a->dataType = type;
  return a;
}

std::shared_ptr<Attribute> makeCompoundAttribute(std::string longName, std::string shortName) {
  auto a = std::make_shared<Attribute>();
  a->longName = std::move(longName);
  a->shortName = std::move(shortName);
  a->kind = AttributeKind::compound;
  return a;
}

std::shared_ptr<Attribute> makeMatrixAttribute(std::string longName, std::string shortName) {
  auto a = std::make_shared<Attribute>();
  a->longName = std::move(longName);
  a->shortName = std::move(shortName);
  a->kind = AttributeKind::matrix;
  // Identity rather than zeros, so a matrix that was never set leaves points where they are.
  a->defaultValue = identityMatrix16();
  return a;
}

std::shared_ptr<Attribute> makeDouble3Attribute(const std::string& longName,
                                                const std::string& shortName, double defaultValue) {
  auto parent = makeCompoundAttribute(longName, shortName);
  // The kind stays compound, so this type only marks the attribute as a triple. roundToType and
  // typeText do not look at it, and the numbers belong to the three children.
  parent->numericType = MFnNumericData::k3Double;
  for (const char* axis : {"X", "Y", "Z"}) {
    // Shifts the capital to lower case: 'X' is 23 places after 'A', which gives 'x'. With the
    // names rotatePivot and rp, the first child is rotatePivotX, short name rpx. The loop order
    // also fixes the child order as x, y, z.
    std::string lower(1, static_cast<char>(axis[0] - 'A' + 'a'));
    parent->addChild(makeNumericAttribute(longName + axis, shortName + lower,
                                          MFnNumericData::kDouble, defaultValue));
  }
  return parent;
}

}  // namespace host
