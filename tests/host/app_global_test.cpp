// The application's services through MGlobal and the service MEL commands: option variables and
// their persistence, MEL execution with results and undo handling, undo steps per command, tool
// command finalizing, command results.
#include <gtest/gtest.h>

#include <maya/MArgDatabase.h>
#include <maya/MDrawRegistry.h>
#include <maya/MGlobal.h>
#include <maya/MPxToolCommand.h>
#include <maya/MSelectionList.h>

#include <filesystem>
#include <fstream>

#include "app/Application.h"
#include "app/CommandRuntime.h"
#include "app/ToolCommandHooks.h"
#include "core/Messages.h"

namespace fs = std::filesystem;
using host::Application;
using host::MessageKind;
using host::ScopedMessageCapture;
using host::mel::Value;

namespace {

// Each test passes its own name and gets an existing, empty folder. Whatever an earlier run left
// there is deleted first, since a leftover preferences file would be loaded by the next
// application.
fs::path freshFolder(const std::string& name) {
  const char* base = std::getenv("KELPRA_TEST_TMP");
  fs::path dir =
      fs::path(base ? base : fs::temp_directory_path().string()) / ("app_global_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// With persistence off, these tests neither read option variables saved by others nor leave any
// behind.
Application::Options inMemory() {
  Application::Options o;
  o.persistPrefs = false;
  return o;
}

// An undoable host command that changes a value the test can see: `setProbe N`.
void addProbeCommand(Application& app, int& probe) {
  host::mel::CommandSpec spec;
  spec.name = "setProbe";
  spec.undoable = true;
  // Exactly one integer is required, which is why the handler can read objects[0] without checking
  // the count.
  spec.objects = {host::mel::ArgType::Int, 1, 1};
  // The handler and its undo steps hold the probe by reference, so none of them may run once the
  // caller's variable is out of scope.
  spec.handler = [&app, &probe](const host::mel::ParsedCall& call, host::mel::Interpreter&) {
    // Both values are copied into the undo step. Undo therefore restores the value this call
    // found, whatever other steps have done since.
    const int before = probe, after = call.objects[0].asInt();
    probe = after;
    app.recordUndo(
        "setProbe", [&probe, before] { probe = before; }, [&probe, after] { probe = after; });
    return host::mel::CommandResult::success();
  };
  // A fatal assertion returns from this helper only, and needs it to return void. The calling test
  // goes on.
  ASSERT_TRUE(app.addCommand(std::move(spec)));
}

}  // namespace

TEST(AppPrefs, OptionVariablesPersistAcrossApplications) {
  fs::path prefs = freshFolder("persist");
  Application::Options o;
  o.prefsFolder = prefs;
  {
    // The inner scope destroys the first application before the second is created, so the second
    // can know the values only from the file.
    Application first(o);
    MGlobal::setOptionVarValue("VTKPInfo_MLLVersion", "v1.0025");
    MGlobal::setOptionVarValue("KPOption_radius", 0.5);
    // Each -sva adds one string to the same variable, so names ends up as the array "a b", "c".
    ASSERT_TRUE(first.execute("optionVar -iv count 3 -sva names \"a b\" -sva names c;").ok);
    // Setting variables changes memory only. The file does not exist until savePrefs writes it.
    EXPECT_FALSE(fs::exists(host::optionVarsFile(prefs)));
    ASSERT_TRUE(first.execute("savePrefs").ok);
    EXPECT_TRUE(fs::exists(host::optionVarsFile(prefs)));
  }
  Application second(o);
  bool exists = false;
  EXPECT_EQ(MGlobal::optionVarStringValue("VTKPInfo_MLLVersion", &exists), "v1.0025");
  EXPECT_TRUE(exists);
  EXPECT_DOUBLE_EQ(MGlobal::optionVarDoubleValue("KPOption_radius", &exists), 0.5);
  EXPECT_EQ(MGlobal::optionVarIntValue("count", &exists), 3);
  EXPECT_EQ(second.execute("optionVar -q names").value,
            Value(std::vector<std::string>{"a b", "c"}));
  // A missing variable still returns some int, so the exists flag is the only way to tell it from
  // a stored number.
  MGlobal::optionVarIntValue("missing", &exists);
  EXPECT_FALSE(exists);
}

TEST(AppPrefs, CorruptFileIsReportedIgnoredAndKept) {
  fs::path prefs = freshFolder("corrupt");
  std::ofstream(host::optionVarsFile(prefs)) << "kelpra-option-variables 1\nint \"a\" nope\n";
  Application::Options o;
  o.prefsFolder = prefs;
  {
    ScopedMessageCapture capture;
    Application app(o);
    EXPECT_TRUE(capture.contains(MessageKind::Warning, "line 2: bad integer"));
    EXPECT_FALSE(MGlobal::optionVarExists("a"));
  }
  // Nothing changed, so nothing was written: the file is as it was.
  std::ifstream in(host::optionVarsFile(prefs));
  // Stream buffer iterators copy every character, including spaces and newlines, as an exact
  // comparison needs.
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "kelpra-option-variables 1\nint \"a\" nope\n");
  {
    ScopedMessageCapture capture;
    Application app(o);
    // This change gives the application something to save. By the time it is destroyed the new
    // file is written, and the damaged one has been kept under the .corrupt name.
    MGlobal::setOptionVarValue("b", 1);
  }
  EXPECT_TRUE(fs::exists(host::optionVarsFile(prefs).string() + ".corrupt"));
  Application reread(o);
  EXPECT_EQ(MGlobal::optionVarIntValue("b"), 1);
}

TEST(AppMel, ExecuteCommandReturnsTheLastValue) {
  Application app(inMemory());
  int i = -1;
  EXPECT_TRUE(MGlobal::executeCommand("undoInfo -q -infinity", i));
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(MGlobal::executeCommand("undoInfo -q -length", i));
  EXPECT_EQ(i, 50);
  MString s;
  // The text may hold several statements, and the value of the last one is the result. Here that
  // is the expression "x" + "y".
  EXPECT_TRUE(MGlobal::executeCommand("string $d = \"x\"; $d + \"y\"", s));
  EXPECT_EQ(s, "xy");
  double d = 0;
  EXPECT_TRUE(MGlobal::executeCommand("1.5 * 3", d));
  EXPECT_DOUBLE_EQ(d, 4.5);
  MStringArray names;
  EXPECT_TRUE(
      MGlobal::executeCommand("optionVar -sv a x; optionVar -sv b y; optionVar -list", names));
  // The store of an application without saved preferences starts empty, so a and b are the only
  // names listed.
  EXPECT_EQ(names.length(), 2u);
  MIntArray ints;
  EXPECT_TRUE(MGlobal::executeCommand("int $v[] = {4, 5}; $v", ints));
  EXPECT_EQ(ints.length(), 2u);
  // The array has a single element and is still not unwrapped. The command itself ran, so the
  // status is kInvalidParameter rather than the kFailure of a command that failed.
  EXPECT_EQ(MGlobal::executeCommand("int $w[] = {1}; $w", i).statusCode(), MS::kInvalidParameter)
      << "an array does not fit an int";

  ScopedMessageCapture capture;
  // A value no command here returns, to show that a failed execution does not write to the result.
  i = 9;
  MStatus failed = MGlobal::executeCommand("optionVar -bogus x", i);
  EXPECT_EQ(failed.statusCode(), MS::kFailure);
  EXPECT_EQ(i, 9);
  EXPECT_TRUE(capture.contains(MessageKind::Error, "bogus"))
      << "errors are shown even without echo";
}

TEST(AppMel, DisplayEnabledEchoesTextAndResult) {
  Application app(inMemory());
  ScopedMessageCapture capture;
  int i = 0;
  // The last argument turns the echo on: first the command text is shown, then its result as a
  // comment line.
  MGlobal::executeCommand("undoInfo -q -length", i, true);
  EXPECT_EQ(capture.texts(MessageKind::Info),
            (std::vector<std::string>{"undoInfo -q -length", "// Result: 50"}));
}

TEST(AppUndo, EachUserCommandIsOneStepAndExecuteCommandFollowsItsUndoFlag) {
  Application app(inMemory());
  int probe = 0;
  addProbeCommand(app, probe);
  // Commands separated by semicolons in one text are still recorded one by one, so undo takes back
  // only the last of the three and the probe returns to 2.
  ASSERT_TRUE(app.execute("setProbe 1; setProbe 2; setProbe 3;").ok);
  EXPECT_EQ(app.undoQueue().size(), 3u);
  ASSERT_TRUE(app.execute("undo").ok);
  EXPECT_EQ(probe, 2);

  // Not undoable: the change stays when the earlier steps are undone and redone.
  EXPECT_TRUE(MGlobal::executeCommand("setProbe 10", false, false));
  EXPECT_EQ(app.undoQueue().undoCount(), 2u);
  // Undoable: the whole text is one step.
  EXPECT_TRUE(MGlobal::executeCommand("setProbe 20; setProbe 21", false, true));
  // The two steps left after the undo plus one for the whole text make 3, although the text holds
  // two commands.
  EXPECT_EQ(app.undoQueue().undoCount(), 3u);
  EXPECT_EQ(app.undoQueue().redoCount(), 0u) << "the undone step was discarded";
  ASSERT_TRUE(app.execute("undo").ok);
  // The step is undone backwards: setProbe 21 restores 20, then setProbe 20 restores the 10 it had
  // found. The 10 itself was never recorded, so undo cannot go behind it here.
  EXPECT_EQ(probe, 10);
  ASSERT_TRUE(app.execute("redo").ok);
  // Redo replays the step forwards, 20 and then 21.
  EXPECT_EQ(probe, 21);

  // A proc call runs commands at the outermost level: each one is its own step.
  ASSERT_TRUE(app.execute("proc twice() { setProbe 30; setProbe 31; } twice();").ok);
  // Three steps were on the undo side after the redo, and the two commands in the procedure add
  // one each.
  EXPECT_EQ(app.undoQueue().undoCount(), 5u);
}

TEST(AppUndo, UndoInfoCommandsDriveTheQueue) {
  Application app(inMemory());
  int probe = 0;
  addProbeCommand(app, probe);
  struct Row {
    const char* mel;
    Value expected;
  };
  // The rows share one application and run in order, so each starts from the queue and settings
  // the rows above left. Moving or removing a row changes what the later ones see.
  const Row rows[] = {
      {"undoInfo -q -state", Value(1)},
      {"undoInfo -length 2; undoInfo -q -length", Value(2)},
      {"setProbe 1; setProbe 2; setProbe 3; undoInfo -q -undoName", Value("setProbe 3")},
      {"undoInfo -infinity on; undoInfo -q -infinity", Value(1)},
      {"setProbe 4; setProbe 5; setProbe 6; undo; undoInfo -q -redoName", Value("setProbe 6")},
      {"undoInfo -infinity off; undoInfo -q -undoQueueEmpty", Value(0)},
      {"flushUndo; undoInfo -q -undoQueueEmpty", Value(1)},
      {"undoInfo -stateWithoutFlush off; undoInfo -q -state", Value(0)},
  };
  for (const Row& r : rows) {
    auto result = app.execute(r.mel);
    ASSERT_TRUE(result.ok) << r.mel << ": " << result.error;
    EXPECT_EQ(result.value, r.expected) << r.mel;
  }
  // The limit set to 2 in the second row outlives switching infinity on and off, and the flush.
  EXPECT_EQ(app.undoQueue().length(), 2);
  ScopedMessageCapture capture;
  EXPECT_FALSE(app.execute("undoInfo -length -1").ok);
}

namespace {

// Kept outside the class and the tests so that deletions can still be counted once the command
// objects are gone. A test that reads it must reset it first.
int toolCommandsDeleted = 0;

// Each redoIt adds one to the value and each undoIt takes one away, so the value shows how often
// each was run. The value is held by reference and must outlive the command, which the undo queue
// may keep for a long time.
class ProbeToolCommand : public MPxToolCommand {
 public:
  // The command string becomes the description of the undo step, which the test looks up in the
  // queue.
  explicit ProbeToolCommand(int& value) : value_(value) { setCommandString("probeTool"); }
  ~ProbeToolCommand() override { ++toolCommandsDeleted; }
  MStatus doIt(const MArgList&) override { return MStatus(); }
  MStatus redoIt() override {
    ++value_;
    return MStatus();
  }
  MStatus undoIt() override {
    --value_;
    return MStatus();
  }
  bool isUndoable() const override { return true; }

 private:
  int& value_;
};

}  // namespace

TEST(AppUndo, FinalizedToolCommandIsOneStepOwnedByTheQueue) {
  toolCommandsDeleted = 0;
  // Declared outside the block so that it still exists when the application, and with it the queue
  // and its commands, is destroyed.
  int value = 0;
  {
    Application app(inMemory());
    auto* stroke = new ProbeToolCommand(value);
    // Does the work before finalizing, which brings the value to 1. Finalize only records it: if
    // it ran redoIt again the value would be 2 and the undo below would leave 1 instead of 0.
    stroke->redoIt();
    // From here the host owns the command, so the test must not delete it.
    EXPECT_TRUE(stroke->finalize());
    EXPECT_EQ(app.undoQueue().undoDescriptions(), std::vector<std::string>{"probeTool"});
    ASSERT_TRUE(app.execute("undo").ok);
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(app.execute("redo").ok);
    EXPECT_EQ(value, 1);

    // With undo off the host still takes the command and deletes it, outside finalize.
    ASSERT_TRUE(app.execute("undoInfo -state off").ok);
    EXPECT_EQ(toolCommandsDeleted, 1) << "turning undo off flushed the queue";
    auto* unrecorded = new ProbeToolCommand(value);
    EXPECT_TRUE(unrecorded->finalize());
    // The count is still 1, from the stroke, so the unrecorded command is alive after finalize
    // returns. Deleting it inside would destroy the object while its own method is running.
    EXPECT_EQ(toolCommandsDeleted, 1);
    // The flush also releases the command that was never recorded as a step, which brings the
    // count to 2.
    app.undoQueue().flush();
    EXPECT_EQ(toolCommandsDeleted, 2);
  }
}

TEST(AppUndo, ToolCommandDestructionIsAnnounced) {
  Application app(inMemory());
  std::vector<MPxToolCommand*> gone;
  // Setting a listener returns the one it replaces, which has to be kept and put back at the end.
  auto previous =
      app.setToolCommandDestroyedListener([&](MPxToolCommand* c) { gone.push_back(c); });
  int value = 0;
  auto* stroke = new ProbeToolCommand(value);
  stroke->finalize();
  EXPECT_TRUE(gone.empty());
  ASSERT_TRUE(app.execute("flushUndo").ok);
  // The stroke is already deleted, so only its address is compared and it must not be
  // dereferenced.
  EXPECT_EQ(gone, std::vector<MPxToolCommand*>{stroke});
  // The listener writes to the local list, which is destroyed before the application is. It has to
  // be replaced before the test ends.
  app.setToolCommandDestroyedListener(std::move(previous));
}

TEST(AppCommands, ResultsOfCommandObjects) {
  Application app(inMemory());
  // Opens a place for the results that the static MPxCommand functions write to, standing in for a
  // running command.
  host::detail::ResultScope scope;
  MPxCommand::setResult(3);
  // Appending an int to the single int 3 turns the result into an array of both.
  MPxCommand::appendToResult(4);
  EXPECT_EQ(scope.slot().value, Value(std::vector<int>{3, 4}));
  MPxCommand::appendToResult("x");  // another type starts a new array
  EXPECT_EQ(scope.slot().value, Value(std::vector<std::string>{"x"}));
  MPxCommand::setResult(true);
  // A boolean result reads back as an integer, true as 1, and it replaces the string array set
  // before.
  EXPECT_EQ(MPxCommand::currentIntResult(), 1);
  EXPECT_FALSE(MPxCommand::isCurrentResultArray());
  MPxCommand::clearResult();
  MStatus s;
  // After clearing there is no result at all, and reading one is an error rather than zero.
  MPxCommand::currentIntResult(&s);
  EXPECT_FALSE(s);
}

TEST(AppCommands, SelectModeMasksAndIdleCommands) {
  Application app(inMemory());
  ASSERT_TRUE(app.execute("changeSelectMode -component").ok);
  EXPECT_EQ(MGlobal::selectionMode(), MGlobal::kSelectComponentMode);
  // With component mode on, the query for object mode gives 0. After switching back the same query
  // gives 1.
  EXPECT_EQ(app.execute("changeSelectMode -q -object").value, Value(0));
  ASSERT_TRUE(app.execute("changeSelectMode -object;").ok);
  EXPECT_EQ(app.execute("changeSelectMode -q -object").value, Value(1));

  EXPECT_TRUE(MGlobal::objectSelectionMask().intersects(MSelectionMask::kSelectTransforms));
  // Replaces the mask as a whole. Transforms, which were in it from the start, are no longer
  // selectable because they are not named again.
  MGlobal::setObjectSelectionMask(MSelectionMask(MSelectionMask::kSelectMeshes));
  EXPECT_TRUE(MGlobal::objectSelectionMask().intersects(MSelectionMask::kSelectMeshes));
  EXPECT_FALSE(MGlobal::objectSelectionMask().intersects(MSelectionMask::kSelectTransforms));

  app.setScreenPicker({});  // as without a viewport layer
  EXPECT_EQ(MGlobal::selectFromScreen(1, 1).statusCode(), MS::kNotImplemented);
  EXPECT_EQ(MGlobal::apiVersion(), 201414);
  EXPECT_EQ(MGlobal::mayaState(), MGlobal::kBatch);

  // Only queues the text. The variable does not exist until runIdleCommands executes the queue,
  // which returns how many commands it ran.
  MGlobal::executeCommandOnIdle("optionVar -iv idleRan 1");
  EXPECT_FALSE(MGlobal::optionVarExists("idleRan"));
  EXPECT_EQ(app.runIdleCommands(), 1u);
  EXPECT_TRUE(MGlobal::optionVarExists("idleRan"));
}

TEST(AppCommands, OptionVarCommand) {
  Application app(inMemory());
  struct Row {
    const char* mel;
    Value expected;
  };
  // The rows build on each other: i and f are set in the third row and l in the sixth. Clearing l
  // empties it but does not remove it, so the final list still holds f and l while i is gone.
  const Row rows[] = {
      {"optionVar -q nothing", Value(0)},
      {"optionVar -ex nothing", Value(0)},
      {"optionVar -iv i 3 -fv f 2.5; optionVar -q i", Value(3)},
      {"optionVar -q f", Value(2.5)},
      {"optionVar -ex f", Value(1)},
      {"optionVar -iva l 1 -iva l 2; optionVar -q l", Value(std::vector<int>{1, 2})},
      {"optionVar -arraySize l", Value(2)},
      {"optionVar -removeFromArray l 0; optionVar -q l", Value(std::vector<int>{2})},
      {"optionVar -ca l; optionVar -q l", Value(std::vector<int>{})},
      {"optionVar -rm i; optionVar -ex i", Value(0)},
      {"optionVar -list", Value(std::vector<std::string>{"f", "l"})},
  };
  for (const Row& r : rows) {
    auto result = app.execute(r.mel);
    ASSERT_TRUE(result.ok) << r.mel << ": " << result.error;
    EXPECT_EQ(result.value, r.expected) << r.mel;
  }
  ScopedMessageCapture capture;
  EXPECT_FALSE(app.execute("optionVar -iv \"\" 1").ok);
  EXPECT_FALSE(app.execute("optionVar -iv x notanumber").ok);
  // The value that is not a number is refused before anything is stored, so no variable x is left
  // behind.
  EXPECT_FALSE(MGlobal::optionVarExists("x"));
}

TEST(AppSelection, ListAdjustmentsAndDeletedNodes) {
  Application app(inMemory());
  auto a = app.scene().createNode("transform", "a");
  auto b = app.scene().createNode("transform", "b");
  auto net = app.scene().createNode("network", "n");
  ASSERT_TRUE(a && b && net);
  // Reads the active selection anew at every call, in its own order, so the comparisons check the
  // order as well as the members.
  auto names = [] {
    MSelectionList list;
    MGlobal::getActiveSelectionList(list);
    MStringArray s;
    list.getSelectionStrings(s);
    std::vector<std::string> out;
    for (unsigned int i = 0; i < s.length(); ++i) out.push_back(s[i].asStdString());
    return out;
  };
  EXPECT_TRUE(MGlobal::selectByName("a", MGlobal::kReplaceList));
  // Without an adjustment argument, select adds to the list and does not replace it, which gives
  // a, b, n after the next line.
  EXPECT_TRUE(MGlobal::select(b->handle()));
  EXPECT_TRUE(MGlobal::select(net->handle()));
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "n"}));
  // The node a is already selected, so the exclusive or takes it out and leaves b, n. The next
  // line puts it back at the head, and the one after drops n, giving a, b.
  EXPECT_TRUE(MGlobal::selectByName("a", MGlobal::kXORWithList));
  EXPECT_TRUE(MGlobal::selectByName("a", MGlobal::kAddToHeadOfList));
  EXPECT_TRUE(MGlobal::selectByName("n", MGlobal::kRemoveFromList));
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(MGlobal::selectByName("missing"));
  EXPECT_EQ(names().size(), 2u) << "a failed select changes nothing";

  ASSERT_TRUE(app.scene().deleteNodes({b}));
  EXPECT_EQ(names(), std::vector<std::string>{"a"}) << "deleted nodes drop out of the selection";
  MSelectionList byName;
  // Only fills the given list. The active selection changes in the next line, where it is
  // replaced, so a drops out.
  EXPECT_TRUE(MGlobal::getSelectionListByName("n", byName));
  EXPECT_TRUE(MGlobal::setActiveSelectionList(byName));
  EXPECT_EQ(names(), std::vector<std::string>{"n"});
  EXPECT_TRUE(MGlobal::clearSelectionList());
  EXPECT_TRUE(names().empty());
}

TEST(AppSelection, ArgDatabaseObjectsResolveOrUseTheSelection) {
  Application app(inMemory());
  app.scene().createNode("transform", "a");
  app.scene().createNode("transform", "b");
  MSyntax syntax;
  // One or two objects are needed, and they may come from the active selection when the call names
  // none.
  syntax.setObjectType(MSyntax::kSelectionList, 1, 2);
  syntax.useSelectionAsDefault(true);
  // Failure can come from parsing or from fetching the objects. The second is tried only when the
  // first succeeded, and either one ends up in the same status. A failed parse gives a length of
  // 0.
  auto objects = [&](std::vector<const char*> words, MStatus& status) {
    MArgList args;
    for (const char* w : words) args.addArg(MString(w));
    MArgDatabase db(syntax, args, &status);
    MSelectionList list;
    if (status) status = db.getObjects(list);
    return list.length();
  };
  MStatus s;
  EXPECT_EQ(objects({"a", "b"}, s), 2u);
  EXPECT_TRUE(s);
  objects({"a", "zzz"}, s);
  EXPECT_FALSE(s);
  EXPECT_NE(s.errorString().asStdString().find("No object matches name: zzz"), std::string::npos);
  // The selection is empty at this point, so falling back to it cannot supply the one object
  // required.
  objects({}, s);
  EXPECT_FALSE(s) << "nothing given and nothing selected";
  MGlobal::selectByName("b");
  // The same empty call as before now succeeds, with the selected b as its object.
  EXPECT_EQ(objects({}, s), 1u);
  EXPECT_TRUE(s) << s.errorString();
}

namespace {
// Gives the registry a creator that is not null. The tests compare registrant ids only, so it has
// nothing to create.
MHWRender::MPxDrawOverride* noOverride(const MObject&) { return nullptr; }
}  // namespace

TEST(AppRegistries, DrawOverridesByClassificationAndRegistrant) {
  Application app(inMemory());
  using MHWRender::MDrawRegistry;
  // The key is the classification together with the registrant: two registrants may share a
  // classification, but the same pair cannot be registered twice.
  EXPECT_TRUE(MDrawRegistry::registerDrawOverrideCreator("drawdb/geometry/x", "one", noOverride));
  EXPECT_TRUE(MDrawRegistry::registerDrawOverrideCreator("drawdb/geometry/x", "two", noOverride));
  EXPECT_EQ(MDrawRegistry::registerDrawOverrideCreator("drawdb/geometry/x", "one", noOverride)
                .statusCode(),
            MS::kFailure);
  EXPECT_EQ(
      MDrawRegistry::registerDrawOverrideCreator("drawdb/geometry/y", "one", nullptr).statusCode(),
      MS::kFailure);
  // With two entries for one classification the earlier one is found. Once "one" is removed, the
  // same lookup gives "two".
  EXPECT_EQ(app.drawOverrides().find("drawdb/geometry/x")->registrantId, "one");
  EXPECT_TRUE(MDrawRegistry::deregisterDrawOverrideCreator("drawdb/geometry/x", "one"));
  EXPECT_EQ(MDrawRegistry::deregisterDrawOverrideCreator("drawdb/geometry/x", "one").statusCode(),
            MS::kFailure);
  EXPECT_EQ(app.drawOverrides().find("drawdb/geometry/x")->registrantId, "two");
}
