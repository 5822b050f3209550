// The accumulation cap: how much of an amount a vertex may still take in this stroke, given
// the signed sum of what it took since the record was last updated.
#pragma once

#include <cmath>

#include "data/STPSMeshData.h"

// The part of `amount` that a vertex with the running sum `accumulation` may take under
// `cap`; raises the sum by it. Below the cap the whole amount passes; at or past it the rest
// up to the cap (of the amount's sign) does, which pulls the sum back when the cap shrank
// below it.
inline double clampAtAccumCap(double& accumulation, double amount, double cap) {
  const double a = accumulation;
  if (std::fabs(a + amount) < cap) {
    accumulation = a + amount;
    return amount;
  }
  const double rest = cap - std::fabs(a);
  if (amount < 0) {
    accumulation = a - rest;
    return -rest;
  }
  accumulation = a + rest;
  return rest;
}
// The same for vertex v of a record.
inline double clampVertexAtAccumCap(STPSMeshData& record, int v, double amount, double cap) {
  return clampAtAccumCap(record.accumulation.edit(std::size_t(v)), amount, cap);
}
