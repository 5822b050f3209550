// STPSCtxData: the one record of tool settings and stroke state. The settings half is copied
// from the "KPOption_" option variables; the state half is written by the context, the stroke
// engine and the drawing code while the tool runs.
#pragma once

#include <maya/MColor.h>
#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTimer.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <cstdint>
#include <vector>

#include "data/STPos.h"
#include "data/STStackAvg.h"

class KelpraManipNode;

// A set of mirror axes.
enum STReflectAxis : int32_t {
  kReflectNone = 0,
  kReflectX = 1,
  kReflectY = 2,
  kReflectZ = 3,
  kReflectXY = 4,
  kReflectXZ = 5,
  kReflectYZ = 6,
  kReflectXYZ = 7,
};

// The space mirroring happens in: 0 the mesh's object space, anything else world space.
struct STSpace {
  int32_t value = 0;
  bool isObjectSpace() const { return value == 0; }
};

// The grab rotation axis: 0 X, 1 Y, 2 Z, 3 the first caller-supplied vector, 4 or more the second.
struct STPSToolVector {
  int32_t value = 0;
};

// The entries of a ramp as its entry string carries them: one value, position and
// interpolation code (0 none, 1 linear, 2 smooth, 3 spline) per entry.
struct STRampEntries {
  MFloatArray values;
  MFloatArray positions;
  MIntArray interpolations;
  unsigned trailingPieces = 0;  // pieces after the last complete group (0 for a sound text)
};

class STPSCtxData {
 public:
  STPSCtxData();
  virtual ~STPSCtxData();
  STPSCtxData(const STPSCtxData&) = delete;
  STPSCtxData& operator=(const STPSCtxData&) = delete;

  // Settings, in declaration order. Each one read from an option variable has its row, with its
  // default, in STPSSettingsTable; the constructor applies those defaults.
  int32_t vertexAreaSelection{};  // also from "KPOption_vertexSearchArea", which wins
  STSpace reflectSpace;
  int32_t mode{};
  int32_t vectorType{};
  int32_t valueEnvelopeMode{};
  int32_t radiusEnvelopeMode{};
  STReflectAxis reflectAxis = kReflectNone;  // from reflectAxisX, reflectAxisZ, reflectAxisY
  MString valueEnvelope;  // ramp entry strings, read when the envelopes are loaded
  MString radiusEnvelope;
  MString fallOffRamp;
  double valueEnvelopeTime{};
  double radiusEnvelopeTime{};
  double valueEnvelopeDistance{};
  double radiusEnvelopeDistance{};
  int16_t cursorRadius{};
  float vertexSize{};
  float lineWidth = 2.0f;  // not an option variable
  float normalDisplayScale{};
  bool displayCenterNormal{};
  MColor vertexColor{};
  MColor maskColor{};
  MColor grabRotateColor{};
  STPSToolVector grabRotateAxis;
  STReflectAxis grabScaleAxis = kReflectXYZ;  // from grabScaleAxisX, grabScaleAxisY, grabScaleAxisZ
  int32_t centerNormalStackSize{};
  double value{};  // working copies during a stroke: value, radius, spacing, maskScale
  double hValue{};
  double fallOff{};
  double radius{};
  double spacing{};
  double smoothScale{};
  double pinchScale{};
  double smearScale{};
  double flatScale{};
  double bulgeScale{};
  double maskScale{};
  double accumCapValue{};
  bool reflectAxisX{}, reflectAxisY{}, reflectAxisZ{};
  bool grabScaleAxisX{}, grabScaleAxisY{}, grabScaleAxisZ{};
  bool projectReflection{};
  bool flipReflectedGrabRotation{};
  bool useAccumCap{};
  bool useAccumulation{};
  bool useMask{};
  bool realtimeUpdate{};
  bool useValueEnvelope{}, useRadiusEnvelope{};
  bool continuousMouse{};
  bool tabletPressureToValue{}, tabletPressureToRadius{};
  bool tabletPressureToSpacing{}, tabletPressureToMask{};
  double tabletPressureValueScale{}, tabletPressureRadiusScale{};
  double tabletPressureSpacingScale{}, tabletPressureMaskScale{};
  int32_t tabletPressureModeValue{}, tabletPressureModeRadius{};
  int32_t tabletPressureModeSpacing{}, tabletPressureModeMask{};
  int32_t tabletAssignEraserTool{};
  int32_t tabletAssignAttrValue{}, tabletAssignAttrRadius{};
  int32_t tabletAssignAttrSpacing{}, tabletAssignAttrMask{};
  double continuousThreshold{};
  double dSubdivAreaTolerance{};

  // Base copies: set at the end of every settings read, restored after every stroke.
  int32_t baseMode = 0;
  int32_t baseVectorType = 1;
  double baseValue = 1.0;
  double baseRadius = 0.0;
  double baseSpacing = 1.0;
  double baseMaskScale = 1.0;

  // Tool and stroke state.
  bool contextReady = false;
  bool meshesAvailable = false;
  bool strokeActive = false;
  bool committingStroke = false;
  bool shiftHeld = false, controlHeld = false;
  STPos<short> cursorPosition;
  bool drawFeedback = false;
  bool selectionDrawable = false;
  bool showCenterNormal = true;
  MTimer strokeTimer;
  double strokeTime = 0.0;
  double valueEnvelopeTravel = 1.0, radiusEnvelopeTravel = 1.0;
  float valueEnvelopePosition = 0.0f, radiusEnvelopePosition = 0.0f;
  bool strokeAnchored = false, travelStarted = false, firstNormalStored = false;
  // The host meshes hold every move of the stroke so far (each step wrote its own), so a
  // realtime write of the next step's moves is enough.
  bool hostHoldsStroke = true;
  bool grabSelectionDone = false;
  double grabDistance = 0.0;
  bool grabDistanceSet = false;
  STPos<short> trackAnchor;
  int16_t trackSize = 100;
  bool sweepTracking = false, scaleTracking = false;
  STPos<short> sweepCenter, sweepStart, sweepOrigin, sweepPoint;
  double sweepAngle = 0.0, sweepStartAngle = 0.0, sweepPreviousAngle = 0.0;
  int32_t sweepSkip = 0, sweepTurns = 0;
  std::vector<STPos<short>> scaleSquare;
  bool showSweep = false, showScaleSquare = false;
  std::vector<MVectorArray> normalStacks;
  std::vector<MVector> averagedCenterNormals;
  std::vector<stu::STStackAvg<MVector>> directionStacks;
  MVectorArray brushNormals;
  MPointArray grabPivots;

  // The mirror-axis code of three flags: none 0, first 1, second 2, third 3, first and second
  // 4, first and third 5, second and third 6, all 7.
  static STReflectAxis getReflectAxis(const bool& first, const bool& second, const bool& third);
  // The grab rotation axis: the X, Y or Z unit vector for 0, 1, 2; `a` for 3; `b` otherwise.
  static MVector getRotateVector(const MVector& a, const MVector& b, const STPSToolVector& axis);

  // Copies the existing "KPOption_" variables of the settings reader's rows into the record,
  // and the three stencil settings into the given fields; then computes the mirror-axis codes
  // and sets the base copies. Missing variables leave their field. Never fails.
  MStatus getSettings(MString& stencilImageFile, MString& stencilPolyNode, bool& useStencil);

  // Recomputes the working value, radius, spacing and mask rate of the next dab from the base
  // copies, the envelopes and the manipulator's tablet sample (null: no tablet). Never fails.
  MStatus doParameterScaling(KelpraManipNode* manip);

  // Splits a ramp entry string ("value,position,interpolation" groups, comma separated).
  // Fails for fewer than three pieces and for more groups than a ramp may hold
  // (kelpra::limits::kRampEntries); pieces after the last complete group are counted in
  // `trailingPieces` and not returned.
  static MStatus parseRampEntryString(const MString& text, STRampEntries& entries);
  // The entry string of the given entries.
  static MString rampEntryString(const STRampEntries& entries);
};
