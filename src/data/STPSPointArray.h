// STPSPointArray: a mesh record's vertex positions, read-only to everyone but the record. The
// record knows which vertices it moved because every move goes through it (moveVertex), which
// is what lets a stroke's start and end cost what the stroke moved.
//
// The record may leave some positions behind and derive them when they are next read: while
// `owner_` is set, every read first has the owner bring them up to date (the record's object
// positions follow its world positions, and a dab moves the same vertices many times between
// two reads). Reads are not to run beside the record's moves on other threads.
#pragma once

#include <maya/MPoint.h>
#include <maya/MPointArray.h>

#include <span>
#include <utility>

class STPSMeshData;

class STPSPointArray {
 public:
  STPSPointArray() = default;
  // A copy holds every position up to date, and nothing left behind.
  STPSPointArray(const STPSPointArray& other) : values_((other.settle(), other.values_)) {}
  STPSPointArray(STPSPointArray&& other) noexcept
      : values_((other.settle(), std::move(other.values_))) {}
  STPSPointArray& operator=(const STPSPointArray& other) {
    if (this != &other) {
      other.settle();
      values_ = other.values_;
      owner_ = nullptr;
    }
    return *this;
  }
  STPSPointArray& operator=(STPSPointArray&& other) noexcept {
    if (this != &other) {
      other.settle();
      values_ = std::move(other.values_);
      owner_ = nullptr;
    }
    return *this;
  }

  unsigned length() const { return values_.length(); }
  const MPoint& operator[](unsigned i) const {
    settle();
    return values_[i];
  }
  const MPoint* data() const {
    settle();
    return values_.data();
  }
  std::span<const MPoint> span() const {
    settle();
    return {values_.data(), values_.length()};
  }
  // Adds a position at the end, for records built without a host mesh. A gathered record whose
  // length no longer matches its mesh is gathered whole at its next update.
  void append(const MPoint& p) {
    settle();
    values_.append(p);
  }
  // The positions as a host array, for host calls that take one.
  const MPointArray& array() const {
    settle();
    return values_;
  }
  operator const MPointArray&() const { return array(); }

 private:
  friend class STPSMeshData;
  void settle() const;  // defined with the record
  MPointArray values_;
  STPSMeshData* owner_ = nullptr;  // set while some positions are left behind
};
