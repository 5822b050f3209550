// Plug-ins: loading, using, undoing, unloading and reloading test plug-ins in one run; clashing
// registrations; libraries that fail to load.
#include <gtest/gtest.h>

#include <maya/MGlobal.h>

#include <fstream>
#include <string>

#include "app/Application.h"
#include "core/Messages.h"
#include "scene/NodeTypes.h"

using host::Application;
using host::MessageKind;
using host::ScopedMessageCapture;

namespace {

// Drives plug-in libraries through a host application by sending it script text, the way a user
// would load, use and unload them. Each test starts from the fixture's own Application, calls
// run() and then checks the returned result, the host's registries and the counters that plug-ins
// keep in option variables. Messages are checked through a ScopedMessageCapture, which has to be
// open before the command whose reports matter. Steps inside a test depend on each other, because
// counters, undo steps and registrations carry over from one command to the next.
Application::Options testOptions() {
  Application::Options o;
  // The tests compare counters held in option variables with exact values, so nothing saved by an
  // earlier run may flow in.
  o.persistPrefs = false;
  // With this folder known, scripts can load the test libraries by bare name, without a path.
  o.pluginFolders = {KELPRA_TEST_PLUGIN_DIR};
  return o;
}

// GoogleTest builds a new fixture object for each test, so the Application of one test is
// destroyed before that of the next is made.
class PluginTest : public ::testing::Test {
 protected:
  Application app{testOptions()};

  host::mel::ExecuteResult run(const std::string& text) { return app.execute(text); }
  // The count lives in the host and not in the library, so it can still be read after the
  // library's own statics are gone.
  int counter(const char* name) { return MGlobal::optionVarIntValue(name); }
};

// Whether a library file of that name is mapped into this process.
bool mapped(const std::string& fileName) {
  // Linux lists one mapping per line here, with the path of the mapped file at the end. The slash
  // put before the name makes it match a whole file name, not just the tail of a longer one.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.ends_with("/" + fileName)) return true;
  return false;
}

}  // namespace

TEST_F(PluginTest, LoadUseUndoUnloadAndLoadAgain) {
  // The procedures have to exist before loading, which runs the creation one. Each repeats the
  // global declaration because a MEL procedure sees a global variable only after declaring it
  // itself.
  ASSERT_TRUE(run("global int $created = 0; global int $deleted = 0;"
                  "global proc appTestCreateUI() { global int $created; $created++; }"
                  "global proc appTestDeleteUI() { global int $deleted; $deleted++; }")
                  .ok);
  auto loaded = run("loadPlugin appTestPlugin");
  ASSERT_TRUE(loaded.ok) << loaded.error;
  // The result is a list of plug-in names even when just one was loaded.
  EXPECT_EQ(loaded.value, host::mel::Value(std::vector<std::string>{"appTestPlugin"}));
  EXPECT_EQ(counter("appTestPlugin_constructed"), 1);
  EXPECT_EQ(app.interpreter().global("$created")->asInt(), 1) << "the creation UI procedure ran";
  EXPECT_EQ(run("pluginInfo -q -version appTestPlugin").value.asString(), "2.5");
  EXPECT_EQ(run("pluginInfo -q -vendor appTestPlugin").value.asString(), "Kelpra Tests");
  EXPECT_EQ(run("pluginInfo -q -loaded appTestPlugin").value.asInt(), 1);

  // A command with a syntax, its arguments checked and converted.
  auto hello = run("testHello -name \"kelpra 3d\" -count 2");
  ASSERT_TRUE(hello.ok) << hello.error;
  // The quoted name arrives as one argument despite its space, and -count 2 gives two entries in
  // the array.
  EXPECT_EQ(hello.value,
            host::mel::Value(std::vector<std::string>{"hello kelpra 3d", "hello kelpra 3d"}));

  // An undoable command: each call one undo step, owned by the queue.
  EXPECT_EQ(run("testAdd 5; testAdd 7; testTotal").value.asInt(), 12);
  // Only the 7 is taken back, 12 - 7 = 5, so two calls in one script text are still two undo
  // steps.
  EXPECT_EQ(run("undo; testTotal").value.asInt(), 5);
  EXPECT_EQ(run("redo; testTotal").value.asInt(), 12);
  // The tool command adds 100: 12 + 100 = 112. The undo that follows takes it back as a single
  // step.
  EXPECT_EQ(run("appTestTool; testTotal").value.asInt(), 112)
      << "the tool command runs as a command too";
  EXPECT_EQ(run("undo; testTotal").value.asInt(), 12);
  // Asserted, not just expected, because the next line dereferences the result.
  ASSERT_TRUE(app.contextCommands().find("appTestCtx"));
  EXPECT_EQ(app.contextCommands().find("appTestCtx")->toolCommandName, "appTestTool");
  ASSERT_TRUE(app.drawOverrides().find("drawdb/geometry/appTestNode"));

  // A node of the plug-in's type keeps the plug-in from unloading unless forced.
  MStatus made;
  ASSERT_TRUE(app.scene().createNode("appTestNode", "probe", nullptr, &made)) << made.errorString();
  {
    // Each capture has its own block, so the messages of the refused unload don't mix with those
    // of the forced one.
    ScopedMessageCapture capture;
    auto refused = run("unloadPlugin appTestPlugin");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("node(s) of its types are in the scene"), std::string::npos)
        << refused.error;
  }
  // A refusal has to leave the plug-in fully loaded, not half taken down.
  EXPECT_EQ(run("pluginInfo -q -loaded appTestPlugin").value.asInt(), 1);

  {
    ScopedMessageCapture capture;
    auto unloaded = run("unloadPlugin -force appTestPlugin");
    ASSERT_TRUE(unloaded.ok) << unloaded.error;
    // uninitializePlugin forgot testTotal, the node type and the draw override; the host
    // removed them.
    EXPECT_TRUE(capture.contains(MessageKind::Warning, "left 3 registration(s) behind"));
    // A library still in memory would keep its statics, and neither the destroyed count below nor
    // the zero total after reloading would hold.
    EXPECT_FALSE(capture.contains(MessageKind::Warning, "stays in memory"));
  }
  // Exactly one, so the refused attempt stopped before it reached the procedure.
  EXPECT_EQ(app.interpreter().global("$deleted")->asInt(), 1) << "the deletion UI procedure ran";
  EXPECT_EQ(counter("appTestPlugin_destroyed"), 1) << "the library's statics were destroyed";
  // One for the 5 and one for the 7: redo ran the second object again and did not make a third.
  EXPECT_EQ(counter("appTestPlugin_addDeleted"), 2)
      << "undo steps holding its commands were deleted";
  // Undo steps own command objects whose code is in the library, so they must be gone before it is
  // unmapped.
  EXPECT_EQ(app.undoQueue().size(), 0u);
  EXPECT_FALSE(app.interpreter().commands().contains("testTotal"));
  EXPECT_FALSE(app.interpreter().commands().contains("appTestTool"));
  EXPECT_FALSE(app.contextCommands().find("appTestCtx"));
  EXPECT_FALSE(app.drawOverrides().find("drawdb/geometry/appTestNode"));
  // This registry is reached without going through app, so a type left in it could outlast this
  // Application.
  EXPECT_FALSE(host::nodeTypes().find("appTestNode"));
  EXPECT_EQ(app.scene().countNodesOfType("appTestNode"), 0u);
  EXPECT_EQ(run("pluginInfo -q -loaded appTestPlugin").value.asInt(), 0);

  // Loading again starts from fresh statics.
  ASSERT_TRUE(run("loadPlugin appTestPlugin").ok);
  // The counter carries on from the first load, so the second construction brings it to 2.
  EXPECT_EQ(counter("appTestPlugin_constructed"), 2);
  // The total stood at 12 when the plug-in was unloaded; zero shows that its state was not carried
  // over.
  EXPECT_EQ(run("testTotal").value.asInt(), 0);
  EXPECT_EQ(run("testAdd 1").value.asInt(), 1);
}

// The load order matters: appTestPlugin goes first and so owns the node id and the command name
// that appClashPlugin then asks for.
TEST_F(PluginTest, ClashingRegistrationsAreReportedAndTheRestHappen) {
  ASSERT_TRUE(run("loadPlugin appTestPlugin").ok);
  // Stays open to the end of the test, so it collects the errors of the clashing load and those of
  // the later unload.
  ScopedMessageCapture capture;
  auto clash = run("loadPlugin appClashPlugin");
  ASSERT_TRUE(clash.ok) << "the last registration succeeded, so loading succeeds: " << clash.error;
  EXPECT_TRUE(capture.contains(MessageKind::Error, "Error registering appClashNode"));
  EXPECT_TRUE(capture.contains(MessageKind::Error, "registerCommand: testHello"));
  EXPECT_EQ(run("clashCommand").value.asInt(), 7);
  EXPECT_TRUE(host::nodeTypes().find("appClashOther"));
  // Without flags the command greets once and uses "world" as the name.
  EXPECT_EQ(run("testHello").value.asStringArray(), std::vector<std::string>{"hello world"})
      << "the first plug-in keeps its command";

  // No node of its types was made, so -force is not needed.
  ASSERT_TRUE(run("unloadPlugin appClashPlugin").ok);
  // The plug-in deregisters a type it never managed to register. The host answers with an error,
  // since removing by id alone would take the other plug-in's type away.
  EXPECT_TRUE(capture.contains(MessageKind::Error, "deregisterNode appClashNode"));
  EXPECT_TRUE(host::nodeTypes().find("appTestNode"))
      << "the clashing id still belongs to appTestPlugin";
  EXPECT_FALSE(host::nodeTypes().find("appClashOther"));
}

TEST_F(PluginTest, LibrariesThatCannotLoadAreRefusedCleanly) {
  struct Case {
    const char* what;
    std::string argument;
    const char* fragment;
  };
  // The rows fail at successive stages: no file is found, the file is no library, the library
  // lacks a required entry point, and finally its own start-up code reports failure.
  const Case cases[] = {
      {"unknown name", "noSuchPlugin", "Plug-in not found: noSuchPlugin"},
      {"missing path", "/nonexistent/dir/x.so", "Plug-in not found"},
      {"not a library", KELPRA_SOURCE_DIR "/tests/fixtures/CMakeLists.txt", "Cannot load plug-in"},
      {"no uninitializePlugin", "appNoEntryPlugin", "has no uninitializePlugin entry point"},
      {"initializePlugin fails", "appFailPlugin", "initializePlugin of appFailPlugin failed"},
  };
  for (const Case& c : cases) {
    ScopedMessageCapture capture;
    // The quotes keep a path together as one MEL string.
    auto r = run("loadPlugin \"" + c.argument + "\"");
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.what << ": " << r.error;
  }
  EXPECT_FALSE(app.interpreter().commands().contains("failLeftover"))
      << "what a failed initializePlugin registered is removed";
  // All cases ran against the same Application, so an entry left by any of them would show here.
  EXPECT_TRUE(app.plugins().names().empty());
}

TEST_F(PluginTest, CommandArgumentsAreCheckedBeforeDoIt) {
  ASSERT_TRUE(run("loadPlugin appTestPlugin").ok);
  struct Case {
    const char* text;
    const char* fragment;
  };
  // One row for each kind of mistake: an unknown flag, a flag value of the wrong type and a
  // surplus argument.
  const Case cases[] = {
      {"testHello -bogus", "testHello: invalid flag '-bogus'"},
      {"testHello -count abc", "flag '-count' needs an unsigned int, not 'abc'"},
      {"testHello extra", "Unexpected argument 'extra'"},
  };
  for (const Case& c : cases) {
    ScopedMessageCapture capture;
    auto r = run(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.text << ": " << r.error;
  }
  // A command that reports its own error is not reported a second time.
  ScopedMessageCapture capture;
  // Zero is a valid unsigned int and passes the syntax check, so this refusal comes from the
  // command itself.
  EXPECT_FALSE(run("testHello -count 0").ok);
  EXPECT_EQ(capture.texts(MessageKind::Error).size(), 1u) << capture.formatted();
  EXPECT_TRUE(capture.contains(MessageKind::Error, "testHello: -count must be at least 1"));
}

TEST_F(PluginTest, CommandsFallingOffTheUndoQueueAreDeleted) {
  ASSERT_TRUE(run("loadPlugin appTestPlugin").ok);
  // The queue holds two steps, so the third testAdd pushes out the first and its command object is
  // deleted.
  ASSERT_TRUE(run("undoInfo -length 2; testAdd 1; testAdd 2; testAdd 3").ok);
  EXPECT_EQ(counter("appTestPlugin_addDeleted"), 1);
  // The undone step is testAdd 3; afterwards the queue holds testAdd 2 and testAdd 4.
  ASSERT_TRUE(run("undo; testAdd 4").ok);  // the undone one is discarded by the new command
  EXPECT_EQ(counter("appTestPlugin_addDeleted"), 2);
  ASSERT_TRUE(run("undoInfo -state off; testAdd 5").ok);
  EXPECT_EQ(counter("appTestPlugin_addDeleted"), 4)
      << "state off flushed two; the next one is not kept";
}

TEST_F(PluginTest, UnloadingFromItsOwnDeletionProcedureIsRefused) {
  // The deletion procedure runs while the plug-in is being unloaded; a nested unload of the
  // same plug-in must not pull the library away under the outer one.
  ASSERT_TRUE(run("global string $nested = \"\";"
                  "global proc appTestDeleteUI() { global string $nested;"
                  "  if (catch(`unloadPlugin appTestPlugin`)) $nested = \"refused\"; }")
                  .ok);
  ASSERT_TRUE(run("loadPlugin appTestPlugin").ok);
  ScopedMessageCapture capture;
  auto r = run("unloadPlugin appTestPlugin");
  EXPECT_TRUE(r.ok) << r.error;
  // The catch in the procedure turns the failed nested unload into a value, so the script goes on
  // and can record the refusal.
  EXPECT_EQ(app.interpreter().global("$nested")->asString(), "refused");
  // Catching the failure in the script does not hide it: the error is still reported.
  EXPECT_TRUE(capture.contains(MessageKind::Error, "while its code is running"));
  // The refused inner call does not stop the outer unload from finishing.
  EXPECT_TRUE(app.plugins().names().empty());
}

TEST_F(PluginTest, NothingOfThePluginOutlivesItsCode) {
  // The deletion procedure and uninitializePlugin each make a node of the plug-in's type and run
  // its undoable command; a node deleted earlier is still held here (and by its undo step).
  ASSERT_TRUE(run("global proc appLingerDeleteUI() { createNode appLingerNode; lingerAdd; }").ok);
  ASSERT_TRUE(run("loadPlugin appLingerPlugin").ok);
  // Shows that mapped() can see the library at all, which gives the opposite check after unloading
  // its meaning.
  EXPECT_TRUE(mapped("appLingerPlugin.so"));
  MStatus made;
  // A second owner outside the scene, so that deleting the node does not destroy it.
  std::shared_ptr<host::Node> held =
      app.scene().createNode("appLingerNode", "held", nullptr, &made);
  ASSERT_TRUE(held) << made.errorString();
  ASSERT_TRUE(run("lingerAdd; delete held").ok);
  // With no such node in the scene, the plain unload below is not refused, although the deleted
  // node still lives in held and in its undo step.
  ASSERT_EQ(app.scene().countNodesOfType("appLingerNode"), 0u);

  {
    ScopedMessageCapture capture;
    auto unloaded = run("unloadPlugin appLingerPlugin");
    ASSERT_TRUE(unloaded.ok) << unloaded.error;
    // One node comes from the deletion procedure and one from uninitializePlugin.
    EXPECT_TRUE(capture.contains(MessageKind::Warning, "made 2 node(s) of its types"))
        << capture.formatted();
  }
  EXPECT_FALSE(mapped("appLingerPlugin.so")) << "the library is gone from the process";
  // The held node plus the two made while unloading.
  EXPECT_EQ(counter("appLinger_nodeMade"), 3);
  EXPECT_EQ(counter("appLinger_nodeGone"), 3) << "every node's plug-in object went with the code";
  // The explicit lingerAdd, the one in the deletion procedure and the one in uninitializePlugin.
  EXPECT_EQ(counter("appLinger_commandMade"), 3);
  EXPECT_EQ(counter("appLinger_commandGone"), 3) << "every command object went with the code";
  EXPECT_EQ(app.scene().countNodesOfType("appLingerNode"), 0u);
  EXPECT_EQ(app.undoQueue().size(), 0u);
  // The node itself belongs to the host and may live on; only the object that the plug-in supplied
  // for it has been removed.
  EXPECT_EQ(held->userNode(), nullptr) << "the held node is an empty shell";
  held.reset();  // dropping the last handle after the library went touches none of its code

  // Loading again starts afresh and works as before.
  ASSERT_TRUE(run("loadPlugin appLingerPlugin").ok);
  EXPECT_TRUE(run("createNode appLingerNode").ok);
  EXPECT_EQ(counter("appLinger_nodeMade"), 4);
  // The node just created is still in the scene, so this time -force is needed.
  ASSERT_TRUE(run("unloadPlugin -force appLingerPlugin").ok);
  // The counter goes on from 3: one node removed by force plus two made during this unload gives
  // 6.
  EXPECT_EQ(counter("appLinger_nodeGone"), 6) << "the forced one and the two made while unloading";
}
