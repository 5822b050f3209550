// Drawing the shapes an MUIDrawManager collected into the current OpenGL context.
#pragma once

#include <maya/MUIDrawManager.h>

namespace host::render {

// World shapes use the matrices loaded by the caller; 2d shapes are drawn in port pixels of a
// `width` × `height` port, over the scene.
void drawUiDrawables(const MHWRender::MUIDrawManager& drawManager, int width, int height);

}  // namespace host::render
