// MTypeId: the numeric identifier of a node type, unique among all registered types.
#pragma once

class MTypeId {
 public:
  MTypeId() = default;
  MTypeId(unsigned int id) : id_(id) {}
  // The id made of a 24-bit prefix and an 8-bit value, as vendors are assigned blocks.
  MTypeId(unsigned int prefix, unsigned int value) : id_((prefix << 8) | (value & 0xffu)) {}

  unsigned int id() const { return id_; }
  bool operator==(const MTypeId& other) const { return id_ == other.id_; }
  bool operator!=(const MTypeId& other) const { return id_ != other.id_; }

 private:
  unsigned int id_ = 0;
};
