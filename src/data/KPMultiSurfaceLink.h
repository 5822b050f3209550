// KPMultiSurfaceLink: the links of one parent mesh, in the order they were made, each pair once.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MStatus.h>

#include <cstddef>
#include <vector>

#include "data/KPSurfaceLink.h"

class KPMultiSurfaceLink {
 public:
  // Whether a link of `parent` and `child` is held; its position goes to *index when given.
  bool linkExistsIndex(const MDagPath& parent, const MDagPath& child,
                       unsigned* index = nullptr) const;
  // Appends the link; kNotImplemented, nothing changed, when it is held already.
  MStatus add(MDagPath& parent, MDagPath& child);
  // Removes that link when it is held.
  void remove(MDagPath& parent, MDagPath& child);
  // Removes the link at `index` (later links move down); an index past the end removes nothing.
  void remove(unsigned index);

  std::size_t size() const { return links.size(); }
  bool empty() const { return links.empty(); }
  const KPSurfaceLink& operator[](std::size_t i) const { return links[i]; }

  std::vector<KPSurfaceLink> links;
};
