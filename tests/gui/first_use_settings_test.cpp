// The first run's brush settings: filled in only where nothing was set, sized to the model.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "FirstUseSettings.h"
#include "app/OptionVars.h"

namespace {

using host::OptionVars;
using host::gui::seedFirstUseSettings;

TEST(FirstUseSettings, AnEmptyStoreGetsAFalloffAndABrushSizedToTheModel) {
  OptionVars vars;
  seedFirstUseSettings(vars, 10.0);
  // Two entries of value, position and interpolation: 1 at position 0 and 0 at position 1, both
  // with interpolation 2.
  EXPECT_EQ(vars.stringValue("KPOption_fallOffRamp"), "1,0,2,0,1,2");
  // A tenth of the model's size: 10 gives 1.
  EXPECT_DOUBLE_EQ(*vars.doubleValue("KPOption_radius"), 1.0);
  EXPECT_DOUBLE_EQ(*vars.doubleValue("KPOption_value"), 1.0 / 3.0);
}

TEST(FirstUseSettings, WhatWasSetBeforeIsKept) {
  OptionVars vars;
  vars.set("KPOption_fallOffRamp", std::string(""));  // an artist's empty curve stays empty
  vars.set("KPOption_radius", 7.0);
  seedFirstUseSettings(vars, 10.0);
  EXPECT_EQ(vars.stringValue("KPOption_fallOffRamp"), "");
  EXPECT_DOUBLE_EQ(*vars.doubleValue("KPOption_radius"), 7.0);
  // Still a thirtieth of the size 10, as in the test above: the kept radius of 7 does not change
  // the strength that is filled in.
  EXPECT_DOUBLE_EQ(*vars.doubleValue("KPOption_value"), 1.0 / 3.0);
}

TEST(FirstUseSettings, WithoutAModelSizeOnlyTheFalloffIsSet) {
  // Infinity passes a check for being above zero, and NaN compares false with everything, so each
  // needs its own case beside zero and a negative size.
  for (const double size : {0.0, -1.0, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()}) {
    OptionVars vars;
    seedFirstUseSettings(vars, size);
    EXPECT_TRUE(vars.exists("KPOption_fallOffRamp")) << size;
    EXPECT_FALSE(vars.exists("KPOption_radius")) << size;
    EXPECT_FALSE(vars.exists("KPOption_value")) << size;
  }
}

}  // namespace
