// KPMeshOps: the stroke engine. It opens a stroke on the cached mesh under the pointer (record
// refreshed, per-stroke state reset, one history snapshot of every cached mesh), turns each
// pointer sample into a dab, and closes the stroke (working parameters restored, every cached
// mesh written back). All its state lives in the settings record, the mesh records and the
// static members below.
#pragma once

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include "stroke/KPInputEvent.h"

class KelpraManipNode;
class STPSCtxData;
class STPSMeshStack;

class KPMeshOps {
 public:
  // Opens a stroke at the press: fails, changing nothing but controlHeld, when no cached mesh
  // lies under the pointer. The press is the stroke's first dab; its result is not passed on.
  MStatus initProcess(KPInputEvent& event);
  // One dab of the brush modes at the sample.
  MStatus processMesh(KPInputEvent& event);
  // One step of the grab brush at the sample.
  MStatus processGrabMesh(KPInputEvent& event);
  // Closes the stroke: working parameters, mode and vector type back to their settings, the
  // manipulator's tablet contact cleared, every cached mesh written to the host.
  void finalizeProcessMesh();

  // The live manipulator node (null when none) and its host object.
  static KelpraManipNode* manipPtr;
  static MObject manipObj;
  // The sculpt singletons the engine works on.
  static STPSCtxData* const Context;
  static STPSMeshStack* const Meshes;
};
