// A surface link: a child mesh that follows a parent mesh vertex by vertex. The parent's sculpt
// record keeps the list of its links.
#pragma once

#include <maya/MDagPath.h>

#include <vector>

struct KPSurfaceLink {
  MDagPath child;
  MDagPath parent;
};

// The links of one parent, in the order they were made.
using KPMultiSurfaceLink = std::vector<KPSurfaceLink>;
