// host::Object: the base of everything an MObject can stand for, and the MFn type ancestry.
#pragma once

#include <maya/MFn.h>
#include <maya/MObject.h>

#include <memory>

namespace host {

// The kind a type code directly derives from (kBase for the roots, kInvalid for kInvalid).
MFn::Type parentFnType(MFn::Type type);
// True when `type` is `wanted` or derives from it.
bool fnTypeIsA(MFn::Type type, MFn::Type wanted);
// "kMesh" for MFn::kMesh.
const char* fnTypeName(MFn::Type type);

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  virtual MFn::Type apiType() const = 0;
  bool hasFn(MFn::Type wanted) const { return fnTypeIsA(apiType(), wanted); }

  MObject handle() { return MObject(shared_from_this()); }

 protected:
  Object() = default;
  Object(const Object&) = default;
  Object& operator=(const Object&) = default;
};

// The object behind a handle as T, or null when the handle is null or of another class.
template <class T>
T* objectAs(const MObject& object) {
  return dynamic_cast<T*>(object.object().get());
}

template <class T>
std::shared_ptr<T> sharedObjectAs(const MObject& object) {
  return std::dynamic_pointer_cast<T>(object.object());
}

}  // namespace host
