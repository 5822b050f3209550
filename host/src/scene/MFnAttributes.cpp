// The attribute function sets: MFnAttribute flags and the typed, numeric, compound, matrix and
// enum attribute factories.
#include "scene/Attribute.h"
#include "scene/MeshData.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>

#include <algorithm>

using host::Attribute;

namespace {

// Creates attributes and edits them through function sets that each hold one handle, object_. The
// create() methods check the names, build a host attribute, attach the function set to it and
// return the handle, so setters can follow directly. Other methods reach the attribute through
// attr(), which is null when no attribute is attached; they then report an error and give a
// neutral result. Edits go straight into the shared attribute, so other handles to it see them.
void setStatus(MStatus* status, MStatus value) {
  if (status) *status = value;
}

MStatus noAttribute() { return MStatus(MS::kInvalidParameter, "No attribute attached"); }

// Checks the names of a new attribute; the brief name defaults to the full one.
bool checkNames(const MString& fullName, MString& briefName, MStatus* status) {
  // The default is written back through the reference, which is why the create() methods pass a
  // local copy of the brief name.
  if (briefName.isEmpty()) briefName = fullName;
  for (const MString* n : {&fullName, static_cast<const MString*>(&briefName)})
    if (!host::isValidAttributeName(n->asStdString())) {
      // Only a failure is written here; create() reports success itself once the attribute exists.
      setStatus(status, MStatus(MS::kInvalidParameter, "Invalid attribute name: " + *n));
      return false;
    }
  return true;
}

}  // namespace

host::Attribute* MFnAttribute::attr() const { return host::objectAs<Attribute>(object_); }

MString MFnAttribute::name(MStatus* status) const {
  setStatus(status, attr() ? MStatus() : noAttribute());
  return attr() ? MString(attr()->longName) : MString();
}

MString MFnAttribute::shortName(MStatus* status) const {
  setStatus(status, attr() ? MStatus() : noAttribute());
  return attr() ? MString(attr()->shortName) : MString();
}

MObject MFnAttribute::parent(MStatus* status) const {
  setStatus(status, attr() ? MStatus() : noAttribute());
  if (!attr()) return MObject();
  // A top-level attribute gives a null handle with a success status, which tells it apart from
  // having no attribute attached.
  auto p = attr()->parentAttribute();
  return p ? MObject(p) : MObject();
}

// Makes a getter and setter pair for one bool field of the attribute. Without an attribute the
// getter returns false and the setter fails. The macro is needed only for the list below and is
// undefined after it.
#define KP_ATTRIBUTE_FLAG(getter, setter, field)           \
  bool MFnAttribute::getter(MStatus* status) const {       \
    setStatus(status, attr() ? MStatus() : noAttribute()); \
    return attr() && attr()->field;                        \
  }                                                        \
  MStatus MFnAttribute::setter(bool state) {               \
    if (!attr()) return noAttribute();                     \
    attr()->field = state;                                 \
    return MS::kSuccess;                                   \
  }

// The flags are independent: setting one changes neither the others nor the children of a
// compound.
KP_ATTRIBUTE_FLAG(isReadable, setReadable, readable)
KP_ATTRIBUTE_FLAG(isWritable, setWritable, writable)
KP_ATTRIBUTE_FLAG(isStorable, setStorable, storable)
KP_ATTRIBUTE_FLAG(isHidden, setHidden, hidden)
KP_ATTRIBUTE_FLAG(isKeyable, setKeyable, keyable)
KP_ATTRIBUTE_FLAG(isConnectable, setConnectable, connectable)
KP_ATTRIBUTE_FLAG(isArray, setArray, array)
KP_ATTRIBUTE_FLAG(isCached, setCached, cached)
KP_ATTRIBUTE_FLAG(isUsedAsFilename, setUsedAsFilename, usedAsFilename)
KP_ATTRIBUTE_FLAG(usesArrayDataBuilder, setUsesArrayDataBuilder, usesArrayDataBuilder)
KP_ATTRIBUTE_FLAG(indexMatters, setIndexMatters, indexMatters)
#undef KP_ATTRIBUTE_FLAG

// ---- typed

MObject MFnTypedAttribute::create(const MString& fullName, const MString& briefName,
                                  MFnData::Type type, const MObject& defaultData, MStatus* status) {
  MString brief = briefName;
  if (!checkNames(fullName, brief, status)) return MObject();
  auto a = host::makeTypedAttribute(fullName.asStdString(), brief.asStdString(), type);
  // Must come before setDefault(), which works on the attached attribute.
  object_ = MObject(a);
  // Without default data the attribute keeps the default that makeTypedAttribute() gave it.
  if (!defaultData.isNull()) setDefault(defaultData);
  setStatus(status, MStatus());
  return object_;
}

MFnData::Type MFnTypedAttribute::attrType(MStatus* status) const {
  setStatus(status, attr() ? MStatus() : noAttribute());
  return attr() ? attr()->dataType : MFnData::kInvalid;
}

MStatus MFnTypedAttribute::getDefault(MObject& defaultData) {
  if (!attr()) return noAttribute();
  // Cleared first, so a default that is neither an object nor a string comes back as a null handle
  // and not as the caller's old data.
  defaultData = MObject();
  if (auto* o = std::get_if<std::shared_ptr<host::Object>>(&attr()->defaultValue))
    defaultData = MObject(*o);
  if (auto* s = std::get_if<std::string>(&attr()->defaultValue)) {
    // A string default is kept as plain text, so a new data object is made for each call; changing
    // it does not change the attribute. An object default is handed out itself, not as a copy.
    auto d = std::make_shared<host::StringDataObject>();
    d->text = *s;
    defaultData = MObject(d);
  }
  return MS::kSuccess;
}

MStatus MFnTypedAttribute::setDefault(const MObject& defaultData) {
  if (!attr()) return noAttribute();
  // String data is unwrapped to its text, the form getDefault() looks for. Other data is kept by
  // reference to the same object the caller holds.
  if (auto* s = host::objectAs<host::StringDataObject>(defaultData))
    attr()->defaultValue = s->text;
  else
    attr()->defaultValue = defaultData.object();
  return MS::kSuccess;
}

// ---- numeric

MObject MFnNumericAttribute::create(const MString& fullName, const MString& briefName,
                                    MFnNumericData::Type type, double defaultValue,
                                    MStatus* status) {
  MString brief = briefName;
  if (!checkNames(fullName, brief, status)) return MObject();
  // These defaults describe a single number; the switch changes them only for the types made of
  // several.
  MFnNumericData::Type childType = MFnNumericData::kInvalid;
  int count = 1;
  // Splits a multiple type into the type of one component and their number: k3Float becomes kFloat
  // and 3.
  switch (type) {
    case MFnNumericData::k2Short:
      childType = MFnNumericData::kShort;
      count = 2;
      break;
    case MFnNumericData::k3Short:
      childType = MFnNumericData::kShort;
      count = 3;
      break;
    case MFnNumericData::k2Long:
      childType = MFnNumericData::kLong;
      count = 2;
      break;
    case MFnNumericData::k3Long:
      childType = MFnNumericData::kLong;
      count = 3;
      break;
    case MFnNumericData::k2Float:
      childType = MFnNumericData::kFloat;
      count = 2;
      break;
    case MFnNumericData::k3Float:
      childType = MFnNumericData::kFloat;
      count = 3;
      break;
    case MFnNumericData::k2Double:
      childType = MFnNumericData::kDouble;
      count = 2;
      break;
    case MFnNumericData::k3Double:
      childType = MFnNumericData::kDouble;
      count = 3;
      break;
    case MFnNumericData::k4Double:
      childType = MFnNumericData::kDouble;
      count = 4;
      break;
    // These values name no type an attribute can have, so creation stops before anything is built
    // and object_ keeps its earlier handle.
    case MFnNumericData::kInvalid:
    case MFnNumericData::kAddr:
    case MFnNumericData::kLast:
      setStatus(status, MStatus(MS::kInvalidParameter, "Unsupported numeric attribute type"));
      return MObject();
    // The remaining types are single numbers and pass through with a count of 1.
    default: break;
  }
  std::shared_ptr<Attribute> a;
  if (count == 1) {
    a = host::makeNumericAttribute(fullName.asStdString(), brief.asStdString(), type, defaultValue);
  } else {
    // Several components become a compound with one numeric child each, so that each component has
    // a plug of its own.
    a = host::makeCompoundAttribute(fullName.asStdString(), brief.asStdString());
    // Keeps the full type on the compound, so unitType() answers k3Double and not the type of a
    // child.
    a->numericType = type;
    // Only triples of float or double use letters; pairs, quadruples and integer triples use
    // digits. A k3Double named size gets sizeX, sizeY and sizeZ, a k2Float gets size0 and size1.
    const char* suffixes = (count == 3 && (childType == MFnNumericData::kDouble ||
                                           childType == MFnNumericData::kFloat))
                               ? "XYZ"
                               : "0123";
    for (int i = 0; i < count; ++i) {
      std::string s(1, suffixes[i]);
      // The suffix goes on both names, keeping the brief names of the children distinct, and each
      // child starts with the same default.
      a->addChild(host::makeNumericAttribute(fullName.asStdString() + s, brief.asStdString() + s,
                                             childType, defaultValue));
    }
  }
  object_ = MObject(a);
  setStatus(status, MStatus());
  return object_;
}

MFnNumericData::Type MFnNumericAttribute::unitType(MStatus* status) const {
  setStatus(status, attr() ? MStatus() : noAttribute());
  return attr() ? attr()->numericType : MFnNumericData::kInvalid;
}

MStatus MFnNumericAttribute::setDefault(double value) {
  if (!attr()) return noAttribute();
  // The components of a compound hold the numbers, so the value goes to each child, rounded to
  // that child's own type.
  if (attr()->kind == host::AttributeKind::compound) {
    for (auto& c : attr()->children) c->defaultValue = c->roundToType(value);
    return MS::kSuccess;
  }
  attr()->defaultValue = attr()->roundToType(value);
  return MS::kSuccess;
}

MStatus MFnNumericAttribute::getDefault(double& value) const {
  if (!attr()) return noAttribute();
  // Reads the attribute's own default and not those of children. A default that is not a number
  // gives 0.0 with a success status.
  auto* d = std::get_if<double>(&attr()->defaultValue);
  value = d ? *d : 0.0;
  return MS::kSuccess;
}

MStatus MFnNumericAttribute::setMin(double value) {
  if (!attr()) return noAttribute();
  // Stored as given, without rounding to the attribute's type or comparing with the maximum.
  attr()->minValue = value;
  return MS::kSuccess;
}

MStatus MFnNumericAttribute::setMax(double value) {
  if (!attr()) return noAttribute();
  attr()->maxValue = value;
  return MS::kSuccess;
}

// The limits are optional values, so a minimum of 0 is distinct from having none.
bool MFnNumericAttribute::hasMin() const { return attr() && attr()->minValue.has_value(); }
bool MFnNumericAttribute::hasMax() const { return attr() && attr()->maxValue.has_value(); }

MStatus MFnNumericAttribute::getMin(double& value) const {
  // hasMin() also covers a missing attribute, so the read below has a value to take. On failure
  // the caller's variable is not touched.
  if (!hasMin()) return MStatus(MS::kFailure, "No minimum set");
  value = *attr()->minValue;
  return MS::kSuccess;
}

MStatus MFnNumericAttribute::getMax(double& value) const {
  if (!hasMax()) return MStatus(MS::kFailure, "No maximum set");
  value = *attr()->maxValue;
  return MS::kSuccess;
}

// ---- compound

MObject MFnCompoundAttribute::create(const MString& fullName, const MString& briefName,
                                     MStatus* status) {
  MString brief = briefName;
  if (!checkNames(fullName, brief, status)) return MObject();
  // The compound starts with the children makeCompoundAttribute() gives it; further ones come
  // through addChild().
  object_ = MObject(host::makeCompoundAttribute(fullName.asStdString(), brief.asStdString()));
  setStatus(status, MStatus());
  return object_;
}

MStatus MFnCompoundAttribute::addChild(const MObject& child) {
  auto c = host::sharedObjectAs<Attribute>(child);
  if (!attr() || !c) return noAttribute();
  // An attribute can belong to one compound only, and not to itself. The same error text serves
  // both cases.
  if (c->parentAttribute() || c.get() == attr())
    return MStatus(MS::kInvalidParameter,
                   MString("Attribute '" + c->longName + "' already has a parent"));
  // Both names of the new child are tried against each existing one, since a clash of either would
  // make a lookup by name ambiguous. The compound is unchanged when this fails.
  for (auto& existing : attr()->children)
    if (existing->isNamed(c->longName) || existing->isNamed(c->shortName))
      return MStatus(MS::kInvalidParameter,
                     MString("Compound already has a child named '" + c->longName + "'"));
  // The child is shared, not copied, so later edits through its own function set also apply inside
  // the compound.
  attr()->addChild(c);
  return MS::kSuccess;
}

unsigned int MFnCompoundAttribute::numChildren(MStatus* status) const {
  setStatus(status, attr() ? MStatus() : noAttribute());
  return attr() ? static_cast<unsigned int>(attr()->children.size()) : 0u;
}

MObject MFnCompoundAttribute::child(unsigned int index, MStatus* status) const {
  // Having no attribute and an index past the last child give the same error; numChildren() can
  // tell them apart by its status.
  if (!attr() || index >= attr()->children.size()) {
    setStatus(status, MStatus(MS::kInvalidParameter, "Child index out of range"));
    return MObject();
  }
  setStatus(status, MStatus());
  return MObject(attr()->children[index]);
}

// ---- matrix

MObject MFnMatrixAttribute::create(const MString& fullName, const MString& briefName, Type,
                                   MStatus* status) {
  MString brief = briefName;
  if (!checkNames(fullName, brief, status)) return MObject();
  // No default value is taken here, so the one set by makeMatrixAttribute() stays.
  object_ = MObject(host::makeMatrixAttribute(fullName.asStdString(), brief.asStdString()));
  setStatus(status, MStatus());
  return object_;
}

// ---- enum

MObject MFnEnumAttribute::create(const MString& fullName, const MString& briefName,
                                 short defaultValue, MStatus* status) {
  MString brief = briefName;
  if (!checkNames(fullName, brief, status)) return MObject();
  // Built field by field without a factory function; what is not assigned here keeps the initial
  // value of Attribute.
  auto a = std::make_shared<Attribute>();
  a->longName = fullName.asStdString();
  a->shortName = brief.asStdString();
  a->kind = host::AttributeKind::enumeration;
  a->numericType = MFnNumericData::kShort;
  // Held as a double like the numeric defaults, so 2 is stored as 2.0. It cannot be checked
  // against the fields, as none have been added yet.
  a->defaultValue = static_cast<double>(defaultValue);
  object_ = MObject(a);
  setStatus(status, MStatus());
  return object_;
}

MStatus MFnEnumAttribute::addField(const MString& name, short value) {
  if (!attr()) return noAttribute();
  // Names and values must both be unique, so that lookups either way have one answer. After red =
  // 0, both blue = 0 and red = 1 are refused.
  for (auto& [n, v] : attr()->enumFields)
    if (n == name.asStdString() || v == value)
      return MStatus(MS::kInvalidParameter,
                     "Enum field " + name + " or its value is already defined");
  // Values need not be consecutive or in order; fields are kept in the order they were added.
  attr()->enumFields.push_back({name.asStdString(), value});
  return MS::kSuccess;
}

MString MFnEnumAttribute::fieldName(short value, MStatus* status) const {
  if (attr())
    for (auto& [n, v] : attr()->enumFields)
      if (v == value) {
        setStatus(status, MStatus());
        return MString(n);
      }
  // Also reached when no attribute is attached, so the status does not separate that case from an
  // unknown value.
  setStatus(status, MStatus(MS::kNotFound, "No enum field with that value"));
  return MString();
}

// Returns the field's value, not its position: with low = 5 and high = 10, high gives 10. A failed
// lookup gives 0, which may also be a real value, so callers need the status to tell them apart.
short MFnEnumAttribute::fieldIndex(const MString& name, MStatus* status) const {
  if (attr())
    for (auto& [n, v] : attr()->enumFields)
      if (n == name.asStdString()) {
        setStatus(status, MStatus());
        return v;
      }
  setStatus(status, MStatus(MS::kNotFound, "No enum field named " + name));
  return 0;
}

MStatus MFnEnumAttribute::setDefault(short value) {
  if (!attr()) return noAttribute();
  // The value is not compared with the defined fields, so the default may be set before its field
  // is added.
  attr()->defaultValue = static_cast<double>(value);
  return MS::kSuccess;
}
