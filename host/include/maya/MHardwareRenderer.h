// MHardwareRenderer: the legacy viewport's hardware renderer, here only the way to its OpenGL
// function table.
#pragma once

#include <maya/MGLFunctionTable.h>

class MHardwareRenderer {
 public:
  // The renderer; there is always one.
  static MHardwareRenderer* theRenderer();
  // The OpenGL function table (lives as long as the process).
  MGLFunctionTable* glFunctionTable() const;

  MHardwareRenderer(const MHardwareRenderer&) = delete;
  MHardwareRenderer& operator=(const MHardwareRenderer&) = delete;

 private:
  MHardwareRenderer() = default;
};
