// The interpreter as host code uses it: results of the last statement, errors with their
// locations, globals, nested runs from command handlers, and the limits that keep bad scripts safe.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/Messages.h"
#include "mel/Interpreter.h"
#include "mel/Parser.h"
#include "mel/State.h"

using namespace host::mel;

namespace {

// Runs short scripts through an interpreter and checks the value, the printed text and the errors
// that come back. Most checks go through run(), which captures the messages of a single execute
// call and packs them with its result into an Outcome; others call execute, callProc, sourceFile
// or parse directly. The tests build their own interpreters, so globals and procs carry over
// between runs inside a test but not from one test to another. Where a test makes several runs on
// one interpreter, their order matters, because later runs read what earlier ones left behind.
struct Outcome {
  ExecuteResult result;
  std::string output;
  std::vector<std::string> errors;
};

// The capture lives for this call alone, so its texts are copied into the Outcome before it goes
// out of scope. Output pieces are joined without a separator, so a test sees the printed text but
// not how many prints produced it; errors stay separate so that they can be counted.
Outcome run(Interpreter& interp, const std::string& text, const ExecuteOptions& options = {}) {
  host::ScopedMessageCapture capture;
  Outcome r;
  r.result = interp.execute(text, options);
  for (const auto& s : capture.texts(host::MessageKind::Output)) r.output += s;
  r.errors = capture.texts(host::MessageKind::Error);
  return r;
}

}  // namespace

// The expected texts fix conversion rules as well as results. 10/4 divides two ints and gives 2,
// while 10/4.0 gives 2.5, and the float 2.0 prints as "2". Writing index 3 of an empty array makes
// its size 4. Splitting "a,b,,c" drops the empty piece, so tokenize returns 3 and $p[2] is "c".
TEST(MelInterpreter, SnippetsPrintWhatMelPrints) {
  struct Case {
    const char* text;
    const char* output;
  } cases[] = {
      {"string $a[]; $a[3] = \"x\"; print (size($a) + \"\\n\");", "4\n"},
      {"print (1.5 + \" \" + 2.0 + \" \" + 10/4 + \" \" + 10/4.0);", "1.5 2 2 2.5"},
      {"int $x = 3; float $y = $x; print ($y / 2);", "1.5"},
      {"print(\"a\" + \"b\");", "ab"},
      {"print (`about -version`);", "2014"},
      {"vector $v = <<1, 2, 3>>; print ($v.x + $v.z);", "4"},
      {"int $i = 0; while (1) { if (++$i >= 4) break; } print $i;", "4"},
      {"string $s = \"a,b,,c\"; string $p[]; print (tokenize($s, \",\", $p) + $p[2]);", "3c"},
      {"global proc int sq(int $x) { return $x * $x; } print (sq(sq(2)));", "16"},
      {"print /* inline */ \"c\"; // trailing comment", "c"},
      {"if (!`exists print`) print \"no\"; else print \"yes\";", "yes"},
      {"print (true + on + yes + false);", "3"},
      {"int $h = 0x1F; print $h;", "31"},
  };
  // A fresh interpreter per case keeps the variables and procs of one snippet out of the next, so
  // cases can be added or reordered freely.
  for (const Case& c : cases) {
    Interpreter interp;
    Outcome r = run(interp, c.text);
    EXPECT_TRUE(r.result.ok) << c.text << ": " << r.result.error;
    EXPECT_EQ(r.output, c.output) << c.text;
  }
}

TEST(MelInterpreter, ResultIsTheValueOfTheLastStatement) {
  Interpreter interp;
  EXPECT_EQ(interp.execute("1 + 2;").value, Value(3));
  EXPECT_EQ(interp.execute("string $s = \"x\"; $s + \"y\";").value, Value("xy"));
  EXPECT_EQ(interp.execute("stringToStringArray(\"a b\", \" \");").value,
            Value(std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(interp.execute("about -apiVersion;").value, Value(201414));
  EXPECT_EQ(interp.execute("abs(-2.5);").value, Value(2.5));
  // A declaration yields no value, even when it has an initializer.
  EXPECT_TRUE(interp.execute("int $n = 1;").value.isNone());
  // A proc's inner statements do not count: the call's result does.
  EXPECT_EQ(interp.execute("proc int f() { 99; return 1; } f();").value, Value(1));
}

TEST(MelInterpreter, ErrorsNameTheSourceAndLine) {
  Interpreter interp;
  ExecuteOptions opts;
  opts.sourceName = "shelf.mel";
  Outcome r = run(interp, "print \"a\";\n\nundefinedProc();\nprint \"b\";", opts);
  EXPECT_FALSE(r.result.ok);
  EXPECT_EQ(r.output, "a");
  EXPECT_EQ(r.result.error, "file: shelf.mel line 3: cannot find procedure \"undefinedProc\"");
  // The message sink gets exactly one error, with the same text as the result.
  EXPECT_EQ(r.errors, std::vector<std::string>{r.result.error});

  // Without a source name the line alone; reportErrors=false keeps the sink quiet.
  opts = {};
  opts.reportErrors = false;
  r = run(interp, "int $x = \"a\" - 1;", opts);
  EXPECT_EQ(r.result.error, "line 1: '-' cannot be used on strings");
  EXPECT_TRUE(r.errors.empty());
}

TEST(MelInterpreter, EverySyntaxErrorIsReportedAndNothingRuns) {
  Interpreter interp;
  Outcome r = run(interp,
                  "print \"ran\";\nint $a = ;\nfor ($i = 0; $i < 3 $i++) print $i;\n"
                  "proc p( { }\nprint \"also ran\";\n{ print \"open\";");
  EXPECT_FALSE(r.result.ok);
  EXPECT_EQ(r.output, "");
  // Fatal on a wrong count, since the checks below index into the list.
  ASSERT_EQ(r.errors.size(), 4u) << ::testing::PrintToString(r.errors);
  EXPECT_EQ(r.errors[0], "line 2: syntax error: an expression expected, found ';'");
  EXPECT_EQ(r.errors[1], "line 3: syntax error: ';' expected, found '$i'");
  // rfind with position 0 tests for a prefix, which leaves the rest of this message free to
  // change.
  EXPECT_EQ(r.errors[2].rfind("line 4: syntax error: a type", 0), 0u) << r.errors[2];
  EXPECT_EQ(r.errors[3], "line 6: syntax error: '}' expected (to close '{' at line 6)");
  EXPECT_EQ(r.result.error, r.errors[0]);
}

TEST(MelInterpreter, GlobalsAreSharedWithHostCode) {
  Interpreter interp;
  ASSERT_TRUE(interp.execute("global string $gList[]; $gList[1] = \"b\";").ok);
  const Value* list = interp.global("$gList");
  ASSERT_NE(list, nullptr);
  // Writing index 1 of an empty array fills index 0 with an empty string.
  EXPECT_EQ(*list, Value(std::vector<std::string>{"", "b"}));
  EXPECT_TRUE(interp.setGlobal("$gCount", Value(3)));
  EXPECT_FALSE(interp.setGlobal("$gCount", Value("three")));  // type is fixed once declared
  // Prints 4, that is 3 + 1, so the refused write above left the old value in place.
  Outcome r = run(interp, "global int $gCount; print ($gCount + 1);");
  EXPECT_EQ(r.output, "4");
  // A top-level local of one run is gone in the next; a global stays.
  interp.execute("int $local = 1;");
  EXPECT_FALSE(interp.execute("print $local;", {{}, {}, false}).ok);
  // Redeclaring a global with another type is refused.
  r = run(interp, "global int $gList;");
  EXPECT_EQ(r.result.error, "line 1: global $gList was declared as string[], not int");
}

TEST(MelInterpreter, HandlersCanRunMelWhileACommandRuns) {
  Interpreter interp;
  CommandSpec spec;
  spec.name = "nested";
  spec.raw = [](const std::vector<Value>& args, Interpreter& in) {
    // The nested run declares the global for itself before counting up, and the caller's text
    // comes last so that its value becomes the result. With "5 * 5;" the inner value is 25 and
    // $gDepth goes from 0 to 1, hence the output "25 1". at(0) throws if the command is called
    // without an argument.
    ExecuteResult inner = in.execute("global int $gDepth; $gDepth++; " + args.at(0).asString());
    // The inner run has already reported its error, so the failure must not bring a second
    // message; the check on r.errors below expects exactly one.
    if (!inner.ok) return CommandResult::failure("");
    return CommandResult::success(inner.value);
  };
  ASSERT_TRUE(interp.commands().add(spec));
  Outcome r =
      run(interp, "global int $gDepth; int $r = nested(\"5 * 5;\"); print ($r + \" \" + $gDepth);");
  EXPECT_TRUE(r.result.ok) << r.result.error;
  EXPECT_EQ(r.output, "25 1");
  // An error inside the nested run is reported once and fails the outer statement.
  r = run(interp, "nested(\"error \\\"inner\\\";\"); print \"after\";");
  EXPECT_FALSE(r.result.ok);
  EXPECT_EQ(r.errors, std::vector<std::string>{"line 1: inner"});
  EXPECT_EQ(r.output, "");
}

TEST(MelInterpreter, CallProcFromHostCode) {
  Interpreter interp;
  ASSERT_TRUE(
      interp.execute("global proc string join2(string $a, int $b) { return ($a + $b); }").ok);
  EXPECT_TRUE(interp.procExists("join2"));
  // Host values go in as arguments by position. The proc adds an int to a string, which joins them
  // as text: "n" and 7 give "n7".
  ExecuteResult r = interp.callProc("join2", {Value("n"), Value(7)});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, Value("n7"));
  host::ScopedMessageCapture capture;
  EXPECT_FALSE(interp.callProc("missing", {}).ok);
  // One argument for a proc with two parameters is refused, not filled up with a default.
  EXPECT_FALSE(interp.callProc("join2", {Value(1)}).ok);
}

TEST(MelInterpreter, SourceFindsScriptsNextToTheRunningScriptThenOnTheSearchPath) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("mel_source_test_" + std::to_string(::getpid()));
  fs::create_directories(dir / "lib");
  fs::create_directories(dir / "path");
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before the interpreter reads it. The script uses both lookups: "lib/a.mel" is found from the
  // directory of main.mel, and the bare word fromPath has to match fromPath.mel on the search
  // path.
  std::ofstream(dir / "main.mel")
      << "source \"lib/a.mel\";\nsource fromPath;\nprint (a() + b());\n";
  std::ofstream(dir / "lib" / "a.mel") << "global proc string a() { return \"A\"; }\n";
  std::ofstream(dir / "path" / "fromPath.mel") << "global proc string b() { return \"B\"; }\n";
  // The first entry names a directory that was not created, so the search has to go on past it to
  // the second.
  setenv("KELPRA_SCRIPT_PATH",
         (dir / "nowhere").string().append(":").append((dir / "path").string()).c_str(), 1);
  Interpreter interp;
  host::ScopedMessageCapture capture;
  ExecuteResult r = interp.sourceFile((dir / "main.mel").string());
  // The environment belongs to the whole process, so the variable is removed before the checks and
  // does not reach later tests.
  unsetenv("KELPRA_SCRIPT_PATH");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(capture.texts(host::MessageKind::Output), std::vector<std::string>{"AB"});
  r = interp.execute("source \"no/such/file.mel\";");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "line 1: source: cannot find the script \"no/such/file.mel\"");
  fs::remove_all(dir);
}

TEST(MelInterpreter, WithoutFileAccessNoScriptFileIsRead) {
  namespace fs = std::filesystem;
  const fs::path file =
      fs::temp_directory_path() / ("mel_no_files_" + std::to_string(::getpid()) + ".mel");
  // Setting $ran is all this file does, so a null pointer from global("$ran") proves that it did
  // not run.
  std::ofstream(file) << "global int $ran = 1;\n";
  Interpreter interp;
  interp.setFileAccess(false);
  Outcome r = run(interp, "source \"" + file.string() + "\";");
  EXPECT_FALSE(r.result.ok);
  EXPECT_EQ(r.result.error, "line 1: source: script files are not allowed here");
  // Here catch may hide the failure, so the outcome is not checked; what counts is that going
  // through eval does not get the file read.
  r = run(interp, "catch(eval(\"source \\\"" + file.string() + "\\\"\"));");
  EXPECT_EQ(interp.global("$ran"), nullptr);
  host::ScopedMessageCapture capture;
  EXPECT_FALSE(interp.sourceFile(file.string()).ok);
  EXPECT_EQ(interp.global("$ran"), nullptr);
  // Reading succeeds once access is back on, which shows that the setting, and not a bad path,
  // caused the refusals above.
  interp.setFileAccess(true);
  EXPECT_TRUE(interp.sourceFile(file.string()).ok);
  EXPECT_NE(interp.global("$ran"), nullptr);
  fs::remove(file);
}

TEST(MelInterpreter, RecursiveProcsAreFreedWhenReplacedOrWithTheirInterpreter) {
  // A recursive proc's calls of itself must not keep it alive.
  const std::string text =
      "proc int down(int $n) { if ($n <= 0) return 0; return down($n - 1); } down(3);";
  // Weak pointers watch the definitions without owning them. They are declared outside the inner
  // block so that they can still be asked after the interpreter is gone.
  std::weak_ptr<const ProcDef> first, second;
  {
    Interpreter interp;
    ASSERT_TRUE(run(interp, text).result.ok);
    // The lookup result is used without a check for end(), which relies on the ASSERT above: the
    // run succeeded, so "down" is defined.
    first = interp.state().procs.find("down")->second;
    ASSERT_TRUE(run(interp, text).result.ok);  // defined again: the first one goes
    second = interp.state().procs.find("down")->second;
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(second.expired());
  }
  EXPECT_TRUE(second.expired());
}

// The cases cover steps, call depth, text length and array index. Doubling a one-character string
// reaches 1 << 20 characters after 20 rounds, so the size limit ends that script long before the
// step budget would. The catch case shows that a script cannot hold on to the depth error, and the
// last one that a finished inner eval does not lift the budget.
TEST(MelInterpreter, RunawayScriptsStopWithAClearError) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"while (1) {}", "script stopped: it ran more than 10000 steps"},
      {"proc f() { f(); } f();", "calls nested more than"},
      {"proc f() { catch(f()); } f();", "calls nested more than"},
      {"string $s = \"x\"; while (1) $s += $s;", "string too long"},
      {"int $a[]; $a[2000000000] = 1;", "array index 2000000000 is too large"},
      {"eval(\"eval(\\\"1;\\\"); while(1);\");", "steps"},
  };
  for (const Case& c : cases) {
    Interpreter interp;
    // The first case expects this number in its message, so the two have to change together.
    interp.setStepBudget(10000);
    interp.state().limits.maxStringSize = 1 << 20;
    Outcome r = run(interp, c.text);
    EXPECT_FALSE(r.result.ok) << c.text;
    EXPECT_NE(r.result.error.find(c.error), std::string::npos)
        << c.text << " -> " << r.result.error;
  }
}

// The bound holds for all variables together, however the values got there; values that are
// replaced or shared are not counted twice.
TEST(MelInterpreter, ValuesOfAllVariablesTogetherAreBounded) {
  // Doubles 10 characters until there are at least 300000: 15 rounds give 327680, a little under a
  // third of the 1 MiB limit set below.
  const std::string fill = "string $k = \"0123456789\"; while (size($k) < 300000) $k += $k; ";
  // Single values may fit while their sum does not. Four arrays of 100000 ints take about 400 KB
  // each at 4 bytes per int, but 1.6 MB together. In the case with $b and $c, the copies can share
  // the storage of $a until $c[200000] is written; then $c needs about 800 KB of its own beside
  // the 400 KB still in use. The catch around that write must not keep the script going.
  const char* refused[] = {
      "int $a[], $b[], $c[], $d[]; int $i;"
      "for ($i = 0; $i < 100000; $i++) { $a[$i] = 1; $b[$i] = 1; $c[$i] = 1; $d[$i] = 1; }",
      "string $all[]; int $i;"
      "for ($i = 0; $i < 100000; $i++) $all[$i] = \"0123456789012345678901234567890123456789\";",
      "string $s = \"x\"; while (1) $s += \"0123456789012345678901234567890123456789\";",
      "string $s = \"x\"; string $t = \"0123456789012345678901234567890123456789\";"
      "while (1) $s += $t;",
      "proc grow() { string $s = \"x\"; while (1) $s += \"0123456789\"; } grow();",
      "int $a[]; $a[100000] = 1; int $b[] = $a; int $c[] = $a; catch($c[200000] = 1);",
      "global proc keep(string $s) { global string $kept[]; $kept[size($kept)] = $s; }"
      "string $s = \"0123456789\"; int $i; for ($i = 0; $i < 20; $i++) $s += $s;"
      "catch(keep($s + \"a\")); keep($s + \"b\");",
  };
  for (const char* text : refused) {
    Interpreter interp;
    interp.setMaxValueBytes(size_t(1) << 20);
    Outcome r = run(interp, text);
    EXPECT_FALSE(r.result.ok) << text;
    EXPECT_NE(r.result.error.find("script stopped: its variables hold more than 1 MiB"),
              std::string::npos)
        << text << " -> " << r.result.error;
  }
  // The loops would fail if replaced values stayed in the count: fifty texts of some 327680
  // characters come to about 16 MB, and fifty arrays of 100001 ints to about 20 MB. What is held
  // at one time stays below the limit.
  const std::string allowed[] = {
      fill + "string $t = $k; string $u = $t; string $v[] = {\"a\"};",
      fill + "int $i; for ($i = 0; $i < 50; $i++) $k = $k + \"y\";",
      "int $i; for ($i = 0; $i < 50; $i++) { int $a[]; $a[100000] = 1; }",
  };
  for (const std::string& text : allowed) {
    Interpreter interp;
    interp.setMaxValueBytes(size_t(1) << 20);
    Outcome r = run(interp, text);
    EXPECT_TRUE(r.result.ok) << text << " -> " << r.result.error;
  }
}

// A set flag stops the script at its next statement, also inside catch, and later runs too.
TEST(MelInterpreter, AnInterruptFlagStopsTheScriptAtTheNextStatement) {
  // Static storage lets the lambda below use the flag without capturing it, and volatile
  // sig_atomic_t is the type that a signal handler may write. The interpreter is given its
  // address, so the flag has to outlive it.
  static volatile std::sig_atomic_t flag = 0;
  // A static keeps its value when the test is repeated in one process, so it is cleared by hand.
  flag = 0;
  Interpreter interp;
  interp.setInterruptFlag(&flag);
  CommandSpec spec;
  spec.name = "interruptNow";
  spec.handler = [](const ParsedCall&, Interpreter&) {
    flag = 1;
    return CommandResult::success();
  };
  interp.commands().add(std::move(spec));
  Outcome r =
      run(interp,
          "global int $n = 0;\n"
          "catch(eval(\"global int $n; while (1) { $n++; if ($n == 100) interruptNow; }\"));\n"
          "print \"after\";");
  EXPECT_FALSE(r.result.ok);
  EXPECT_NE(r.result.error.find("script stopped: interrupted"), std::string::npos)
      << r.result.error;
  EXPECT_EQ(r.output, "");
  // The flag is still set, so even a new run is refused; it is up to the host to clear it.
  EXPECT_FALSE(run(interp, "print 1;").result.ok);
  flag = 0;
  // Exactly 100 means that the loop stopped in the round that set the flag, before another $n++.
  EXPECT_EQ(run(interp, "global int $n; print $n;").output, "100");
}

// The inputs nest 5000 levels through brackets, blocks, a chain of additions and repeated '!'. The
// chain counts as deep although it has no brackets. They go straight to parse(), so the refusal
// has to come from the parser, before anything runs.
TEST(MelInterpreter, DeepNestingIsASyntaxErrorNotACrash) {
  std::string parens(5000, '(');
  std::string blocks(5000, '{');
  std::string chain = "int $x = 1";
  for (int i = 0; i < 5000; ++i) chain += " + 1";
  std::string elseIfs = "int $x = 3;";
  for (int i = 0; i < 5000; ++i)
    elseIfs += " if ($x == " + std::to_string(i) + ") print " + std::to_string(i) + "; else";
  elseIfs += " print \"none\";";
  for (const std::string& text : {parens, blocks, chain + ";", std::string(5000, '!') + "1;"}) {
    ParseResult p = parse(text);
    ASSERT_FALSE(p.ok());
    EXPECT_NE(p.errors.back().message.find("too deep"), std::string::npos)
        << p.errors.back().message;
  }
  // A long else-if chain is flat, not deep: it parses and runs.
  Interpreter interp;
  // $x is 3, so the fourth of the 5000 branches prints.
  EXPECT_EQ(run(interp, elseIfs).output, "3");
}

TEST(MelInterpreter, NulBytesInCommandWordsDoNotHangTheParser) {
  // A NUL byte once stopped the command-argument scanner without consuming it.
  const std::string text("print a\0b;\nprint \0;", 19);
  Interpreter interp;
  Outcome r = run(interp, text);
  EXPECT_TRUE(r.result.ok) << r.result.error;
  EXPECT_EQ(r.output, std::string("a\0b\0", 4));
}

TEST(MelInterpreter, CatchDoesNotSwallowTheDepthLimitThroughEval) {
  // Each level catches two deeper calls; if catch stopped the limit error, this would run 2^40 calls.
  Interpreter interp;
  interp.setMaxCallDepth(40);
  // Each level enters through eval, so the depth count has to carry on into nested evals for the
  // limit of 40 to be met at all.
  Outcome r =
      run(interp, "proc f() { catch(eval(\"f()\")); catch(eval(\"f()\")); } f(); print \"after\";");
  EXPECT_FALSE(r.result.ok);
  EXPECT_NE(r.result.error.find("calls nested more than 40 deep"), std::string::npos)
      << r.result.error;
  EXPECT_EQ(r.output, "");
  // The next run starts afresh.
  EXPECT_TRUE(interp.execute("catch(error(\"x\"));", {{}, {}, false}).ok);
}
