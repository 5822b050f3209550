// MCursor: the pointer shape a tool context shows over the 3-D view.
#pragma once

// A small value type that wraps one cursor kind; two cursors are equal when their kinds are.
class MCursor {
 public:
  enum Kind {
    kDefaultCursor,
    kCrossHairCursor,
    kDoubleCrossHairCursor,
    kEditCursor,
    kPencilCursor,
    kHandCursor,
  };

  MCursor() = default;
  // Not explicit, so a bare Kind can be passed or compared wherever an MCursor is expected.
  MCursor(Kind kind) : kind_(kind) {}

  Kind kind() const { return kind_; }
  bool operator==(const MCursor& other) const { return kind_ == other.kind_; }
  bool operator!=(const MCursor& other) const { return kind_ != other.kind_; }

  static const MCursor defaultCursor;
  static const MCursor crossHairCursor;
  static const MCursor doubleCrossHairCursor;
  static const MCursor editCursor;
  static const MCursor pencilCursor;
  static const MCursor handCursor;

 private:
  Kind kind_ = kDefaultCursor;
};
