// The accumulation cap: how much of an amount a vertex may still take in this stroke, given
// the signed sum of what it took since the record was last updated.
#pragma once

#include <span>

// The part of `amount` that vertex `v` may take under `cap`; raises accumulation[v] by it.
// Below the cap the whole amount passes; at or past it the rest up to the cap (of the
// amount's sign) does, which pulls the sum back when the cap shrank below it.
double clampVertexAtAccumCap(std::span<double> accumulation, int v, double amount, double cap);
