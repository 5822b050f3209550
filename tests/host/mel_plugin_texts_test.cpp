// The MEL texts the Kelpra plug-in builds and sends to its host, run verbatim. The host commands
// they call are small stand-ins registered here (optionVar, undoInfo, changeSelectMode,
// objExists, scriptNode, addAttr, setAttr) that record what they receive, so these tests pin the
// language: each text must parse and evaluate exactly as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/Messages.h"
#include "mel/Interpreter.h"
#include "plugin_texts.h"

using namespace host::mel;

namespace {

// One attribute of a node. The short name is only recorded for checking; the handlers look
// attributes up by long name.
struct Attr {
  Value value;
  bool locked = false;
  std::string shortName;
};

// A scene of named nodes with attributes, and option variables: just enough for the texts.
struct FakeHost {
  std::map<std::string, std::string> optionVars;
  // Node name, then attribute long name, then the attribute.
  std::map<std::string, std::map<std::string, Attr>> nodes;
  int undoLength = 50;
  bool undoInfinite = false;
  std::vector<std::string> selectModes;

  // The handlers capture this object by pointer, so it must stay in place for as long as the
  // interpreter may call them. The fixture keeps both as members.
  void install(Interpreter& interp) {
    CommandTable& t = interp.commands();
    CommandSpec optionVar;
    optionVar.name = "optionVar";
    // Here -q is an ordinary flag with a string value, because queryMode is left off. In the
    // built-in query mode a flag normally takes no value, and the variable's name could not follow
    // it.
    optionVar.flags = {FlagSpec{"q", "query", {ArgType::String}},
                       FlagSpec{"sv", "stringValue", {ArgType::String, ArgType::String}}};
    optionVar.handler = [this](const ParsedCall& c, Interpreter&) {
      // The flag carries two strings: value 0 is the variable's name and value 1, picked by the
      // last argument on the next line, is its text. Storing comes first, so a query in the same
      // call would see the new text.
      if (c.has("stringValue"))
        optionVars[c.stringValue("stringValue")] = c.stringValue("stringValue", "", 1);
      // Looking up an unknown variable gives an empty string instead of an error, and creates an
      // empty entry as a side effect.
      if (c.has("query")) return CommandResult::success(Value(optionVars[c.stringValue("query")]));
      return CommandResult::success();
    };
    ASSERT_TRUE(t.add(optionVar));

    CommandSpec undoInfo;
    undoInfo.name = "undoInfo";
    // This turns on the built-in -q, so the two flags below need a value when setting but none
    // when queried.
    undoInfo.queryMode = true;
    undoInfo.flags = {FlagSpec{"infinity", "infinity", {ArgType::Bool}, false, true, true},
                      FlagSpec{"l", "length", {ArgType::Int}, false, true, true}};
    undoInfo.handler = [this](const ParsedCall& c, Interpreter&) {
      // A call that queries both flags gets the answer for infinity, because this test comes
      // first.
      if (c.isQuery() && c.has("infinity"))
        return CommandResult::success(Value(undoInfinite ? 1 : 0));
      if (c.isQuery() && c.has("length")) return CommandResult::success(Value(undoLength));
      if (c.has("length")) undoLength = c.intValue("length");
      if (c.has("infinity")) undoInfinite = c.boolValue("infinity");
      return CommandResult::success();
    };
    ASSERT_TRUE(t.add(undoInfo));

    CommandSpec changeSelectMode;
    changeSelectMode.name = "changeSelectMode";
    changeSelectMode.flags = {FlagSpec{"o", "object", {}}, FlagSpec{"co", "component", {}}};
    changeSelectMode.handler = [this](const ParsedCall& c, Interpreter&) {
      // Flags are recorded by long name whichever spelling the script used, so -o and -object both
      // add "object".
      for (const FlagValue& f : c.flags) selectModes.push_back(f.name);
      return CommandResult::success();
    };
    ASSERT_TRUE(t.add(changeSelectMode));

    CommandSpec objExists;
    objExists.name = "objExists";
    objExists.objects = {ArgType::String, 1, 1};
    objExists.handler = [this](const ParsedCall& c, Interpreter&) {
      // The answer is the integer 1 or 0, which lets a script use it directly as a condition.
      return CommandResult::success(Value(nodes.count(c.objects[0].asString()) ? 1 : 0));
    };
    ASSERT_TRUE(t.add(objExists));

    CommandSpec scriptNode;
    scriptNode.name = "scriptNode";
    scriptNode.flags = {FlagSpec{"st", "scriptType", {ArgType::Int}},
                        FlagSpec{"n", "name", {ArgType::String}}};
    scriptNode.handler = [this](const ParsedCall& c, Interpreter&) {
      std::string name = c.stringValue("name", "script1");
      // Indexing the map creates an empty node when the name is new and keeps the attributes of
      // one that already exists. The script type is accepted but not stored.
      nodes[name];
      return CommandResult::success(Value(name));
    };
    ASSERT_TRUE(t.add(scriptNode));

    CommandSpec addAttr;
    addAttr.name = "addAttr";
    addAttr.flags = {FlagSpec{"s", "storable", {ArgType::Bool}},
                     FlagSpec{"at", "attributeType", {ArgType::String}},
                     FlagSpec{"dt", "dataType", {ArgType::String}},
                     FlagSpec{"k", "keyable", {ArgType::Bool}},
                     FlagSpec{"sn", "shortName", {ArgType::String}},
                     FlagSpec{"ln", "longName", {ArgType::String}},
                     FlagSpec{"uaf", "usedAsFilename", {}}};
    addAttr.objects = {ArgType::String, 1, 1};
    addAttr.handler = [this](const ParsedCall& c, Interpreter&) {
      auto node = nodes.find(c.objects[0].asString());
      // The node has to exist already; unlike scriptNode, this command does not create one.
      if (node == nodes.end())
        return CommandResult::failure("addAttr: no node " + c.objects[0].asString());
      Attr& a = node->second[c.stringValue("longName")];
      a.shortName = c.stringValue("shortName");
      // -dataType gives an attribute that starts as an empty string, while one made without it
      // starts as the integer 0. The type names themselves are not examined.
      a.value = c.has("dataType") ? Value(std::string()) : Value(0);
      return CommandResult::success();
    };
    ASSERT_TRUE(t.add(addAttr));

    CommandSpec setAttr;
    setAttr.name = "setAttr";
    setAttr.flags = {FlagSpec{"l", "lock", {ArgType::Bool}},
                     FlagSpec{"typ", "type", {ArgType::String}}};
    // One object names the plug and an optional second one is the new value. Any lets numbers
    // through as well as strings.
    setAttr.objects = {ArgType::Any, 1, 2};
    setAttr.handler = [this](const ParsedCall& c, Interpreter&) {
      std::string plug = c.objects[0].asString();
      // "STHeightMapUI.width" splits into node "STHeightMapUI" and attribute "width".
      size_t dot = plug.find('.');
      auto node = nodes.find(plug.substr(0, dot));
      // The order of these tests matters. The node's attributes may be read only once the lookup
      // is known to have succeeded, and the attribute name can be cut out only when there is a
      // dot.
      if (dot == std::string::npos || node == nodes.end() ||
          !node->second.count(plug.substr(dot + 1)))
        return CommandResult::failure("setAttr: no attribute " + plug);
      Attr& a = node->second[plug.substr(dot + 1)];
      // The lock is changed before the value is written, so "-lock off" together with a value
      // works in a single call, while "-lock on" with a value is refused.
      if (c.has("lock")) a.locked = c.boolValue("lock");
      if (c.objects.size() == 2) {
        // Writing to a locked attribute is an error, so a script that rewrites one has to unlock
        // it first; this makes a wrong order show up as a failed run.
        if (a.locked) return CommandResult::failure("setAttr: " + plug + " is locked");
        // The value is stored as text only under -type "string"; otherwise it is read as an
        // integer.
        if (c.stringValue("type") == "string")
          a.value = Value(c.objects[1].asString());
        else
          a.value = Value(c.objects[1].asInt());
      }
      return CommandResult::success();
    };
    ASSERT_TRUE(t.add(setAttr));
  }
};

struct PluginTexts : ::testing::Test {
  Interpreter interp;
  FakeHost host;
  // The member named host does not get in the way here: a name before :: is looked up among
  // namespaces and types, not variables.
  host::ScopedMessageCapture capture;
  // install() uses fatal assertions, so a command that cannot be registered keeps the test body
  // from running.
  void SetUp() override { host.install(interp); }
  ExecuteResult run(const std::string& text) { return interp.execute(text); }
};

// The sculpt cache's publication of its records, as the plug-in builds it.
std::string refreshGlobalSculptList(const std::vector<std::pair<std::string, std::string>>& records,
                                    const std::vector<bool>& exists) {
  // Each array is declared and cleared before it is filled, so entries of an earlier, longer list
  // cannot remain, and an empty list still leaves all three declared.
  std::string text =
      "global string $gKPSculptMeshes[]; clear($gKPSculptMeshes); global string "
      "$gKPAllCachedMeshes[]; "
      "clear($gKPAllCachedMeshes); global string $gKPAllCachedGUIDs[]; clear($gKPAllCachedGUIDs); ";
  // Counts the existing meshes apart from i so that their array has no gaps. With exists = {true,
  // false, true}, records 0 and 2 land at positions 0 and 1.
  int k = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    text += "$gKPAllCachedMeshes[" + std::to_string(i) + "] = \"" + records[i].first + "\"; ";
    text += "$gKPAllCachedGUIDs[" + std::to_string(i) + "] = \"" + records[i].second + "\"; ";
    // One exists entry is read for each record, so that list must be at least as long as records.
    if (exists[i])
      text += "$gKPSculptMeshes[" + std::to_string(k++) + "] = \"" + records[i].first + "\"; ";
  }
  return text;
}

using plugin_texts::heightMapQueryScript;

// The folder from the option variable is joined directly to "scripts/...", so it has to end with a
// separator. Each source statement is built as text and run through eval because its path is known
// only at run time.
const char* kSourceShelfScripts =
    "string $d = `optionVar -q \"VTKPInfo_ProgramInstallPath\"`; "
    "eval(\"source \\\"\" + $d + \"scripts/VTCreateShelfUI.mel\\\"\"); "
    "eval(\"source \\\"\" + $d + \"scripts/VTDeleteShelfUI.mel\\\"\");";

}  // namespace

TEST_F(PluginTexts, LoadSourcesTheShelfScriptsFromTheInstallFolder) {
  namespace fs = std::filesystem;
  fs::path install = fs::temp_directory_path() / ("mel_install_" + std::to_string(::getpid()));
  fs::create_directories(install / "scripts");
  std::ofstream(install / "scripts" / "VTCreateShelfUI.mel")
      << "global proc VTCreateShelfUI() { print \"shelf\"; }\n";
  std::ofstream(install / "scripts" / "VTDeleteShelfUI.mel")
      << "global proc VTDeleteShelfUI() { }\n";
  // The trailing slash is needed because the script adds none of its own.
  host.optionVars["VTKPInfo_ProgramInstallPath"] = install.string() + "/";

  ExecuteResult r = run(kSourceShelfScripts);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(interp.procExists("VTCreateShelfUI"));
  EXPECT_TRUE(interp.procExists("VTDeleteShelfUI"));

  // A missing script makes the whole command fail, which stops the plug-in's loading.
  fs::remove(install / "scripts" / "VTDeleteShelfUI.mel");
  // Both procs are still defined from the first run, but the failing source must fail the command
  // all the same.
  r = run(kSourceShelfScripts);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("VTDeleteShelfUI.mel"), std::string::npos) << r.error;
  fs::remove_all(install);
}

TEST_F(PluginTexts, LoadedMessageAndToolOn) {
  EXPECT_TRUE(run("print \"Kelpra Sculpting Plugin Loaded OK.\";").ok);
  EXPECT_EQ(capture.texts(host::MessageKind::Output),
            std::vector<std::string>{"Kelpra Sculpting Plugin Loaded OK."});
  EXPECT_TRUE(run("changeSelectMode -object;").ok);
  EXPECT_EQ(host.selectModes, std::vector<std::string>{"object"});
}

TEST_F(PluginTexts, UndoQueueQueriesGiveIntegers) {
  host.undoLength = 30;
  host.undoInfinite = true;
  // Neither query text ends with a semicolon, so the last statement has to be accepted without one
  // and still give its value.
  ExecuteResult inf = run("undoInfo -q -infinity");
  ExecuteResult len = run("undoInfo -q -length");
  ASSERT_TRUE(inf.ok && len.ok) << inf.error << len.error;
  // The flag comes back as the integer 1, which the caller can read in the same way as the length.
  EXPECT_EQ(inf.value, Value(1));
  EXPECT_EQ(len.value, Value(30));
}

TEST_F(PluginTexts, SculptListIsRepublishedAsAWhole) {
  ASSERT_TRUE(run(refreshGlobalSculptList(
                      {{"|pPlane1|pPlaneShape1", "6f1c2a8e-0d5b-4c1e-9a57-3e2b8d4c1f00"},
                       {"|gone|goneShape", "0b7e5a3c-2d4f-4a6b-8c9d-1e2f3a4b5c6d"},
                       {"|pSphere1|pSphereShape1", "11111111-2222-3333-4444-555555555555"}},
                      {true, false, true}))
                  .ok);
  using Strings = std::vector<std::string>;
  EXPECT_EQ(*interp.global("$gKPAllCachedMeshes"),
            Value(Strings{"|pPlane1|pPlaneShape1", "|gone|goneShape", "|pSphere1|pSphereShape1"}));
  // The mesh marked as missing still keeps its place in the full lists, so names and GUIDs stay
  // matched by index.
  EXPECT_EQ(interp.global("$gKPAllCachedGUIDs")->stringArray().at(1),
            "0b7e5a3c-2d4f-4a6b-8c9d-1e2f3a4b5c6d");
  EXPECT_EQ(*interp.global("$gKPSculptMeshes"),
            Value(Strings{"|pPlane1|pPlaneShape1", "|pSphere1|pSphereShape1"}));
  // A smaller cache replaces the arrays: nothing of the former contents is left.
  ASSERT_TRUE(
      run(refreshGlobalSculptList({{"|b|bShape", "22222222-2222-3333-4444-555555555555"}}, {false}))
          .ok);
  EXPECT_EQ(*interp.global("$gKPAllCachedMeshes"), Value(Strings{"|b|bShape"}));
  // The one record is marked as missing, so the clear at the start of the text has to empty this
  // array with nothing written after it.
  EXPECT_EQ(*interp.global("$gKPSculptMeshes"), Value(Strings{}));
  // An empty cache still declares the three arrays.
  ASSERT_TRUE(run(refreshGlobalSculptList({}, {})).ok);
  EXPECT_EQ(interp.global("$gKPAllCachedGUIDs")->arraySize(), 0u);
}

TEST_F(PluginTexts, HeightMapQueryCreatesTheScriptNodeOnceAndRewritesIt) {
  ExecuteResult r = run(heightMapQueryScript(512, 256, 16, 1, "/tmp/heights.pgm"));
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(host.nodes.count("STHeightMapUI"));
  // A reference into a std::map stays valid while other entries are added, so it can also be used
  // to check the second run.
  auto& attrs = host.nodes["STHeightMapUI"];
  // Indexing would add a missing attribute with a default value instead of failing, but the
  // comparison with the expected value then fails.
  EXPECT_EQ(attrs["width"].value, Value(512));
  EXPECT_EQ(attrs["height"].value, Value(256));
  EXPECT_EQ(attrs["bitDepth"].value, Value(16));
  EXPECT_EQ(attrs["channels"].value, Value(1));
  EXPECT_EQ(attrs["fileName"].value, Value("/tmp/heights.pgm"));
  EXPECT_EQ(attrs["fileName"].shortName, "fn");
  // Values could be written only while the attributes were unlocked, so this shows that the script
  // locks each of them again at the end.
  for (const auto& [name, attr] : attrs) EXPECT_TRUE(attr.locked) << name;

  // Second query: the node exists, so it is only unlocked, rewritten and locked again.
  r = run(heightMapQueryScript(64, 32, 8, 3, "/tmp/colour.ppm"));
  ASSERT_TRUE(r.ok) << r.error;
  // Still one node, so the second query reused the first one. Its values could change only because
  // the script unlocked them before writing.
  EXPECT_EQ(host.nodes.size(), 1u);
  EXPECT_EQ(attrs["channels"].value, Value(3));
  EXPECT_EQ(attrs["fileName"].value, Value("/tmp/colour.ppm"));
  EXPECT_TRUE(attrs["width"].locked);
}
