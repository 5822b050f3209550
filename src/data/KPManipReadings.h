// What the stroke engine reads from the live manipulator node without knowing its class: the
// latest tablet sample and the values of the three brush ramps. The manipulator node defines
// these functions; the engine only holds a pointer to the node.
#pragma once

#include <maya/MRampAttribute.h>
#include <maya/MStatus.h>

#include <cstdint>

class KelpraManipNode;

// The latest tablet reading the manipulator's event filter recorded.
struct KPTabletSample {
  double pressure = 1.0;        // 0 .. 1
  int32_t xTilt = 0;            // degrees
  int32_t yTilt = 0;            // degrees
  bool active = false;          // the pen (or the mouse button) is down
  int32_t pointerType = 0;      // 1 pen, 2 cursor, 3 eraser; 0 unknown or a mouse
  bool pointerTypeSet = false;  // false until the first tablet or mouse press
};

enum class KPBrushRamp { kValueEnvelope, kRadiusEnvelope, kFallOff };

namespace KPManipReadings {

// The node's latest tablet sample; the default sample for a null node.
KPTabletSample tabletSample(const KelpraManipNode* node);
// Sets or clears the node's tabletActive; nothing for a null node.
void setTabletActive(KelpraManipNode* node, bool active);
// The value of one of the node's ramps at `position` (0 .. 1). Fails, leaving `value`, for a
// null node or a ramp not bound to the node yet.
MStatus rampValueAt(KelpraManipNode* node, KPBrushRamp ramp, float position, float& value);
// One of the node's ramps, for reading its entries; null for a null node or a ramp not bound
// to the node yet.
MRampAttribute* rampOf(KelpraManipNode* node, KPBrushRamp ramp);

}  // namespace KPManipReadings
