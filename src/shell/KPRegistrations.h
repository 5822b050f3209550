// The plug-in's registrations with the host as ordered rows: what each one registers and
// removes, and the fixed texts printed when either fails. Loading walks the rows in order,
// unloading in reverse.
#pragma once

#include <maya/MFnPlugin.h>
#include <maya/MStatus.h>

#include <span>

struct KPRegistration {
  // Registered before the shelf scripts are sourced, so it stays registered when they are
  // missing; the other rows are registered after.
  bool beforeShelfScripts = false;
  MStatus (*add)(MFnPlugin& plugin);
  MStatus (*remove)(MFnPlugin& plugin);  // null when the host undoes it by itself
  const char* addFailure;                // printed with MStatus::perror
  const char* removeFailure;
};

class KPRegistrations {
 public:
  // In loading order. The last row's status is the load's status.
  static std::span<const KPRegistration> rows();
};
