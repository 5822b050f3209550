// One dab of the brush modes on a cached mesh: the hit, the spacing test, the stroke's travel
// and time, the centres, the per-vertex work and the realtime write-back.
#pragma once

#include <maya/MStatus.h>

#include "data/STPSCtxData.h"
#include "data/STPSMeshData.h"
#include "data/STPos.h"
#include "stroke/STBrushReadings.h"
#include "stroke/STDabRunner.h"

// The dab at `pixel` on `record`: not-found when the pointer misses the mesh, success (and
// nothing but hitPoint changed) when the hit moved less than the spacing.
MStatus runBrushDab(STPSCtxData& settings, STPSMeshData& record, const STBrushReadings& readings,
                    STDabRunner& runner, STPos<short> pixel);

// The indexed runner that follows a cached mesh, by its sculpt identifier.
STDabRunner& dabRunnerFor(const STPSMeshData& record);
