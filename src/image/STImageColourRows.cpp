// Colour rows built from the heights only when they are asked for.
#include "image/STImageColourRows.h"

#include <maya/MColor.h>

#include <utility>

// Holds a picture's colours in one of two states: derived, where the heights stand in for them, or
// built, where rows_ has them. Access to a row goes through built(), which makes the switch even
// from const calls. Later changes to the heights do not reach built rows.
std::vector<MColorArray>& STImageColourRows::built() const {
  if (derived_) {
    derived_ = false;
    rows_.clear();
    rows_.reserve(heights_->size());
    for (const MDoubleArray& heights : *heights_) {
      MColorArray colours;
      const double* h = heights.data();
      colours.assignGenerated(heights.length(), [h](unsigned x) {
        const float g = float(h[x]);
        return MColor(g, g, g, 1.0f);
      });
      rows_.push_back(std::move(colours));
    }
  }
  return rows_;
}

STImageColourRows& STImageColourRows::operator=(const STImageColourRows& other) {
  if (&other != this) {
    rows_ = other.built();
    derived_ = false;
  }
  return *this;
}

STImageColourRows& STImageColourRows::operator=(STImageColourRows&& other) {
  if (&other != this) {
    // Builds first, because other's unbuilt rows derive from heights this object does not point
    // to.
    rows_ = std::move(other.built());
    derived_ = false;
    other.rows_.clear();
  }
  return *this;
}

void STImageColourRows::deriveFromHeights() {
  rows_.clear();
  rows_.shrink_to_fit();
  derived_ = true;
}

void STImageColourRows::takeAlongWithHeights(STImageColourRows& other) {
  if (&other == this) return;
  rows_ = std::move(other.rows_);
  // heights_ stays as it was, so a derived result is right only once the owner has taken the
  // heights too.
  derived_ = other.derived_;
  other.rows_.clear();
  other.derived_ = false;
}
