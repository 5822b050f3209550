// MQtUtil: the main window is the render library's; asking for it loads that library.
#include <maya/MQtUtil.h>

#include "draw/RenderModule.h"

QWidget* MQtUtil::mainWindow() {
  const host::render::RenderModule* module = host::render::renderModule();
  return module ? module->mainWindow() : nullptr;
}
