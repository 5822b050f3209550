// MFnBase: the base of the function sets, which operate on the object they are attached to.
#pragma once

#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

class MFnBase {
 public:
  MFnBase() = default;
  virtual ~MFnBase() = default;

  // The kind of object this function set works on.
  virtual MFn::Type type() const { return MFn::kBase; }
  // True when an object of this kind can be handled by this function set.
  bool hasObj(MFn::Type type) const;
  bool hasObj(const MObject& object) const;
  // Attaches the function set; fails with kInvalidParameter for an object of another kind.
  MStatus setObject(const MObject& object);
  MObject object(MStatus* status = nullptr) const;

 protected:
  // Checked attach used by the constructors of the derived sets.
  MStatus attach(const MObject& object, MStatus* status);
  MObject object_;
};
