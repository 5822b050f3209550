// The context command's edit flags on the mask: "-mask" acts only with "-clear" or "-invert"
// (clearing first when both are given), and every edit makes a new manipulator.
#include <gtest/gtest.h>

#include <maya/MArgList.h>
#include <maya/MArgParser.h>
#include <maya/MSyntax.h>

#include <memory>
#include <string>
#include <vector>

#include "sculpt_tool_fixture.h"
#include "tool/STVazaDudere.h"
#include "tool/STVazaDudereCmd.h"
#include "view/ContextState.h"

namespace {

using kelpra_test::SculptToolFixture;

// Drives the context command without a running tool. SetUp fills the command's syntax by hand and
// makes its context. Each edit parses a flag list against that syntax, stores the parser in the
// command's state and runs doEditFlags, and the result is read from the mesh's cached record and
// the global manipulator pointer.
class ContextCommandTest : public SculptToolFixture {
 protected:
  std::unique_ptr<STVazaDudereCmd> command = std::make_unique<STVazaDudereCmd>();
  std::unique_ptr<MPxContext> context;

  void SetUp() override {
    SculptToolFixture::SetUp();
    MSyntax& syntax = command->syntax();
    syntax.enableEdit(true);
    syntax.enableQuery(true);
    syntax.setObjectType(MSyntax::kStringObjects, 0, 1);
    ASSERT_TRUE(command->appendSyntax());
    context.reset(command->makeObj());
  }
  // The context goes first, while what the base fixture set up still exists.
  void TearDown() override {
    context.reset();
    SculptToolFixture::TearDown();
  }

  MStatus edit(const std::vector<std::string>& flags) {
    MArgList args;
    args.addArg("-e");
    for (const std::string& f : flags) args.addArg(f.c_str());
    MStatus status;
    command->hostState().parser = MArgParser(command->syntax(), args, &status);
    EXPECT_TRUE(status) << status.errorString();
    return command->doEditFlags();
  }
};

TEST_F(ContextCommandTest, MaskFlagsActOnlyTogether) {
  struct Case {
    std::vector<std::string> flags;
    double expected;  // the weight of vertex 0, which starts at 0.25
  };
  // Clearing sets the weight to 1 and inverting takes it from 1, so 0.25 becomes 0.75. In the last
  // case the flags come in the opposite order, yet clearing still runs first: 1, then 1 - 1 = 0.
  // Inverting first would end at 1.
  const Case cases[] = {
      {{"-mask"}, 0.25},
      {{"-clear"}, 0.25},
      {{"-invert"}, 0.25},
      {{"-mask", "-clear"}, 1.0},
      {{"-mask", "-invert"}, 0.75},
      {{"-invert", "-mask", "-clear"}, 0.0},
  };
  MDagPath shape = cachedPlane("ground");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.flags));
    STPSMeshData& record = recordOf(shape);
    // Edits change the record in place, so each case restores it before setting vertex 0 again.
    record.maskWeights.assign(record.maskWeights.size(), 1.0);
    record.maskBits.assign(record.maskBits.size(), false);
    record.maskWeights[0] = 0.25;
    record.maskBits[0] = true;
    KelpraManipNode* before = KPMeshOps::manipPtr;
    ASSERT_TRUE(edit(c.flags));
    EXPECT_DOUBLE_EQ(recordOf(shape).maskWeights[0], c.expected);
    EXPECT_NE(KPMeshOps::manipPtr, nullptr);
    EXPECT_NE(KPMeshOps::manipPtr, before) << "every edit makes a new manipulator";
  }
}

}  // namespace
