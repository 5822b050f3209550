// The area selection: the vertices under the brush of any centre, each with one slot per centre
// that reaches it (centre index, point, normal, falloff, stencil value), as the grab brush
// picks them up at the first event of its stroke.
#pragma once

#include <maya/MStatus.h>

#include "data/STPSCtxData.h"
#include "data/STPSMeshData.h"
#include "stroke/STBrushReadings.h"
#include "stroke/STDabRunner.h"

// Fills the slots of the vertices under the record's current centres, visiting every vertex
// for every centre (the reference).
void fillSelectionFullScan(STPSMeshData& record, double radius, const STRampCurve& falloff);
// The same over the runner's candidates near each centre.
void fillSelectionIndexed(STPSMeshData& record, double radius, const STRampCurve& falloff,
                          STDabRunner& runner);

// Casts the pointer ray at cursorPosition, mirrors the hit into the centres (projected with
// their normals replaced) and selects the vertices under them. Not-found, with the record
// unchanged, when the ray misses the mesh.
MStatus getAreaSelection(STPSCtxData& settings, STPSMeshData& record,
                         const STBrushReadings& readings, STDabRunner& runner);
