// The registration rows: each host name, type id, creator and option in its place.
#include "shell/KPRegistrations.h"

#include <maya/MDrawRegistry.h>
#include <maya/MPxNode.h>

#include "image/STHeightMapCmd.h"
#include "links/KPPolyCompare.h"
#include "links/KPRorAred.h"
#include "net/KPCheckVersion.h"
#include "tool/STVazaDudereCmd.h"
#include "tool/STVazaDudereToolCmd.h"
#include "ui/KPDataNode.h"
#include "ui/KelpraManipNode.h"
#include "ui/STPSDrawOverride.h"

namespace {

// Each row pairs a registration with its removal as captureless lambdas, which convert to the
// plain function pointers of KPRegistration and let the table be constexpr. Loading passes over
// the table twice, first for the row marked beforeShelfScripts and then for the others, while
// unloading makes one reverse pass and skips the row whose remove is null. Position therefore
// matters: a row appended at the end takes over the load's returned status, and a row that depends
// on another belongs after it.
constexpr KPRegistration kRows[] = {
    {.beforeShelfScripts = true,
     .add =
         [](MFnPlugin& p) {
           // One call registers the context command and its tool command together, so the removal
           // must pass the same two names.
           return p.registerContextCommand("KelpraContext", STVazaDudereCmd::creator,
                                           "KelpraToolCmd", STVazaDudereToolCmd::creator);
         },
     .remove =
         [](MFnPlugin& p) { return p.deregisterContextCommand("KelpraContext", "KelpraToolCmd"); },
     .addFailure = "registerContextCommand",
     .removeFailure = "deregisterContextCommand"},
    {.add = [](MFnPlugin& p) { return p.registerUI("VTCreateShelfUI", "VTDeleteShelfUI", "", ""); },
     .remove = nullptr,
     .addFailure = "registerUIScripts",
     .removeFailure = nullptr},
    {.add =
         [](MFnPlugin& p) {
           // The classification string passed last is what links this node type to its draw
           // override. The next row registers the override under the same drawDbClass; if the two
           // differed, the viewport would not use it for this node.
           return p.registerNode("KelpraManipNode", KelpraManipNode::id, KelpraManipNode::creator,
                                 KelpraManipNode::initialize, MPxNode::kManipulatorNode,
                                 &KelpraManipNode::drawDbClass);
         },
     .remove = [](MFnPlugin& p) { return p.deregisterNode(KelpraManipNode::id); },
     .addFailure = "Error registering KelpraManipNode",
     .removeFailure = "Error deregistering KelpraManipNode"},
    {.add =
         [](MFnPlugin&) {
           // Draw overrides belong to Viewport 2.0's static registry and not to the plug-in
           // object, so the MFnPlugin argument goes unused.
           return MHWRender::MDrawRegistry::registerDrawOverrideCreator(
               KelpraManipNode::drawDbClass, KelpraManipNode::drawRegId, STPSDrawOverride::Creator);
         },
     .remove =
         [](MFnPlugin&) {
           // Must repeat the classification and registrant given at registration, since the pair
           // identifies the entry. Reverse order removes the override before the node type it
           // draws.
           return MHWRender::MDrawRegistry::deregisterDrawOverrideCreator(
               KelpraManipNode::drawDbClass, KelpraManipNode::drawRegId);
         },
     .addFailure = "Error registering STPSDrawOverride",
     .removeFailure = "Error deregistering STPSDrawOverride"},
    {.add =
         [](MFnPlugin& p) {
           // The host knows this node type as KPSculptData although its class is KPDataNode; the
           // C++ class KPSculptData is a different one, holding the sculpt singletons. Scripts
           // that create or look up the node need the host name.
           return p.registerNode("KPSculptData", KPDataNode::id, KPDataNode::creator,
                                 KPDataNode::initialize, MPxNode::kDependNode);
         },
     .remove = [](MFnPlugin& p) { return p.deregisterNode(KPDataNode::id); },
     .addFailure = "Error registering node KPDataNode",
     .removeFailure = "Error deregistering deformer node: KPSculptData"},
    {.add =
         [](MFnPlugin& p) {
           // Maya binary scenes identify a node by its type id and ASCII scenes by its type name,
           // so changing either stops saved scenes from finding this deformer.
           return p.registerNode("KPRorAred", KPRorAred::id, KPRorAred::creator,
                                 KPRorAred::initialize, MPxNode::kDeformerNode);
         },
     .remove = [](MFnPlugin& p) { return p.deregisterNode(KPRorAred::id); },
     .addFailure = "Error registering KPRorAred",
     .removeFailure = "Error deregistering deformer node: KPRorAred"},
    {.add = [](MFnPlugin& p) { return p.registerCommand("STHeightMap", STHeightMap::creator); },
     .remove = [](MFnPlugin& p) { return p.deregisterCommand("STHeightMap"); },
     .addFailure = "registerCommand: STHeightMap",
     .removeFailure = "deregisterCommand STHeightMap"},
    {.add =
         [](MFnPlugin& p) {
           return p.registerCommand("KPPolyCompare", KPPolyCompare::creator,
                                    KPPolyCompare::cmdSyntax);
         },
     .remove = [](MFnPlugin& p) { return p.deregisterCommand("KPPolyCompare"); },
     .addFailure = "registerCommand: KPPolyCompare",
     .removeFailure = "deregisterCommand KPPolyCompare"},
    {.add =
         [](MFnPlugin& p) {
           // KPCheckVersion::doIt parses its arguments with syntax(), which the host fills from
           // the cmdSyntax function given here.
           return p.registerCommand("KPCheckVersion", KPCheckVersion::creator,
                                    KPCheckVersion::cmdSyntax);
         },
     .remove = [](MFnPlugin& p) { return p.deregisterCommand("KPCheckVersion"); },
     .addFailure = "registerCommand: KPCheckVersion",
     .removeFailure = "deregisterCommand KPCheckVersion"},
};

}  // namespace

// The span views the static table without copying it, so it stays valid for as long as the library
// is loaded.
std::span<const KPRegistration> KPRegistrations::rows() { return kRows; }
