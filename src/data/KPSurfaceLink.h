// KPSurfaceLink: a child mesh that follows a parent mesh vertex by vertex. The parent's sculpt
// record keeps the list of its links (KPMultiSurfaceLink).
#pragma once

#include <maya/MDagPath.h>

struct KPSurfaceLink {
  MDagPath childPath;
  MDagPath parentPath;

  // The same link: both paths equal.
  bool sameAs(const MDagPath& parent, const MDagPath& child) const {
    return parentPath == parent && childPath == child;
  }
};
