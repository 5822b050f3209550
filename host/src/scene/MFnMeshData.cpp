// MFnMeshData: creating mesh data objects.
#include <maya/MFnMeshData.h>

#include "scene/MeshAccess.h"

// Attaches the function set to mesh data, given or newly created; create returns its object even
// when attaching fails.
MFnMeshData::MFnMeshData(const MObject& object, MStatus* status) { attach(object, status); }

MObject MFnMeshData::create(MStatus* status) {
  MObject data = host::createMeshData();
  const MStatus s = setObject(data);
  if (status) *status = s;
  return data;
}
