// KelpraManipNode: the manipulator node the sculpt context attaches to itself. It holds the
// three brush ramps (value envelope, radius envelope, falloff) as attributes of a live node and
// the latest tablet reading, which its embedded event filter records.
#pragma once

#include <maya/MObject.h>
#include <maya/MPxManipulatorNode.h>
#include <maya/MRampAttribute.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <cstdint>

#include "ui/KPQtEvent.h"

class KelpraManipNode : public MPxManipulatorNode {
 public:
  KelpraManipNode() = default;
  ~KelpraManipNode() override = default;

  // Asks for hover moves and points the tablet filter at this node.
  void postConstructor() override;
  // The base operation; reports success whatever it answered.
  MStatus connectToDependNode(const MObject& node) override;

  // Binds the three ramps to `nodeObject`. Always succeeds.
  MStatus initAllRampAttributes();
  // Leaves one entry, at position 0 with value 1, keeping its interpolation. kNotImplemented,
  // changing nothing, for a ramp with one entry or none.
  MStatus clearRampAttr(MRampAttribute& ramp);
  // Clears the ramp, then loads a ramp entry string ("value,position,interpolation" groups).
  // Fails for fewer than three numbers (the ramp stays cleared) and for a trailing incomplete
  // group (only the first group is loaded).
  MStatus setRampAttrEntries(MString text, MRampAttribute& ramp);

  static void* creator();
  // Adds the curve ramps "valueEnvelope" (ve), "radiusEnvelope" (re), "fallOffRamp" (fo).
  static MStatus initialize();

  MRampAttribute valueEnvelopeAttr;
  MRampAttribute radiusEnvelopeAttr;
  MRampAttribute fallOffRampAttr;
  MObject nodeObject;  // the node's own object, set by the context that made it
  KPQtEvent tabletFilter;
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
