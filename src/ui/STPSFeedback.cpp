// STPSFeedback: the brush feedback's points and lines from the mesh record and the settings.
#include "ui/STPSFeedback.h"

#include <algorithm>
#include <cstddef>

namespace {

// Turns one mesh record and the settings into coloured points and line segments ready for drawing.
// drawableMesh decides whether there is anything to draw; vertexPoints then chooses strokePoints
// during a stroke and hoverPoints otherwise, and both append to the caller's vector without
// clearing it. The tracker and centre-normal lines are worked out separately and returned as new
// vectors. Nothing is kept between calls, and the settings and record are only read. The mask and
// touched arrays may be shorter than worldPoints, so their reads are bounds-checked.
MPoint cartesian(MPoint p) {
  if (p.w != 1.0 && p.w != 0.0) p.cartesianize();
  return p;
}

STPSFeedbackPoint pointAt(const MPoint& p, const MColor& c) {
  return {float(p.x), float(p.y), float(p.z), c.r, c.g, c.b};
}

// The number of centres the record holds.
unsigned centreCount(const STPSMeshData& r) {
  // Clamped at both ends so that callers can index centers up to the result: a count of 3 with two
  // centres stored gives 2, and a negative count gives 0.
  return unsigned(std::clamp<long>(r.numCenters, 0, long(r.centers.length())));
}

bool masked(const STPSCtxData& s, const STPSMeshData& r, std::size_t v) {
  return s.useMask && v < r.maskBits.size() && r.maskBits[v];
}

double weightOf(const STPSMeshData& r, std::size_t v) {
  // A vertex without a stored weight counts as 1, which maskDisplayColour turns into the plain
  // vertex colour.
  return v < r.maskWeights.size() ? r.maskWeights[v] : 1.0;
}

// One vertex of the hover display; false when it is not drawn.
bool hoverColour(const STPSCtxData& s, const STPSMeshData& r, const STRampCurve& falloff,
                 std::size_t k, const std::vector<MPoint>& centres, MColor& out) {
  const MPoint p = cartesian(r.worldPoints[unsigned(k)]);
  MColor acc(0.0f, 0.0f, 0.0f, 1.0f), mask;
  bool isMasked = false, inside = false;
  for (const MPoint& c : centres) {
    if (masked(s, r, k)) {
      mask = STPSFeedback::maskDisplayColour(s, weightOf(r, k));
      isMasked = true;
    }
    const double d = c.distanceTo(p);
    // The rim itself counts as inside. Written as a negation so that a NaN distance is skipped
    // too.
    if (!(d <= s.radius)) continue;
    float f = 0.0f;
    // With radius 0 only a vertex exactly on the centre gets here, and the test avoids dividing 0
    // by 0.
    falloff.valueAt(s.radius > 0.0 ? float(d / s.radius) : 0.0f, f);
    f += 0.25f;
    // Overlapping centres add up and stop at full brightness: red 0.8 with f 0.75 from two centres
    // is 0.6 + 0.6, held at 1.
    acc.r = std::min(acc.r + s.vertexColor.r * f, 1.0f);
    acc.g = std::min(acc.g + s.vertexColor.g * f, 1.0f);
    acc.b = std::min(acc.b + s.vertexColor.b * f, 1.0f);
    inside = true;
  }
  // A screen blend: the falloff colour fills part of what the mask colour leaves free, so mask 0.5
  // with falloff 0.4 gives 0.5 + 0.5 × 0.4 = 0.7.
  if (isMasked && inside)
    out = MColor(mask.r + (1.0f - mask.r) * acc.r, mask.g + (1.0f - mask.g) * acc.g,
                 mask.b + (1.0f - mask.b) * acc.b);
  else if (isMasked)
    out = mask;
  else if (inside)
    out = acc;
  return isMasked || inside;
}

}  // namespace

namespace STPSFeedback {

const STPSMeshData* drawableMesh(const STPSCtxData& s, STPSMeshData* current) {
  if (!s.drawFeedback || !s.contextReady || !s.meshesAvailable || !s.selectionDrawable)
    return nullptr;
  if (!current || current->worldPoints.length() == 0) return nullptr;
  return current;
}

MColor maskDisplayColour(const STPSCtxData& s, double weight) {
  const float w = float(weight), rest = 1.0f - float(weight);
  return MColor(s.maskColor.r * rest + s.vertexColor.r * w,
                s.maskColor.g * rest + s.vertexColor.g * w,
                s.maskColor.b * rest + s.vertexColor.b * w);
}

void hoverPoints(const STPSCtxData& s, const STPSMeshData& r, const STRampCurve& falloff,
                 std::vector<STPSFeedbackPoint>& out) {
  const unsigned m = centreCount(r);
  if (m == 0) return;
  std::vector<MPoint> centres;
  // Converted once here because every vertex is measured against every centre.
  for (unsigned j = 0; j < m; ++j) centres.push_back(cartesian(r.centers[j]));
  for (std::size_t k = 0; k < r.worldPoints.length(); ++k) {
    MColor c;
    if (hoverColour(s, r, falloff, k, centres, c))
      out.push_back(pointAt(r.worldPoints[unsigned(k)], c));
  }
}

void strokePoints(const STPSCtxData& s, const STPSMeshData& r,
                  std::vector<STPSFeedbackPoint>& out) {
  // In this state no vertex could pass the test in the loop, so the whole pass is saved.
  if (s.realtimeUpdate && !s.useMask) return;
  const std::size_t n = r.worldPoints.length();
  for (std::size_t i = 0; i < n; ++i) {
    const bool isMasked = masked(s, r, i);
    const bool touched = i < r.touched.size() && r.touched[i];
    // Realtime update makes a touched vertex count as untouched, leaving only the mask to select
    // it.
    const bool quiet = !touched || s.realtimeUpdate;
    if (!isMasked && quiet) continue;
    MColor c = s.vertexColor;
    if (isMasked) {
      const MColor q = maskDisplayColour(s, weightOf(r, i));
      // Where touched, q sets how much is added to the vertex colour: q 0.25 with vertex red 0.4
      // gives 0.75 × 0.4 + 0.4 = 0.7.
      c = quiet ? q
                : MColor((1.0f - q.r) * s.vertexColor.r + s.vertexColor.r,
                         (1.0f - q.g) * s.vertexColor.g + s.vertexColor.g,
                         (1.0f - q.b) * s.vertexColor.b + s.vertexColor.b);
    }
    out.push_back(pointAt(r.worldPoints[unsigned(i)], c));
  }
}

void vertexPoints(const STPSCtxData& s, const STPSMeshData& r, const STRampCurve& falloff,
                  std::vector<STPSFeedbackPoint>& out) {
  if (s.strokeActive)
    strokePoints(s, r, out);
  else
    hoverPoints(s, r, falloff, out);
}

std::vector<STPSFeedbackLine> trackerLines(const STPSCtxData& s) {
  auto at = [](const STPos<short>& p) { return MPoint(double(p.x), double(p.y), 0.0); };
  std::vector<STPSFeedbackLine> lines;
  if (s.showScaleSquare) {
    // An incomplete square yields no lines at all; the sweep is not tried in its place.
    if (s.scaleSquare.size() < 4) return lines;
    // The modulo joins corner 3 back to corner 0, closing the outline.
    for (std::size_t i = 0; i < 4; ++i)
      lines.push_back({at(s.scaleSquare[i]), at(s.scaleSquare[(i + 1) % 4])});
  } else if (s.showSweep) {
    lines.push_back({at(s.sweepCenter), at(s.sweepStart)});
    lines.push_back({at(s.sweepOrigin), at(s.sweepPoint)});
  }
  return lines;
}

std::vector<STPSFeedbackLine> centreNormalLines(const STPSCtxData& s, const STPSMeshData& r) {
  std::vector<STPSFeedbackLine> lines;
  if (!s.displayCenterNormal || !s.showCenterNormal) return lines;
  // The shorter of the two arrays sets the count, so a centre without a brush vector gets no line.
  const unsigned m = std::min(centreCount(r), s.brushNormals.length());
  for (unsigned i = 0; i < m; ++i) {
    const MPoint c = cartesian(r.centers[i]);
    lines.push_back({c, c + s.brushNormals[i] * s.normalDisplayScale});
  }
  return lines;
}

MColor complementColour(const MColor& c) { return MColor(1.0f - c.r, 1.0f - c.g, 1.0f - c.b); }

}  // namespace STPSFeedback
