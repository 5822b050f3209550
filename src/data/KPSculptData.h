// The sculpt singletons every part of the tool reaches directly: the brush stencil, the
// settings-and-state record and the mesh cache.
#pragma once

#include "data/STPSCtxData.h"
#include "data/STPSMeshStack.h"
#include "image/STStencil.h"

class KPSculptData {
 public:
  static STStencil Stencil;
  static STPSCtxData Context;
  static STPSMeshStack Meshes;
};
