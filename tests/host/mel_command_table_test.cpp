// The command table: checking calls against command descriptions, modes, raw entries, and adding
// and removing commands while scripts run.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "mel/CommandTable.h"
#include "mel/Interpreter.h"

using namespace host::mel;

namespace {

// A polyPlane-like command that records the last call it received.
CommandSpec planeSpec(ParsedCall* last) {
  CommandSpec spec;
  spec.name = "plane";
  spec.queryMode = true;
  spec.editMode = true;
  // After the value types come, in order: may repeat, valid in create, valid in query, valid in
  // edit, and keeps its values in a query. So -lk works in edit mode alone, and -at is query-only
  // but still takes its string. Entries that stop early rely on the defaults, which allow create
  // but not query.
  spec.flags = {
      FlagSpec{"w", "width", {ArgType::Float}, false, true, true, true},
      FlagSpec{"sx", "subdivisionsX", {ArgType::Int}, false, true, true, true},
      FlagSpec{"n", "name", {ArgType::String}},
      FlagSpec{"ch", "constructionHistory", {ArgType::Bool}},
      FlagSpec{"t", "translate", {ArgType::Float, ArgType::Float, ArgType::Float}, true},
      FlagSpec{"lk", "lock", {}, false, false, false, true},
      FlagSpec{"at", "attribute", {ArgType::String}, false, false, true, false, true},
  };
  // Between zero and two string objects are accepted; a third makes the call fail before the
  // handler runs.
  spec.objects = {ArgType::String, 0, 2};
  // The handler holds a plain pointer, so the ParsedCall it points to must outlive any call to the
  // command. Copying the call lets a test inspect it after execute() has returned.
  spec.handler = [last](const ParsedCall& call, Interpreter&) {
    *last = call;
    // The result is the number of flag uses, with a repeated flag counted once per use.
    return CommandResult::success(Value(static_cast<int>(call.flags.size())));
  };
  return spec;
}

struct MelCommandTable : ::testing::Test {
  Interpreter interp;
  ParsedCall last;
  host::ScopedMessageCapture capture;

  // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
  // command being registered.
  void SetUp() override { ASSERT_TRUE(interp.commands().add(planeSpec(&last))); }

  ExecuteResult run(const std::string& text) { return interp.execute(text); }
};

}  // namespace

TEST_F(MelCommandTable, FlagValuesAreConvertedAndKeptInOrder) {
  ASSERT_TRUE(run("plane -w 2 -sx 3 -n \"myPlane\" -ch off -t 1 2 3 -t -1 -2.5 0 obj1 obj2;").ok);
  EXPECT_EQ(last.mode, Mode::Create);
  // Six uses: -w, -sx, -n, -ch and two of -t, because each use of a repeatable flag gets its own
  // entry.
  ASSERT_EQ(last.flags.size(), 6u);
  EXPECT_EQ(last.flags[0].name, "width");
  // The script wrote the integer 2, but the flag is declared Float, so the value is converted
  // before the handler sees it.
  EXPECT_EQ(last.flags[0].values[0].type(), Type::Float);
  EXPECT_DOUBLE_EQ(last.floatValue("width"), 2.0);
  EXPECT_EQ(last.intValue("subdivisionsX"), 3);
  EXPECT_EQ(last.stringValue("name"), "myPlane");
  // The fallback is true, so a false result can come only from the parsed "off" and not from a
  // missing flag.
  EXPECT_FALSE(last.boolValue("constructionHistory", true));
  auto uses = last.findAll("translate");
  ASSERT_EQ(uses.size(), 2u);
  EXPECT_DOUBLE_EQ(uses[1]->values[0].asFloat(), -1.0);  // "-1" after a number flag is a number
  EXPECT_DOUBLE_EQ(uses[1]->values[1].asFloat(), -2.5);
  EXPECT_EQ(last.objects, (std::vector<Value>{Value("obj1"), Value("obj2")}));
}

TEST_F(MelCommandTable, FunctionSyntaxAndCommandSyntaxGiveTheSameCall) {
  ASSERT_TRUE(run("string $n = \"p\"; plane(\"-w\", 4, \"-name\", $n, \"obj\");").ok);
  // Copied now because the next run overwrites last.
  ParsedCall viaFunction = last;
  ASSERT_TRUE(run("string $n = \"p\"; plane -w 4 -name $n obj;").ok);
  EXPECT_EQ(viaFunction.flags.size(), last.flags.size());
  EXPECT_EQ(viaFunction.stringValue("name"), last.stringValue("name"));
  EXPECT_EQ(viaFunction.floatValue("width"), last.floatValue("width"));
  EXPECT_EQ(viaFunction.objects, last.objects);
}

TEST_F(MelCommandTable, BareWordsKeepTheirTextForStringFlags) {
  // Read as a number, 1.50 would turn back into the text "1.5". The original spelling has to
  // survive until the flag's type is known.
  ASSERT_TRUE(run("plane -n 1.50 pPlane1.vtx[0:8];").ok);
  EXPECT_EQ(last.stringValue("name"), "1.50");
  EXPECT_EQ(last.objects.at(0), Value("pPlane1.vtx[0:8]"));
}

TEST_F(MelCommandTable, ArraysExpandIntoObjects) {
  // The array becomes two separate objects, which also fits the limit of two in the command's
  // description.
  ASSERT_TRUE(run("string $objs[] = {\"a\", \"b\"}; plane $objs;").ok);
  EXPECT_EQ(last.objects, (std::vector<Value>{Value("a"), Value("b")}));
}

TEST_F(MelCommandTable, QueryAndEditModes) {
  ASSERT_TRUE(run("plane -q -w obj;").ok);
  EXPECT_EQ(last.mode, Mode::Query);
  ASSERT_EQ(last.flags.size(), 1u);
  EXPECT_TRUE(last.flags[0].values.empty());  // query flags take no values
  ASSERT_TRUE(run("plane -w -query;").ok);    // the mode flag may stand anywhere
  EXPECT_TRUE(last.isQuery());
  ASSERT_TRUE(run("plane -q -attribute \"tx\" obj;").ok);  // unless the flag says it keeps them
  EXPECT_EQ(last.stringValue("attribute"), "tx");
  ASSERT_TRUE(run("plane -e -lk -w 3 obj;").ok);
  EXPECT_TRUE(last.isEdit());
  EXPECT_TRUE(last.has("lock"));
  EXPECT_DOUBLE_EQ(last.floatValue("width"), 3.0);
}

TEST_F(MelCommandTable, BadCallsGiveClearErrors) {
  // A flag that follows -w is not taken as its value, so "-w -n x" gives the same error as a bare
  // -w. Messages show bare words in single quotes and quoted strings in double quotes.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"plane -nope;", "plane: invalid flag '-nope'"},
      {"plane -w;", "plane: flag '-w' needs a number"},
      {"plane -w -n x;", "plane: flag '-w' needs a number"},
      {"plane -w abc;", "plane: flag '-w' needs a number, not 'abc'"},
      {"plane -sx \"3x\";", "plane: flag '-sx' needs an int, not \"3x\""},
      {"plane -ch maybe;", "plane: flag '-ch' needs on, off, true, false, 1 or 0"},
      {"plane -w 1 -w 2;", "plane: flag '-w' can only be used once"},
      {"plane -q -n;", "plane: flag '-n' is not valid in query mode"},
      {"plane -lk;", "plane: flag '-lk' is not valid in create mode"},
      {"plane -q -e -w;", "plane: query and edit modes cannot be combined"},
      {"plane a b c;", "plane: takes at most 2 objects"},
      {"plane -Width 2;",
       "plane: invalid flag '-Width'"},  // case matters unless the command says otherwise
  };
  for (const Case& c : cases) {
    ExecuteResult r = run(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_NE(r.error.find(std::string("line 1: ") + c.error), std::string::npos)
        << c.text << " -> " << r.error;
  }
}

TEST_F(MelCommandTable, CaseInsensitiveFlagsWhenTheCommandAsksForThem) {
  CommandSpec spec;
  spec.name = "anyCase";
  spec.caseInsensitiveFlags = true;
  spec.flags = {FlagSpec{"v", "value", {ArgType::Int}}};
  spec.handler = [this](const ParsedCall& call, Interpreter&) {
    last = call;
    return CommandResult::success();
  };
  ASSERT_TRUE(interp.commands().add(spec));
  // The upper-case spelling has to find the long name "value", and the handler still sees the flag
  // under its declared name.
  ASSERT_TRUE(run("anyCase -VALUE 7;").ok);
  EXPECT_EQ(last.intValue("value"), 7);
}

TEST_F(MelCommandTable, TheTableRefusesBrokenOrClashingEntries) {
  CommandSpec noHandler;
  noHandler.name = "noHandler";
  // An entry needs a handler or a raw function; with neither, there would be nothing to call.
  EXPECT_FALSE(interp.commands().add(noHandler));
  EXPECT_FALSE(interp.commands().add(planeSpec(&last)));  // the name is taken
  CommandSpec dup = planeSpec(&last);
  dup.name = "dupFlags";
  // The short name "w" is already used by "width". A different long name does not help, since "-w"
  // would be ambiguous.
  dup.flags.push_back(FlagSpec{"w", "wide", {}});
  EXPECT_FALSE(interp.commands().add(dup));
  // A refused entry must leave nothing behind in the table.
  EXPECT_FALSE(interp.commands().contains("dupFlags"));
  CommandSpec both = planeSpec(&last);
  both.name = "both";
  // The spec already has a handler from planeSpec, and an entry may not have both kinds of
  // function.
  both.raw = [](const std::vector<Value>&, Interpreter&) { return CommandResult::success(); };
  EXPECT_FALSE(interp.commands().add(both));
}

TEST_F(MelCommandTable, RawCommandsReceiveTheArgumentsAsTyped) {
  std::vector<Value> got;
  CommandSpec spec;
  spec.name = "rawCmd";
  spec.raw = [&got](const std::vector<Value>& args, Interpreter&) {
    got = args;
    return CommandResult::success(Value("done"));
  };
  ASSERT_TRUE(interp.commands().add(spec));
  // A raw command gets no flag checking: "-flag" arrives as a plain string although no flags are
  // declared. -2 is a number, $f is replaced by its value and (1 + 1) is evaluated to 2 before the
  // call.
  ExecuteResult r = run("float $f = 2.5; rawCmd -flag 1 -2 $f \"quoted\" word (1 + 1);");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, Value("done"));
  EXPECT_EQ(got, (std::vector<Value>{Value("-flag"), Value(1), Value(-2), Value(2.5),
                                     Value("quoted"), Value("word"), Value(2)}));
}

TEST_F(MelCommandTable, CommandsComeAndGoAtRunTime) {
  CommandSpec spec;
  spec.name = "selfRemoving";
  // The handler removes its own entry while it runs; the call must finish safely.
  spec.raw = [](const std::vector<Value>&, Interpreter& in) {
    // This drops the table's entry while its function is still running, so the call has to keep
    // that function alive by itself until it returns.
    in.commands().remove("selfRemoving");
    return CommandResult::success(Value(5));
  };
  ASSERT_TRUE(interp.commands().add(spec));
  ExecuteResult r = run("selfRemoving;");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.value, Value(5));
  EXPECT_FALSE(interp.commands().contains("selfRemoving"));
  r = run("selfRemoving;");
  EXPECT_FALSE(r.ok);
  // Once the entry is gone the name is treated like any unknown one, hence the wording about a
  // procedure.
  EXPECT_NE(r.error.find("cannot find procedure \"selfRemoving\""), std::string::npos);
  EXPECT_TRUE(interp.commands().add(spec));  // and it can be registered again
  EXPECT_TRUE(run("selfRemoving;").ok);
}

TEST_F(MelCommandTable, HandlerFailuresStopTheScript) {
  CommandSpec spec;
  spec.name = "failing";
  spec.objects = {ArgType::Any, 0, 1};
  spec.handler = [](const ParsedCall& call, Interpreter&) {
    // The object count picks the kind of failure: "failing 1" returns an empty message, plain
    // "failing" returns one with text.
    if (!call.objects.empty())
      return CommandResult::failure("");  // already reported by the handler
    return CommandResult::failure("failing: it went wrong");
  };
  ASSERT_TRUE(interp.commands().add(spec));
  ExecuteResult r = run("print \"a\";\nfailing;\nprint \"b\";");
  EXPECT_FALSE(r.ok);
  // The handler's text is passed on with the line of the failing statement in front. The first
  // print has run by then and the third line never does.
  EXPECT_EQ(r.error, "line 2: failing: it went wrong");
  EXPECT_EQ(capture.texts(host::MessageKind::Output), std::vector<std::string>{"a"});
  // Without this, the error and output of the first run would still be there and upset the two
  // checks for emptiness.
  capture.clear();
  r = run("failing 1; print \"b\";");
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(capture.texts(host::MessageKind::Error).empty());  // no second message
  EXPECT_TRUE(capture.texts(host::MessageKind::Output).empty());
}

TEST_F(MelCommandTable, AThrowingHandlerFailsItsStatement) {
  CommandSpec spec;
  spec.name = "thrower";
  // The return type is spelled out because the body has no return statement; it would otherwise be
  // deduced as void and not fit the raw function's signature.
  spec.raw = [](const std::vector<Value>& args, Interpreter&) -> CommandResult {
    if (args.empty()) throw std::runtime_error("boom");
    // An int is not a std::exception and carries no text, so the interpreter has to fall back to a
    // general message.
    throw 42;
  };
  ASSERT_TRUE(interp.commands().add(spec));
  EXPECT_EQ(run("thrower;").error, "line 1: thrower: boom");
  EXPECT_EQ(run("thrower 1;").error, "line 1: thrower: failed unexpectedly");
  EXPECT_TRUE(run("print (catch(`thrower`));").ok);  // and catch sees it as an ordinary error
}
