// host::MeshDataObject: a mesh held as a value (MFn::kMeshData), as plugs and undo snapshots
// pass meshes around. Copies share the mesh's unchanged storage.
#pragma once

#include "scene/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace host {

class Mesh;

class MeshDataObject : public Object {
 public:
  explicit MeshDataObject(std::shared_ptr<Mesh> mesh) : mesh(std::move(mesh)) {}
  MFn::Type apiType() const override { return MFn::kMeshData; }

  // A new data object with a copy of the mesh (copy-on-write storage, so cheap).
  std::shared_ptr<MeshDataObject> copy() const;

  std::shared_ptr<Mesh> mesh;  // never null
};

// Plain data objects for typed attributes.
class IntArrayDataObject : public Object {
 public:
  MFn::Type apiType() const override { return MFn::kIntArrayData; }
  std::vector<int> values;
};

class DoubleArrayDataObject : public Object {
 public:
  MFn::Type apiType() const override { return MFn::kDoubleArrayData; }
  std::vector<double> values;
};

class StringDataObject : public Object {
 public:
  MFn::Type apiType() const override { return MFn::kStringData; }
  std::string text;
};

}  // namespace host
