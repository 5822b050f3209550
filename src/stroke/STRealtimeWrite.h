// The realtime write-back of a stroke: after each dab or grab step the host mesh takes the
// positions that step moved, so it shows the stroke while it goes on.
#pragma once

#include <cstdint>
#include <span>

#include "data/STPSCtxData.h"
#include "data/STPSMeshData.h"

class MFnMesh;

// Writes the record's positions of the vertices `moved` (any order) to the host mesh, in runs
// of consecutive ids through the range setter; short gaps between moved vertices are written
// too, with the record's positions. The host then holds what setPoints(record.points) would
// leave, provided it held the record's positions everywhere else. False, with nothing written,
// when the point counts differ or some point cannot be stored: a whole write is due then.
bool writePointRuns(MFnMesh& mesh, const STPSMeshData& record, std::span<const int32_t> moved);

// After a dab or grab step that may have moved vertices: with realtime update on, the host
// takes the record's positions. Only the vertices moved since the record's last snapshot of
// previous positions are written while every earlier step of the stroke wrote its own moves;
// otherwise, or when the short write is refused, every position is written.
void writeRealtimeUpdate(STPSCtxData& s, STPSMeshData& r);
