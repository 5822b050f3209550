// MObjectHandle: watches an object without keeping it alive, and tells whether it still exists
// (isAlive) and is still part of the scene (isValid).
#pragma once

#include <maya/MObject.h>

#include <memory>

class MObjectHandle {
 public:
  MObjectHandle() = default;
  MObjectHandle(const MObject& object) : object_(object.object()) {}
  MObjectHandle& operator=(const MObject& object) {
    object_ = object.object();
    return *this;
  }

  // The object, or a null object once it is gone.
  MObject object() const { return MObject(object_.lock()); }
  MObject objectRef() const { return object(); }
  // The object still exists (something still holds it).
  bool isAlive() const { return !object_.expired(); }
  // Alive, and for a node: not deleted from the scene.
  bool isValid() const;
  unsigned int hashCode() const;

  bool operator==(const MObject& object) const { return object_.lock() == object.object(); }
  bool operator!=(const MObject& object) const { return !(*this == object); }
  bool operator==(const MObjectHandle& other) const { return object() == other.object(); }
  bool operator!=(const MObjectHandle& other) const { return !(*this == other); }

 private:
  std::weak_ptr<host::Object> object_;
};
