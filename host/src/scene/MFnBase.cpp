// MFnBase: attaching function sets to objects.
#include "scene/Object.h"

#include <maya/MFnBase.h>

// The order of the arguments matters: t is the object's type and type() the function set's, and
// swapping them would ask the opposite question.
bool MFnBase::hasObj(MFn::Type t) const { return host::fnTypeIsA(t, type()); }

bool MFnBase::hasObj(const MObject& object) const {
  return !object.isNull() && hasObj(object.apiType());
}

MStatus MFnBase::setObject(const MObject& object) {
  // A failed attach also drops the earlier object, so the set cannot go on working with it after
  // an error.
  if (!hasObj(object)) {
    object_ = MObject();
    return MStatus(MS::kInvalidParameter, MString("Object of type ") + object.apiTypeStr() +
                                              " does not fit this function set");
  }
  object_ = object;
  return MS::kSuccess;
}

MObject MFnBase::object(MStatus* status) const {
  if (status)
    *status = object_.isNull() ? MStatus(MS::kInvalidParameter, "No object attached") : MStatus();
  return object_;
}

MStatus MFnBase::attach(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
  return s;
}
