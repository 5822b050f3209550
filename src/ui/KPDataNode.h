// KPDataNode: the "KPSculptData" dependency node. It carries the three brush ramps as curve ramp
// attributes so the interface scripts can show and edit them with the host's ramp widgets; the
// plug-in itself never reads it.
#pragma once

#include <maya/MDataBlock.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>
#include <maya/MStatus.h>
#include <maya/MTypeId.h>

class KPDataNode : public MPxNode {
 public:
  KPDataNode() = default;
  ~KPDataNode() override = default;

  // Nothing is computed from the ramps; every plug is left as it is.
  MStatus compute(const MPlug& plug, MDataBlock& block) override;

  static void* creator();
  // Adds "valueEnvelope" (ve), "radiusEnvelope" (re) and "fallOffRamp" (fo), in this order.
  static MStatus initialize();

  static MTypeId id;  // 0x11CE43
  static MObject atValueEnvelope;
  static MObject atRadiusEnvelope;
  static MObject atFallOffRamp;
};
