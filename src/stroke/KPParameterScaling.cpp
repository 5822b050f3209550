// STPSCtxData::doParameterScaling: the working brush parameters of the next dab.
#include "data/STPSCtxData.h"

// The envelope and tablet rules come with the brush parameters; until then every dab works with
// the parameters the settings reader left.
MStatus STPSCtxData::doParameterScaling(KelpraManipNode*) { return MS::kSuccess; }
