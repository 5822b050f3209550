// Plug-in entry and registration: initializePlugin publishes the program information, sources
// the shelf scripts and registers the plug-in's commands, nodes and draw override;
// uninitializePlugin removes them again in reverse groups.
//
// Each registration of the table stands in its place in the order below. A registration whose
// class is not yet part of the plug-in is marked "not yet in the plug-in" and makes no call: the
// host never learns a name that has no working class behind it.
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include "image/STHeightMapCmd.h"
#include "links/KPPolyCompare.h"
#include "links/KPRorAred.h"
#include "net/KPCheckVersion.h"
#include "net/VTProgramInfo.h"
#include "shell/KPErrorCodes.h"
#include "ui/KPDataNode.h"
#include "ui/KelpraManipNode.h"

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
  MStatus status;

  // Context command "KelpraContext" with tool command "KelpraToolCmd" (STVazaDudereCmd,
  // STVazaDudereToolCmd): not yet in the plug-in. Its failure message: "registerContextCommand".

  status = MGlobal::executeCommand(sourceShelfScriptsCommand(), false, false);
  if (!status) {
    status.perror(KPErrorCodes::errorStr[KPErrorCodes::kMissingMelFiles]);
    return status;
  }

  status = plugin.registerUI("VTCreateShelfUI", "VTDeleteShelfUI", "", "");
  reportIfFailed(status, "registerUIScripts");

  status = plugin.registerNode("KelpraManipNode", KelpraManipNode::id, KelpraManipNode::creator,
                               KelpraManipNode::initialize, MPxNode::kManipulatorNode,
                               &KelpraManipNode::drawDbClass);
  reportIfFailed(status, "Error registering KelpraManipNode");

  // Draw override STPSDrawOverride for "drawdb/geometry/KelpraManipNode", registrant
  // "KelpraPlugin": not yet in the plug-in. Its failure message: "Error registering STPSDrawOverride".

  status = plugin.registerNode("KPSculptData", KPDataNode::id, KPDataNode::creator,
                               KPDataNode::initialize, MPxNode::kDependNode);
  reportIfFailed(status, "Error registering node KPDataNode");

  status = plugin.registerNode("KPRorAred", KPRorAred::id, KPRorAred::creator,
                               KPRorAred::initialize, MPxNode::kDeformerNode);
  reportIfFailed(status, "Error registering KPRorAred");

  status = plugin.registerCommand("STHeightMap", STHeightMap::creator);
  reportIfFailed(status, "registerCommand: STHeightMap");

  status =
      plugin.registerCommand("KPPolyCompare", KPPolyCompare::creator, KPPolyCompare::cmdSyntax);
  reportIfFailed(status, "registerCommand: KPPolyCompare");

  // Only the last registration of the table, the command "KPCheckVersion", decides the
  // returned status; the failures above are reported and loading goes on.
  const MString checkVersionName = "KPCheckVersion";
  const MStatus lastRegistration =
      plugin.registerCommand(checkVersionName, KPCheckVersion::creator, KPCheckVersion::cmdSyntax);
  reportIfFailed(lastRegistration, "registerCommand: " + checkVersionName);

  MGlobal::executeCommand("print \"Kelpra Sculpting Plugin Loaded OK.\";", false, false);
  return lastRegistration;
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj) {
  MFnPlugin plugin(obj);
  MStatus status;

  status = plugin.deregisterCommand("KPCheckVersion");
  reportIfFailed(status, "deregisterCommand KPCheckVersion");

  status = plugin.deregisterCommand("KPPolyCompare");
  reportIfFailed(status, "deregisterCommand KPPolyCompare");

  status = plugin.deregisterCommand("STHeightMap");
  reportIfFailed(status, "deregisterCommand STHeightMap");

  status = plugin.deregisterNode(KPRorAred::id);
  reportIfFailed(status, "Error deregistering deformer node: KPRorAred");

  status = plugin.deregisterNode(KPDataNode::id);
  reportIfFailed(status, "Error deregistering deformer node: KPSculptData");

  // The STPSDrawOverride creator ("Error deregistering STPSDrawOverride"): not yet in the
  // plug-in.

  status = plugin.deregisterNode(KelpraManipNode::id);
  reportIfFailed(status, "Error deregistering KelpraManipNode");

  // The context command ("deregisterContextCommand"): not yet in the plug-in.

  // The status of the last deregistration made.
  return status;
}
