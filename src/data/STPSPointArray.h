// STPSPointArray: a mesh record's vertex positions, read-only to everyone but the record. The
// record knows which vertices it moved because every move goes through it (moveVertex), which
// is what lets a stroke's start and end cost what the stroke moved.
#pragma once

#include <maya/MPoint.h>
#include <maya/MPointArray.h>

#include <span>

class STPSPointArray {
 public:
  unsigned length() const { return values_.length(); }
  const MPoint& operator[](unsigned i) const { return values_[i]; }
  const MPoint* data() const { return values_.data(); }
  std::span<const MPoint> span() const { return {values_.data(), values_.length()}; }
  // Adds a position at the end, for records built without a host mesh. A gathered record whose
  // length no longer matches its mesh is gathered whole at its next update.
  void append(const MPoint& p) { values_.append(p); }
  // The positions as a host array, for host calls that take one.
  const MPointArray& array() const { return values_; }
  operator const MPointArray&() const { return values_; }

 private:
  friend class STPSMeshData;
  MPointArray values_;
};
