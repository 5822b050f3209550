// The message table's texts.
#include "shell/KPErrorCodes.h"

// Joins dir to the script paths without adding a separator: "/opt/kp/" yields
// "/opt/kp/scripts/VTCreateShelfUI.mel". setInstallPath stores the result over the text built at
// library load.
MString KPErrorCodes::missingMelFilesText(const MString& dir) {
  return MString("\nKelpra Sculpting Plugin Loading Error, Missing or Corrupt MEL Files:\n\"") +
         dir + "scripts/VTCreateShelfUI.mel\"\n\"" + dir + "scripts/VTDeleteShelfUI.mel\"";
}

void KPErrorCodes::setInstallPath(const MString& dir) {
  errorStr[kMissingMelFiles] = missingMelFilesText(dir);
}
