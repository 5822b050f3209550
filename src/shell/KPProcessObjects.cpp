// The plug-in's process-wide objects, defined in one place so they are constructed in this
// order when the library loads and destroyed in reverse order when it goes away. Objects of
// classes not yet in the plug-in (the URL fetcher's buffer) take their place in the order when
// those classes arrive.
#include "data/KPSculptData.h"
#include "links/KPRorAred.h"
#include "net/VTProgramInfo.h"
#include "shell/KPErrorCodes.h"
#include "stroke/KPMeshOps.h"
#include "tool/STVazaDudereCmd.h"
#include "ui/KPDataNode.h"
#include "ui/KelpraManipNode.h"

// The live manipulator's host object, null until a sculpt context makes one.
MObject KPMeshOps::manipObj;

// The one stroke engine.
KPMeshOps STVazaDudereCmd::gMeshOps;

// The message table; entry 4 names the install directory in use.
MString KPErrorCodes::errorStr[KPErrorCodes::kNumCodes] = {
    MString(),
    MString(),
    MString(),
    MString(),
    KPErrorCodes::missingMelFilesText(VTProgramInfo::resolveInstallPath()),
};

// Program information, empty until the plug-in loads.
MString VTProgramInfo::name;
MString VTProgramInfo::currentOS;
MString VTProgramInfo::installPath;
MString VTProgramInfo::installPathUnix;

// The sculpt data node's type id and ramp attributes.
MTypeId KPDataNode::id(0x11CE43);
MObject KPDataNode::atValueEnvelope;
MObject KPDataNode::atRadiusEnvelope;
MObject KPDataNode::atFallOffRamp;

// The deformer's attributes and type id.
MObject KPRorAred::parentMeshIn;
MObject KPRorAred::mChildToParentIds;
MTypeId KPRorAred::id(0x11CE41);

// The sculpt singletons, in their order: stencil, context, meshes.
STStencil KPSculptData::Stencil;
STPSCtxData KPSculptData::Context;
STPSMeshStack KPSculptData::Meshes;

// The manipulator node's type id, draw classification, registrant and ramp attributes.
MTypeId KelpraManipNode::id(0x11CE42);
MString KelpraManipNode::drawDbClass("drawdb/geometry/KelpraManipNode");
MString KelpraManipNode::drawRegId("KelpraPlugin");
MObject KelpraManipNode::valueEnvelopeObj;
MObject KelpraManipNode::radiusEnvelopeObj;
MObject KelpraManipNode::fallOffRampObj;
