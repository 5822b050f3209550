// KelpraManipNode: the manipulator node the sculpt context attaches to itself. It holds the
// three brush ramps (value envelope, radius envelope, falloff) as attributes of a live node and
// the latest tablet reading, which its embedded event filter records.
#pragma once

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MPxManipulatorNode.h>
#include <maya/MRampAttribute.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <cstdint>

#include "ui/KPTabletFilter.h"

class STPSMeshData;
class STPSMeshStack;

class KelpraManipNode : public MPxManipulatorNode {
 public:
  KelpraManipNode() = default;
  ~KelpraManipNode() override = default;

  // Asks for hover moves and points the tablet filter at this node.
  void postConstructor() override;
  // The base operation; reports success whatever it answered.
  MStatus connectToDependNode(const MObject& node) override;

  // Lets go of everything that holds the node itself (its own object, the ramps bound to it)
  // and takes its tablet filter off the main window: called when the node stops being the
  // live manipulator, so deleting it frees it and no filter of it outlives the plug-in.
  void detach();
  // Binds the three ramps to `nodeObject`. Always succeeds.
  MStatus initAllRampAttributes();
  // Leaves one entry, at position 0 with value 1, keeping its interpolation. kNotImplemented,
  // changing nothing, for a ramp with one entry or none.
  MStatus clearRampAttr(MRampAttribute& ramp);
  // Clears the ramp, then loads a ramp entry string ("value,position,interpolation" groups).
  // Fails for fewer than three numbers (the ramp stays cleared) and for a trailing incomplete
  // group (only the first group is loaded).
  MStatus setRampAttrEntries(MString text, MRampAttribute& ramp);

  // The cached mesh whose visible surface the pointer ray hits nearest to the ray's origin
  // (the first in stack order on a tie); it becomes the stack's current mesh. `hitPoint`
  // (object space) and `hitFace` receive the hit when given. Null, with a failure status, for
  // an empty stack or no hit.
  STPSMeshData* getMeshUnderCursor(STPSMeshStack& stack, MStatus* status, MPoint* hitPoint,
                                   int* hitFace);
  // Hover: the brush centres follow the pointer over the cached meshes. Fails when the tool is
  // not ready, and (clearing the feedback, asking for no redraw) during a stroke that updates
  // the mesh live.
  MStatus doMove(M3dView& view, bool& refresh) override;
  // The brush feedback in the legacy viewport.
  void draw(M3dView& view, const MDagPath& path, M3dView::DisplayStyle style,
            M3dView::DisplayStatus status) override;

  static void* creator();
  // Adds the curve ramps "valueEnvelope" (ve), "radiusEnvelope" (re), "fallOffRamp" (fo).
  static MStatus initialize();

  MRampAttribute valueEnvelopeAttr;
  MRampAttribute radiusEnvelopeAttr;
  MRampAttribute fallOffRampAttr;
  MObject nodeObject;           // the node's own object, set by the context that made it
  KPTabletFilter tabletFilter;  // a KPQtEvent, made with the node
  double tabletPressure = 1.0;
  int32_t tabletXTilt = 0;
  int32_t tabletYTilt = 0;
  bool tabletActive = false;
  int32_t tabletPointerType = 0;      // 3 is the pen's eraser end
  bool tabletPointerTypeSet = false;  // false until the first tablet event or mouse press

  static MTypeId id;  // 0x11CE42
  static MString drawDbClass;
  static MString drawRegId;
  static MObject valueEnvelopeObj;
  static MObject radiusEnvelopeObj;
  static MObject fallOffRampObj;
};
