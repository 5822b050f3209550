// The settings record: defaults, the option-variable reader and the ramp entry strings.
#include "data/STPSCtxData.h"

#include <maya/MGlobal.h>
#include <maya/MStringArray.h>

namespace {

constexpr int kMaxCentres = 8;
constexpr int kDirectionStackCapacity = 7;

MString optionName(const char* setting) { return MString("KPOption_") + setting; }

void readDouble(const char* setting, double& field) {
  bool exists = false;
  const double v = MGlobal::optionVarDoubleValue(optionName(setting), &exists);
  if (exists) field = v;
}

void readFloat(const char* setting, float& field) {
  bool exists = false;
  const double v = MGlobal::optionVarDoubleValue(optionName(setting), &exists);
  if (exists) field = float(v);
}

void readInt(const char* setting, int32_t& field) {
  bool exists = false;
  const int v = MGlobal::optionVarIntValue(optionName(setting), &exists);
  if (exists) field = v;
}

void readShort(const char* setting, int16_t& field) {
  bool exists = false;
  const int v = MGlobal::optionVarIntValue(optionName(setting), &exists);
  if (exists) field = int16_t(v);
}

void readBool(const char* setting, bool& field) {
  bool exists = false;
  const int v = MGlobal::optionVarIntValue(optionName(setting), &exists);
  if (exists) field = v != 0;
}

void readString(const char* setting, MString& field) {
  bool exists = false;
  const MString v = MGlobal::optionVarStringValue(optionName(setting), &exists);
  if (exists) field = v;
}

// A colour is only taken when its red component exists; green and blue are read as they are.
void readColour(const char* setting, MColor& field) {
  bool exists = false;
  const MString base = optionName(setting);
  const double r = MGlobal::optionVarDoubleValue(base + "R", &exists);
  if (!exists) return;
  const double g = MGlobal::optionVarDoubleValue(base + "G");
  const double b = MGlobal::optionVarDoubleValue(base + "B");
  field = MColor(float(r), float(g), float(b), 1.0f);
}

}  // namespace

STPSCtxData::STPSCtxData()
    : scaleSquare(4),
      normalStacks(kMaxCentres),
      averagedCenterNormals(kMaxCentres, MVector(0.0, 0.0, 0.0)),
      directionStacks(kMaxCentres, stu::STStackAvg<MVector>(kDirectionStackCapacity)),
      brushNormals(kMaxCentres, MVector(0.0, 0.0, 0.0)) {}

STPSCtxData::~STPSCtxData() = default;

STReflectAxis STPSCtxData::getReflectAxis(const bool& first, const bool& second,
                                          const bool& third) {
  if (first && second && third) return kReflectXYZ;
  if (second && third) return kReflectYZ;
  if (first && third) return kReflectXZ;
  if (first && second) return kReflectXY;
  if (third) return kReflectZ;
  if (second) return kReflectY;
  if (first) return kReflectX;
  return kReflectNone;
}

MVector STPSCtxData::getRotateVector(const MVector& a, const MVector& b,
                                     const STPSToolVector& axis) {
  switch (axis.value) {
    case 0: return MVector(1.0, 0.0, 0.0);
    case 1: return MVector(0.0, 1.0, 0.0);
    case 2: return MVector(0.0, 0.0, 1.0);
    case 3: return a;
    default: return b;
  }
}

MStatus STPSCtxData::getSettings(MString& stencilImageFile, MString& stencilPolyNode,
                                 bool& useStencil) {
  for (auto [name, field] : {std::pair<const char*, double*>{"radius", &radius},
                             {"fallOff", &fallOff},
                             {"value", &value},
                             {"hValue", &hValue},
                             {"accumCapValue", &accumCapValue},
                             {"spacing", &spacing},
                             {"smoothScale", &smoothScale},
                             {"pinchScale", &pinchScale},
                             {"smearScale", &smearScale},
                             {"maskScale", &maskScale},
                             {"flatScale", &flatScale},
                             {"bulgeScale", &bulgeScale},
                             {"tabletPressureValueScale", &tabletPressureValueScale},
                             {"tabletPressureRadiusScale", &tabletPressureRadiusScale},
                             {"tabletPressureSpacingScale", &tabletPressureSpacingScale},
                             {"tabletPressureMaskScale", &tabletPressureMaskScale},
                             {"dSubdivAreaTolerance", &dSubdivAreaTolerance},
                             {"valueEnvelopeTime", &valueEnvelopeTime},
                             {"radiusEnvelopeTime", &radiusEnvelopeTime},
                             {"valueEnvelopeDistance", &valueEnvelopeDistance},
                             {"radiusEnvelopeDistance", &radiusEnvelopeDistance},
                             {"continuousThreshold", &continuousThreshold}})
    readDouble(name, *field);

  readColour("vertexColor", vertexColor);
  readColour("maskColor", maskColor);
  readColour("grabRotateColor", grabRotateColor);

  readFloat("vertexSize", vertexSize);
  readFloat("normalDisplayScale", normalDisplayScale);

  readShort("cursorRadius", cursorRadius);
  for (auto [name, field] :
       {std::pair<const char*, int32_t*>{"centerNormalStackSize", &centerNormalStackSize},
        {"valueEnvelopeMode", &valueEnvelopeMode},
        {"radiusEnvelopeMode", &radiusEnvelopeMode},
        {"mode", &mode},
        {"vertexAreaSelection", &vertexAreaSelection},
        {"vectorType", &vectorType},
        {"reflectSpace", &reflectSpace.value},
        {"grabRotateAxis", &grabRotateAxis.value},
        {"vertexSearchArea", &vertexAreaSelection},
        {"tabletPressureModeValue", &tabletPressureModeValue},
        {"tabletPressureModeRadius", &tabletPressureModeRadius},
        {"tabletPressureModeSpacing", &tabletPressureModeSpacing},
        {"tabletPressureModeMask", &tabletPressureModeMask},
        {"tabletAssignAttrValue", &tabletAssignAttrValue},
        {"tabletAssignAttrRadius", &tabletAssignAttrRadius},
        {"tabletAssignAttrSpacing", &tabletAssignAttrSpacing},
        {"tabletAssignAttrMask", &tabletAssignAttrMask},
        {"tabletAssignEraserTool", &tabletAssignEraserTool}})
    readInt(name, *field);

  readString("stencilImageFile", stencilImageFile);
  readString("stencilPolyNode", stencilPolyNode);

  for (auto [name, field] : {std::pair<const char*, bool*>{"useAccumulation", &useAccumulation},
                             {"useAccumCap", &useAccumCap},
                             {"useMask", &useMask},
                             {"realtimeUpdate", &realtimeUpdate},
                             {"reflectAxisX", &reflectAxisX},
                             {"reflectAxisY", &reflectAxisY},
                             {"reflectAxisZ", &reflectAxisZ}})
    readBool(name, *field);
  // The mirror flags go in as X, Z, Y: the mirroring code numbers its axes that way.
  reflectAxis = getReflectAxis(reflectAxisX, reflectAxisZ, reflectAxisY);

  readBool("grabScaleAxisX", grabScaleAxisX);
  readBool("grabScaleAxisY", grabScaleAxisY);
  readBool("grabScaleAxisZ", grabScaleAxisZ);
  grabScaleAxis = getReflectAxis(grabScaleAxisX, grabScaleAxisY, grabScaleAxisZ);

  for (auto [name, field] :
       {std::pair<const char*, bool*>{"flipReflectedGrabRotation", &flipReflectedGrabRotation},
        {"projectReflection", &projectReflection},
        {"useRadiusEnvelope", &useRadiusEnvelope},
        {"useValueEnvelope", &useValueEnvelope},
        {"displayCenterNormal", &displayCenterNormal},
        {"useStencil", &useStencil},
        {"continuousMouse", &continuousMouse},
        {"tabletPressureToValue", &tabletPressureToValue},
        {"tabletPressureToRadius", &tabletPressureToRadius},
        {"tabletPressureToSpacing", &tabletPressureToSpacing},
        {"tabletPressureToMask", &tabletPressureToMask}})
    readBool(name, *field);

  baseValue = value;
  baseRadius = radius;
  baseSpacing = spacing;
  baseMaskScale = maskScale;
  baseMode = mode;
  baseVectorType = vectorType;
  return MStatus::kSuccess;
}

MStatus STPSCtxData::parseRampEntryString(const MString& text, STRampEntries& entries) {
  entries = STRampEntries();
  MStringArray pieces;
  text.split(',', pieces);
  if (pieces.length() < 3) return MStatus::kFailure;
  const unsigned groups = pieces.length() / 3;
  for (unsigned g = 0; g < groups; ++g) {
    entries.values.append(pieces[3 * g].asFloat());
    entries.positions.append(pieces[3 * g + 1].asFloat());
    entries.interpolations.append(pieces[3 * g + 2].asInt());
  }
  entries.trailingPieces = pieces.length() - 3 * groups;
  return MStatus::kSuccess;
}

MString STPSCtxData::rampEntryString(const STRampEntries& entries) {
  MString text;
  for (unsigned i = 0; i < entries.values.length(); ++i) {
    if (i > 0) text += ",";
    text += double(entries.values[i]);
    text += ",";
    text += double(entries.positions[i]);
    text += ",";
    text += entries.interpolations[i];
  }
  return text;
}
