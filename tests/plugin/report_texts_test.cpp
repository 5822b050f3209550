// The fixed report texts in one table: every API-error line with the file and line number it
// quotes, the missing shelf scripts' text, and the load and unload failure texts of the
// registrations in their order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shell/KPErrorCodes.h"
#include "shell/KPRegistrations.h"
#include "util/VTApiError.h"

namespace {

using Texts = std::vector<std::pair<std::string, std::string>>;

// A row without a failure text holds a null pointer, from which std::string cannot be built. It
// becomes "(none)", so registerUIScripts, which has no text for unloading, still compares as an
// ordinary row.
std::string orNone(const char* text) { return text ? text : "(none)"; }

TEST(ReportTexts, EveryFixedTextReadsAsScriptsAndLogsExpectIt) {
  // The expected texts include the line break before and after the message, so a change of spacing
  // fails as well as a change of wording.
  const std::pair<VTApiErrorSite, const char*> apiErrors[] = {
      {VTApiErrorAt::kMeshDataArrayLength,
       "\nAPI error detected in src/STPSMeshData at line 1506\n"},
      {VTApiErrorAt::kStencilMesh, "\nAPI error detected in src/STStencil at line 119\n"},
      {VTApiErrorAt::kHeightMapCrop, "\nAPI error detected in src/STHeightMapCmd at line 773\n"},
      {VTApiErrorAt::kHeightMapMeshPath,
       "\nAPI error detected in src/STHeightMapCmd at line 780\n"},
      {VTApiErrorAt::kHeightMapPoints, "\nAPI error detected in src/STHeightMapCmd at line 802\n"},
      {VTApiErrorAt::kRorAredAddIds, "\nAPI error detected in src/KPRorAred at line 48\n"},
      {VTApiErrorAt::kRorAredAddParent, "\nAPI error detected in src/KPRorAred at line 53\n"},
      {VTApiErrorAt::kRorAredParentAffects, "\nAPI error detected in src/KPRorAred at line 59\n"},
      {VTApiErrorAt::kRorAredIdsAffect, "\nAPI error detected in src/KPRorAred at line 60\n"},
  };
  // EXPECT rather than ASSERT lets the loop go on, so one run shows each text that differs.
  for (const auto& [site, text] : apiErrors) EXPECT_EQ(VTApiErrorText(site), text);

  // The folder is passed with its closing slash and the text shows a single slash before
  // "scripts", so the caller's slash is the separator. No line break follows the last path.
  EXPECT_EQ(KPErrorCodes::missingMelFilesText("/Users/Shared/Vantrel/Kelpra3dv1/"),
            "\nKelpra Sculpting Plugin Loading Error, Missing or Corrupt MEL Files:\n"
            "\"/Users/Shared/Vantrel/Kelpra3dv1/scripts/VTCreateShelfUI.mel\"\n"
            "\"/Users/Shared/Vantrel/Kelpra3dv1/scripts/VTDeleteShelfUI.mel\"");

  // Loading order; unloading runs the same rows backwards.
  const Texts registrations = {
      {"registerContextCommand", "deregisterContextCommand"},
      {"registerUIScripts", "(none)"},
      {"Error registering KelpraManipNode", "Error deregistering KelpraManipNode"},
      {"Error registering STPSDrawOverride", "Error deregistering STPSDrawOverride"},
      {"Error registering node KPDataNode", "Error deregistering deformer node: KPSculptData"},
      {"Error registering KPRorAred", "Error deregistering deformer node: KPRorAred"},
      {"registerCommand: STHeightMap", "deregisterCommand STHeightMap"},
      {"registerCommand: KPPolyCompare", "deregisterCommand KPPolyCompare"},
      {"registerCommand: KPCheckVersion", "deregisterCommand KPCheckVersion"},
  };
  // The rows are copied into string pairs so that text is compared, not pointers.
  Texts rows;
  for (const KPRegistration& row : KPRegistrations::rows())
    rows.emplace_back(orNone(row.addFailure), orNone(row.removeFailure));
  // Comparing whole vectors checks the count and the order too. A new registration needs its pair
  // here at its place in the loading order.
  EXPECT_EQ(rows, registrations);
}

}  // namespace
