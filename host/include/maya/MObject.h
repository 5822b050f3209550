// MObject: a handle to a host object (a node, an attribute, a piece of data, a plug-in).
// Handles compare by identity; a node stays alive while handles to it exist, even once deleted.
#pragma once

#include <maya/MFn.h>

#include <memory>

namespace host {
class Object;
}

class MObject {
 public:
  MObject() = default;
  // Wraps a host object (host side only; the plug-in gets its handles from the host).
  explicit MObject(std::shared_ptr<host::Object> object) : object_(std::move(object)) {}

  bool isNull() const { return object_ == nullptr; }
  // kInvalid for a null handle.
  MFn::Type apiType() const;
  // True when the object is of the given kind or derives from it.
  bool hasFn(MFn::Type type) const;
  // The name of apiType(), e.g. "kMesh".
  const char* apiTypeStr() const;

  bool operator==(const MObject& other) const { return object_ == other.object_; }
  bool operator!=(const MObject& other) const { return object_ != other.object_; }

  static const MObject kNullObj;

  // The host object behind the handle (host side).
  const std::shared_ptr<host::Object>& object() const { return object_; }

 private:
  std::shared_ptr<host::Object> object_;
};
