// MFnAttribute: names and flags of an attribute (readable, writable, storable, hidden,
// keyable, connectable, array ...).
#pragma once

#include <maya/MFnBase.h>
#include <maya/MString.h>

namespace host {
// Gives access to the names and flags of the attribute that the function set is attached to. The
// base class holds the attached object, and attr() turns it into the host's attribute, or null.
// Getters report failure through an optional status pointer, setters through their return value.
class Attribute;
}

class MFnAttribute : public MFnBase {
 public:
  MFnAttribute() = default;
  // While this body runs, type() resolves to this class, not to a derived one.
  // MFnCompoundAttribute therefore starts from the default constructor and calls attach() in its
  // own body, where its own type() is in force.
  explicit MFnAttribute(const MObject& attribute, MStatus* status = nullptr) {
    attach(attribute, status);
  }
  MFn::Type type() const override { return MFn::kAttribute; }

  MString name(MStatus* status = nullptr) const;
  MString shortName(MStatus* status = nullptr) const;
  // The compound the attribute is a child of, or a null object.
  MObject parent(MStatus* status = nullptr) const;

  bool isReadable(MStatus* status = nullptr) const;
  bool isWritable(MStatus* status = nullptr) const;
  bool isStorable(MStatus* status = nullptr) const;
  bool isHidden(MStatus* status = nullptr) const;
  bool isKeyable(MStatus* status = nullptr) const;
  bool isConnectable(MStatus* status = nullptr) const;
  bool isArray(MStatus* status = nullptr) const;
  bool isCached(MStatus* status = nullptr) const;
  bool isUsedAsFilename(MStatus* status = nullptr) const;
  bool usesArrayDataBuilder(MStatus* status = nullptr) const;
  bool indexMatters(MStatus* status = nullptr) const;

  MStatus setReadable(bool state);
  MStatus setWritable(bool state);
  MStatus setStorable(bool state);
  MStatus setHidden(bool state);
  MStatus setKeyable(bool state);
  MStatus setConnectable(bool state);
  MStatus setArray(bool state);
  MStatus setCached(bool state);
  MStatus setUsedAsFilename(bool state);
  MStatus setUsesArrayDataBuilder(bool state);
  MStatus setIndexMatters(bool state);
  MStatus setChannelBox(bool state) { return object_.isNull() ? MStatus(MS::kFailure) : MStatus(); }

 protected:
  // The attribute attached, or null.
  host::Attribute* attr() const;
};
