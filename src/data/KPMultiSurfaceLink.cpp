// The link list of one parent mesh.
#include "data/KPMultiSurfaceLink.h"

// Keeps a list of parent and child path pairs without duplicates. Adding and removing by path both
// rely on this linear search, which writes the index only on a match.
bool KPMultiSurfaceLink::linkExistsIndex(const MDagPath& parent, const MDagPath& child,
                                         unsigned* index) const {
  for (std::size_t i = 0; i < links.size(); ++i) {
    if (!links[i].sameAs(parent, child)) continue;
    if (index) *index = unsigned(i);
    return true;
  }
  return false;
}

MStatus KPMultiSurfaceLink::add(MDagPath& parent, MDagPath& child) {
  if (linkExistsIndex(parent, child)) return MStatus(MS::kNotImplemented, "The link exists");
  KPSurfaceLink link;
  link.parentPath = parent;
  link.childPath = child;
  links.push_back(link);
  return MStatus::kSuccess;
}

void KPMultiSurfaceLink::remove(MDagPath& parent, MDagPath& child) {
  unsigned index = 0;
  // An unknown pair leaves the list unchanged.
  if (linkExistsIndex(parent, child, &index)) remove(index);
}

void KPMultiSurfaceLink::remove(unsigned index) {
  // Later links move down one place, so indices found earlier may no longer fit.
  if (index < links.size()) links.erase(links.begin() + std::ptrdiff_t(index));
}
