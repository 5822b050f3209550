// STImageColourRows: the colour rows of an STImage, used like a vector of MColorArray rows. The
// colours of a grey picture are (h, h, h, 1) of its heights, so the readers leave them unbuilt:
// they are built, all at once, the first time a row is asked for, and until then cost nothing.
#pragma once

#include <maya/MColorArray.h>
#include <maya/MDoubleArray.h>

#include <cstddef>
#include <vector>

class STImageColourRows {
 public:
  using iterator = std::vector<MColorArray>::iterator;
  using const_iterator = std::vector<MColorArray>::const_iterator;

  // heights: the rows the colours are derived from while they are unbuilt (the owner's).
  explicit STImageColourRows(const std::vector<MDoubleArray>* heights) : heights_(heights) {}
  // Copies take the rows (built first when the source's are derived from its own heights).
  STImageColourRows(const STImageColourRows&) = delete;
  STImageColourRows& operator=(const STImageColourRows& other);
  STImageColourRows& operator=(STImageColourRows&& other);

  // Drops the rows: from now on they are the grey colours of the heights, built when asked for.
  void deriveFromHeights();
  // Whether the rows are still derived from the heights, not built.
  bool derived() const { return derived_; }
  // Takes other's rows as they are, derived or built: for an owner that takes the heights that
  // other's rows derive from at the same time.
  void takeAlongWithHeights(STImageColourRows& other);

  std::size_t size() const { return derived_ ? heights_->size() : rows_.size(); }
  bool empty() const { return size() == 0; }
  const MColorArray& operator[](std::size_t r) const { return built()[r]; }
  MColorArray& operator[](std::size_t r) { return built()[r]; }
  const MColorArray& front() const { return built().front(); }
  const MColorArray& back() const { return built().back(); }
  MColorArray& back() { return built().back(); }
  const_iterator begin() const { return built().begin(); }
  const_iterator end() const { return built().end(); }
  iterator begin() { return built().begin(); }
  iterator end() { return built().end(); }

  void push_back(const MColorArray& row) { built().push_back(row); }
  void push_back(MColorArray&& row) { built().push_back(std::move(row)); }
  void reserve(std::size_t n) { rows_.reserve(n); }
  void clear() {
    derived_ = false;
    rows_.clear();
  }

 private:
  std::vector<MColorArray>& built() const;

  const std::vector<MDoubleArray>* heights_;
  mutable std::vector<MColorArray> rows_;
  mutable bool derived_ = false;
};
