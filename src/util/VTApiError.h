// The plug-in's report of a failed host call that the operation goes on after: a line naming
// the source file and line on standard error, then the host's status text.
#pragma once

#include <maya/MStatus.h>

#include <cstdio>

// source is the file's name as reported, e.g. "src/STHeightMapCmd".
inline void VTReportApiError(const char* source, int line, const MStatus& status) {
  std::fprintf(stderr, "\nAPI error detected in %s at line %d\n", source, line);
  std::fflush(stderr);
  status.perror("");
}
