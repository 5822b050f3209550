// First-run brush settings.
#include "FirstUseSettings.h"

#include <cmath>
#include <string>

#include "app/OptionVars.h"

namespace host::gui {
namespace {

// Value 1 at position 0 to value 0 at position 1, smooth interpolation (code 2) at both ends.
constexpr const char* kSmoothFalloff = "1,0,2,0,1,2";

void setIfAbsent(OptionVars& vars, const std::string& name, OptionValue value) {
  if (!vars.exists(name)) vars.set(name, std::move(value));
}

}  // namespace

void seedFirstUseSettings(OptionVars& vars, double modelSize) {
  setIfAbsent(vars, "KPOption_fallOffRamp", std::string(kSmoothFalloff));
  if (!(modelSize > 0.0) || !std::isfinite(modelSize)) return;
  const double radius = modelSize / 10.0;
  setIfAbsent(vars, "KPOption_radius", radius);
  setIfAbsent(vars, "KPOption_value", radius / 3.0);
}

}  // namespace host::gui
