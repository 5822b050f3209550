// The plug-in's report of a failed host call that the operation goes on after: a line naming
// the source file and line on standard error, then the host's status text. Every place that
// reports is a named site below, with the file name and line number its report has always shown.
#pragma once

#include <maya/MStatus.h>

#include <cstdio>
#include <string>

// Where a report says the failure happened. The file names and line numbers are part of the
// fixed text scripts and logs see, not this tree's paths and lines.
struct VTApiErrorSite {
  const char* source;  // e.g. "src/STHeightMapCmd"
  int line;
};

namespace VTApiErrorAt {
// Sizing a mesh record's per-vertex array.
inline constexpr VTApiErrorSite kMeshDataArrayLength{"src/STPSMeshData", 1506};
// Attaching the mesh function set to the stencil's projection mesh.
inline constexpr VTApiErrorSite kStencilMesh{"src/STStencil", 119};
// The height-map import: cropping the picture, the selected mesh's path, its vertex positions.
inline constexpr VTApiErrorSite kHeightMapCrop{"src/STHeightMapCmd", 773};
inline constexpr VTApiErrorSite kHeightMapMeshPath{"src/STHeightMapCmd", 780};
inline constexpr VTApiErrorSite kHeightMapPoints{"src/STHeightMapCmd", 802};
// The follow deformer's set-up, one site per host call in their order.
inline constexpr VTApiErrorSite kRorAredAddIds{"src/KPRorAred", 48};
inline constexpr VTApiErrorSite kRorAredAddParent{"src/KPRorAred", 53};
inline constexpr VTApiErrorSite kRorAredParentAffects{"src/KPRorAred", 59};
inline constexpr VTApiErrorSite kRorAredIdsAffect{"src/KPRorAred", 60};
}  // namespace VTApiErrorAt

// The report's first line, with its leading and trailing line breaks.
inline std::string VTApiErrorText(const VTApiErrorSite& site) {
  return "\nAPI error detected in " + std::string(site.source) + " at line " +
         std::to_string(site.line) + "\n";
}

inline void VTReportApiError(const VTApiErrorSite& site, const MStatus& status) {
  std::fputs(VTApiErrorText(site).c_str(), stderr);
  std::fflush(stderr);
  status.perror("");
}
