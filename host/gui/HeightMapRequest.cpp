// Height-map requests as MEL.
#include "HeightMapRequest.h"

#include <sstream>

#include "app/Application.h"

namespace host::gui {

std::string heightMapMel(const HeightMapRequest& r) {
  std::ostringstream mel;
  // 17 significant digits carry a double through text unchanged; the default of 6 would turn
  // 0.12345678 into 0.123457.
  mel.precision(17);
  // MEL sees a global only where it is declared, so the text declares all three names itself. It
  // stops right after the command name, hence the leading space in each case below.
  mel << "global string $gKelpraGuiFile; global string $gKelpraGuiOutput;"
         " global string $gKelpraGuiMesh; STHeightMap";
  switch (r.kind) {
    case HeightMapRequest::Kind::Export:
      mel << " -save $gKelpraGuiFile -mn $gKelpraGuiMesh -ew " << r.width << " -eh " << r.height
          << " -imd " << r.bitDepth << " -ech " << r.channels << " -rmin " << r.rangeMin
          << " -rmax " << r.rangeMax << " -hs " << r.heightScale;
      break;
    case HeightMapRequest::Kind::Import:
      mel << " -open $gKelpraGuiFile -mn $gKelpraGuiMesh -hs " << r.heightScale;
      break;
    case HeightMapRequest::Kind::Convert:
      mel << " -convertimage $gKelpraGuiFile $gKelpraGuiOutput";
      break;
  }
  mel << ";";
  return mel.str();
}

// The variables are set before the text runs, and all three each time, so no name from an earlier
// request is left over.
bool runHeightMap(Application& app, const HeightMapRequest& request) {
  app.interpreter().setGlobal("$gKelpraGuiFile", mel::Value(request.file));
  app.interpreter().setGlobal("$gKelpraGuiOutput", mel::Value(request.outputFile));
  app.interpreter().setGlobal("$gKelpraGuiMesh", mel::Value(request.mesh));
  return app.execute(heightMapMel(request)).ok;
}

}  // namespace host::gui
