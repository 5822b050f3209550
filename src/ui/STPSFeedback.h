// STPSFeedback: what the brush feedback shows, worked out once for both viewports: the coloured
// vertex points of the hover and stroke displays, the grab tracker's screen-space lines and the
// centre-normal lines. Drawing them is left to the legacy draw and the draw override.
#pragma once

#include <maya/MColor.h>
#include <maya/MPoint.h>

#include <vector>

#include "data/STPSCtxData.h"
#include "data/STPSMeshData.h"
#include "stroke/STRampCurve.h"

// One vertex point: world position and RGB colour.
struct STPSFeedbackPoint {
  float x, y, z;
  float r, g, b;
};

// A line between two points (world space, or viewport pixels for the tracker).
struct STPSFeedbackLine {
  MPoint from, to;
};

namespace STPSFeedback {

// The settings record's conditions for drawing anything, and the current mesh with points;
// null when nothing is to be drawn.
const STPSMeshData* drawableMesh(const STPSCtxData& settings, STPSMeshData* current);

// The mask display colour of a vertex of mask weight w: maskColor × (1 − w) + vertexColor × w.
MColor maskDisplayColour(const STPSCtxData& settings, double weight);

// Between strokes: every vertex inside a centre's brush coloured by the falloff (plus 0.25),
// and, with the mask in use, every masked vertex in its mask colour (blended with the falloff
// colour where both hold). Vertices of neither kind are left out. Nothing without a centre.
void hoverPoints(const STPSCtxData& settings, const STPSMeshData& record,
                 const STRampCurve& falloff, std::vector<STPSFeedbackPoint>& out);
// During a stroke: without realtime update the touched vertices in the vertex colour; with the
// mask in use the masked vertices in their mask colour (brighter where touched). Nothing with
// realtime update and no mask.
void strokePoints(const STPSCtxData& settings, const STPSMeshData& record,
                  std::vector<STPSFeedbackPoint>& out);
// hoverPoints or strokePoints, as the stroke state chooses.
void vertexPoints(const STPSCtxData& settings, const STPSMeshData& record,
                  const STRampCurve& falloff, std::vector<STPSFeedbackPoint>& out);

// The grab tracker in viewport pixels: the scale square's closed outline, or else the sweep's
// two lines; none when neither is shown.
std::vector<STPSFeedbackLine> trackerLines(const STPSCtxData& settings);
// From each centre along its brush vector × normalDisplayScale (world space), when the centre
// normals are to be shown.
std::vector<STPSFeedbackLine> centreNormalLines(const STPSCtxData& settings,
                                                const STPSMeshData& record);
// The complement of the vertex colour, which the centre normals are drawn in.
MColor complementColour(const MColor& c);

}  // namespace STPSFeedback
