// Plug-in entry: initializePlugin publishes the program information, sources the shelf scripts
// and walks the registration rows; uninitializePlugin walks them back in reverse.
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include "net/VTProgramInfo.h"
#include "shell/KPErrorCodes.h"
#include "shell/KPRegistrations.h"

namespace {

constexpr const char* kVendor = "Vantrel 2014";
constexpr const char* kVersion = "v1.0025";
constexpr const char* kBuildDate = "07-22-2014";
constexpr const char* kRequiredApi = "Maya 2014 x64";

// Registration results are compared with kFailure only; any other code counts as success.
void reportIfFailed(const MStatus& status, const MString& message) {
  if (status == MS::kFailure) status.perror(message);
}

// The shelf scripts are sourced from the install directory stored in the option variable. The
// directory reaches `source` as a string value, never as command text, so no character in it
// can change what runs.
MString sourceShelfScriptsCommand() {
  return "string $d = `optionVar -q \"VTKPInfo_ProgramInstallPath\"`; "
         "source ($d + \"scripts/VTCreateShelfUI.mel\"); "
         "source ($d + \"scripts/VTDeleteShelfUI.mel\");";
}

// Registers the rows of one side of the shelf scripts; returns the last registration's status.
MStatus registerRows(MFnPlugin& plugin, bool beforeShelfScripts) {
  MStatus last;
  for (const KPRegistration& row : KPRegistrations::rows()) {
    if (row.beforeShelfScripts != beforeShelfScripts) continue;
    last = row.add(plugin);
    reportIfFailed(last, row.addFailure);
  }
  return last;
}

}  // namespace

PLUGIN_EXPORT MStatus initializePlugin(MObject obj) {
  VTProgramInfo::name = "Kelpra 3D v1";
  VTProgramInfo::currentOS = "Mac";

  const MString installDir = VTProgramInfo::resolveInstallPath();
  VTProgramInfo::installPath = installDir;
  VTProgramInfo::installPathUnix = installDir;
  KPErrorCodes::setInstallPath(installDir);
  MGlobal::setOptionVarValue("VTKPInfo_ProgramInstallPath", installDir);

  MGlobal::setOptionVarValue("VTKPInfo_MLLVersion", kVersion);
  MGlobal::setOptionVarValue("VTKPInfo_MLLBuildDate", kBuildDate);

  MFnPlugin plugin(obj, kVendor, kVersion, kRequiredApi);
  registerRows(plugin, true);

  const MStatus sourced = MGlobal::executeCommand(sourceShelfScriptsCommand(), false, false);
  if (!sourced) {
    sourced.perror(KPErrorCodes::errorStr[KPErrorCodes::kMissingMelFiles]);
    return sourced;
  }

  // Only the last registration decides the returned status; the failures before it are
  // reported and loading goes on.
  const MStatus lastRegistration = registerRows(plugin, false);

  MGlobal::executeCommand("print \"Kelpra Sculpting Plugin Loaded OK.\";", false, false);
  return lastRegistration;
}

// Every removal runs whatever happened before; the status is that of the last one.
PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj) {
  MFnPlugin plugin(obj);
  MStatus status;
  const auto rows = KPRegistrations::rows();
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (!row->remove) continue;
    status = row->remove(plugin);
    reportIfFailed(status, row->removeFailure);
  }
  return status;
}
