// The message table: fixed texts indexed by an error code. Entry 4 (the missing shelf scripts)
// is the only one in use; it names the install directory the plug-in actually uses.
#pragma once

#include <maya/MString.h>

class KPErrorCodes {
 public:
  static constexpr int kNumCodes = 99;
  static constexpr int kMissingMelFiles = 4;

  static MString errorStr[kNumCodes];

  // Rewrites the entries that name the install directory (`dir` ends with a slash).
  static void setInstallPath(const MString& dir);
  // Entry 4's text for an install directory.
  static MString missingMelFilesText(const MString& dir);
};
