// MObjectHandle's validity test.
#include "scene/Node.h"

#include <maya/MObjectHandle.h>

#include <functional>

// An expired object is invalid, a node must also be in the scene, and other live objects are
// valid.
bool MObjectHandle::isValid() const {
  auto o = object_.lock();
  if (!o) return false;
  if (auto* node = dynamic_cast<host::Node*>(o.get())) return node->inScene();
  return true;
}

// Hashes the live address, so the result changes once the object expires.
unsigned int MObjectHandle::hashCode() const {
  return static_cast<unsigned int>(std::hash<const void*>()(object_.lock().get()));
}
