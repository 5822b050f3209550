// The settings record: construction, the option-variable reader and the ramp entry strings.
#include "data/STPSCtxData.h"

#include "data/STPSSettingsTable.h"

#include <maya/MStringArray.h>

#include <kelpra/Limits.h>

#include <algorithm>
#include <cstddef>

namespace {

// Length of the four per-centre containers built in the constructor, so a centre index must stay
// below 8.
constexpr int kMaxCentres = 8;
constexpr int kDirectionStackCapacity = 7;

}  // namespace

STPSCtxData::STPSCtxData()
    : scaleSquare(4),
      normalStacks(kMaxCentres),
      averagedCenterNormals(kMaxCentres, MVector(0.0, 0.0, 0.0)),
      directionStacks(kMaxCentres, stu::STStackAvg<MVector>(kDirectionStackCapacity)),
      brushNormals(kMaxCentres, MVector(0.0, 0.0, 0.0)) {
  // Runs in the body, once every member exists, so the table's defaults replace the zeros of the
  // in-class initialisers.
  STPSSettingsTable::applyDefaults(*this);
}

STPSCtxData::~STPSCtxData() = default;

STReflectAxis STPSCtxData::getReflectAxis(const bool& first, const bool& second,
                                          const bool& third) {
  // The larger sets are tested first because a smaller test also matches them: all three flags
  // would pass the second and third test too. For true, false, true the first two tests fail and
  // the third gives kReflectXZ.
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
    // Negative values end up here as well as 4 and above.
    default: return b;
  }
}

MStatus STPSCtxData::getSettings(MString& stencilImageFile, MString& stencilPolyNode,
                                 bool& useStencil) {
  STPSSettingsTarget target{*this, stencilImageFile, stencilPolyNode, useStencil};
  STPSSettingsTable::readGroup(STPSSettingGroup::kSettingsReader, target);

  // The mirror flags go in as X, Z, Y: the mirroring code numbers its axes that way.
  reflectAxis = getReflectAxis(reflectAxisX, reflectAxisZ, reflectAxisY);
  // These flags go in as X, Y, Z, so Y alone gives 2 here but 3 in reflectAxis.
  grabScaleAxis = getReflectAxis(grabScaleAxisX, grabScaleAxisY, grabScaleAxisZ);

  // Must follow readGroup, or the base copies would keep the previous settings.
  baseValue = value;
  baseRadius = radius;
  baseSpacing = spacing;
  baseMaskScale = maskScale;
  baseMode = mode;
  baseVectorType = vectorType;
  return MStatus::kSuccess;
}

MStatus STPSCtxData::parseRampEntryString(const MString& text, STRampEntries& entries) {
  // Cleared before any check, so a refused text leaves the entries empty.
  entries = STRampEntries();
  // A text of more groups than a ramp may hold is refused before it is split.
  const char* chars = text.asChar();
  // n commas separate at most n + 1 pieces; the division drops an incomplete group, so 10 commas
  // count as 3 groups.
  const std::size_t commas = std::count(chars, chars + text.length(), ',');
  if ((commas + 1) / 3 > kelpra::limits::kRampEntries) return MStatus::kFailure;
  MStringArray pieces;
  text.split(',', pieces);
  if (pieces.length() < 3) return MStatus::kFailure;
  const unsigned groups = pieces.length() / 3;
  for (unsigned g = 0; g < groups; ++g) {
    entries.values.append(pieces[3 * g].asFloat());
    entries.positions.append(pieces[3 * g + 1].asFloat());
    entries.interpolations.append(pieces[3 * g + 2].asInt());
  }
  // With 8 pieces there are 2 groups, and 2 pieces are left over.
  entries.trailingPieces = pieces.length() - 3 * groups;
  return MStatus::kSuccess;
}

MString STPSCtxData::rampEntryString(const STRampEntries& entries) {
  MString text;
  // The values set the count, so positions and interpolations must be at least as long. The
  // leftover count is not written.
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
