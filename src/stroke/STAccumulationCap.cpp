// Accumulation cap of the brushes.
#include "stroke/STAccumulationCap.h"

#include <cmath>

// Returns the amount allowed and adds it to acc: with acc 0.75, amount 0.5 and cap 1.0, it returns
// 0.25 and acc becomes 1.0.
double clampAtAccumCap(double& acc, double amount, double cap) {
  const double a = acc;
  if (std::fabs(a + amount) < cap) {
    acc = a + amount;
    return amount;
  }
  const double rest = cap - std::fabs(a);
  if (amount < 0) {
    acc = a - rest;
    return -rest;
  }
  acc = a + rest;
  return rest;
}
