// host::Attribute: the description of one attribute of a node (kind, value type, names, flags,
// compound children) and host::Value, what a plug of it holds.
#pragma once

#include "scene/Object.h"

#include <maya/MFnData.h>
#include <maya/MFnNumericData.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host {

// A 4×4 matrix by rows, as attribute values store it.
using Matrix16 = std::array<double, 16>;
Matrix16 identityMatrix16();

// What one plug holds: nothing (the attribute's default applies), a number (bool, short, int,
// float and double are all kept as double, rounded to the attribute's type when set), a string,
// a matrix, or a data object (int array, mesh ...).
using Value = std::variant<std::monostate, double, std::string, Matrix16, std::shared_ptr<Object>>;

enum class AttributeKind { numeric, typed, compound, matrix, enumeration, message };

class Attribute : public Object {
 public:
  MFn::Type apiType() const override;

  std::string longName;
  std::string shortName;
  AttributeKind kind = AttributeKind::numeric;
  MFnNumericData::Type numericType = MFnNumericData::kInvalid;
  MFnData::Type dataType = MFnData::kInvalid;
  Value defaultValue;
  std::vector<std::pair<std::string, short>> enumFields;
  std::optional<double> minValue, maxValue;  // for the interface; values are not clamped

  bool readable = true;
  bool writable = true;
  bool storable = true;
  bool hidden = false;
  bool keyable = false;
  bool connectable = true;
  bool array = false;
  bool usesArrayDataBuilder = false;
  bool cached = true;
  bool usedAsFilename = false;
  bool indexMatters = true;

  std::vector<std::shared_ptr<Attribute>> children;
  std::weak_ptr<Attribute> parent;

  // The attributes from the top-level one down to this one.
  std::vector<const Attribute*> chain() const;
  std::size_t depth() const { return chain().size(); }
  std::shared_ptr<Attribute> parentAttribute() const { return parent.lock(); }
  // Adds a compound child (and makes this the child's parent).
  void addChild(const std::shared_ptr<Attribute>& child);
  // This attribute or a descendant named `name` (long or short name), or null.
  std::shared_ptr<Attribute> find(std::string_view name);
  bool isNamed(std::string_view name) const { return name == longName || name == shortName; }

  // A number rounded to what this attribute's numeric type can hold: bool → 0/1; integers
  // truncated and kept within their type (bytes and chars −128 … 127, as asChar reads them;
  // shorts and enums −32768 … 32767; longs the int range; not-a-number → 0); floats rounded to
  // single precision, finite values kept within its finite range. `clamped` (optional) is set
  // when the value was beyond the type's range.
  double roundToType(double value, bool* clamped = nullptr) const;
  // The text of the attribute's type as getAttr -type reports it ("double", "string", ...).
  std::string typeText() const;
};

// Attribute names: letters, digits and underscores, not starting with a digit.
bool isValidAttributeName(std::string_view name);

// Factories used by the function sets and the built-in node types.
std::shared_ptr<Attribute> makeNumericAttribute(std::string longName, std::string shortName,
                                                MFnNumericData::Type type,
                                                double defaultValue = 0.0);
std::shared_ptr<Attribute> makeTypedAttribute(std::string longName, std::string shortName,
                                              MFnData::Type type);
std::shared_ptr<Attribute> makeCompoundAttribute(std::string longName, std::string shortName);
std::shared_ptr<Attribute> makeMatrixAttribute(std::string longName, std::string shortName);

// The (x, y, z) compound of three doubles named NAMEX/NAMEY/NAMEZ (e.g. translate, tx, ty, tz).
std::shared_ptr<Attribute> makeDouble3Attribute(const std::string& longName,
                                                const std::string& shortName, double defaultValue);

}  // namespace host
