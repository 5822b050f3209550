// Option variables: the store, its file format, and loading of damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <limits>

#include "app/OptionVars.h"

namespace fs = std::filesystem;
using host::OptionValue;
using host::OptionVars;

namespace {

fs::path freshFolder(const std::string& name) {
  // The folder is emptied on each call, so leftovers of an earlier run cannot make a test pass;
  // two uses of one name wipe each other's files. KELPRA_TEST_TMP, when set, takes the place of
  // the system's temporary folder.
  const char* base = std::getenv("KELPRA_TEST_TMP");
  fs::path dir =
      fs::path(base ? base : fs::temp_directory_path().string()) / ("optionvars_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void writeFile(const fs::path& p, const std::string& text) {
  // Binary mode keeps the bytes as given, newlines and zero bytes included. The temporary stream
  // closes at the end of the statement, so the file is complete before a test loads it.
  std::ofstream(p, std::ios::binary) << text;
}

}  // namespace

TEST(OptionVars, EveryKindSurvivesSaveAndLoad) {
  OptionVars vars;
  vars.set("int", 42);
  vars.set("negative", -7);
  vars.set("float", 0.1 + 0.2);  // needs all its digits to come back equal
  vars.set("tiny", std::numeric_limits<double>::denorm_min());
  vars.set("text", std::string("say \"hi\"\\ \n\ttab"));
  vars.set("empty", std::string());
  // The length is given because the text holds a zero byte, at which a plain literal would end.
  // The literal is split after \x01 so that the b is not read as another hex digit.
  vars.set("control", std::string("a\x01"
                                  "b\0c\x7f",
                                  6));
  vars.set("name with spaces \"and quotes\"", 1);
  vars.set("ints", std::vector<int>{1, -2, 3});
  vars.set("floats", std::vector<double>{1.5, -2.25});
  vars.set("strings", std::vector<std::string>{"a b", "", "c\"d"});
  vars.set("emptyArray", std::vector<std::string>{});

  fs::path file = host::optionVarsFile(freshFolder("roundtrip") / "nested");
  ASSERT_TRUE(vars.save(file)) << "save creates the missing folder";
  EXPECT_FALSE(vars.dirty());

  OptionVars loaded;
  ASSERT_TRUE(loaded.load(file));
  EXPECT_EQ(loaded.names(), vars.names());
  for (const auto& name : vars.names()) EXPECT_EQ(*loaded.find(name), *vars.find(name)) << name;
  // No temporary file is left beside the real one and its lock file.
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    entries.push_back(entry.path().filename().string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"optionVars", "optionVars.lock"}));
}

TEST(OptionVars, OnlyAChangedValueOrKindLeavesSomethingToSave) {
  OptionVars vars;
  vars.set("version", std::string("v1"));
  vars.set("count", 2);
  vars.set("list", std::vector<int>{1, 2});
  ASSERT_TRUE(vars.save(host::optionVarsFile(freshFolder("unchanged"))));
  vars.set("version", std::string("v1"));
  vars.set("count", 2);
  vars.set("list", std::vector<int>{1, 2});
  EXPECT_FALSE(vars.dirty()) << "the same values again";
  vars.set("count", 2.0);
  EXPECT_TRUE(vars.dirty()) << "the same number as another kind";
  ASSERT_TRUE(vars.save(host::optionVarsFile(freshFolder("unchanged"))));
  vars.set("list", std::vector<int>{1, 2, 3});
  EXPECT_TRUE(vars.dirty());
}

TEST(OptionVars, AppendConvertsOtherKindsToAnArray) {
  OptionVars vars;
  vars.appendInt("a", 1);
  vars.appendInt("a", 2);
  EXPECT_EQ(*vars.find("a"), OptionValue(std::vector<int>{1, 2}));
  vars.set("s", std::string("x"));
  vars.appendString("s", "y");  // a scalar is replaced, as the artist asked for an array
  EXPECT_EQ(*vars.find("s"), OptionValue(std::vector<std::string>{"y"}));
  // Clearing leaves the variable in place as an empty array of its kind, while a missing name is
  // reported as false.
  EXPECT_TRUE(vars.clearArray("a"));
  EXPECT_EQ(*vars.find("a"), OptionValue(std::vector<int>{}));
  EXPECT_FALSE(vars.clearArray("missing"));
}

TEST(OptionVars, ScalarViewsConvert) {
  OptionVars vars;
  vars.set("f", 2.75);
  vars.set("s", std::string("12"));
  vars.set("ia", std::vector<int>{5, 6});
  // The fraction is cut off, not rounded: 2.75 gives 2. An array answers with its first element,
  // and a missing name with nullopt rather than 0.
  EXPECT_EQ(vars.intValue("f"), 2);
  EXPECT_EQ(vars.doubleValue("s"), 12.0);
  EXPECT_EQ(vars.stringValue("f"), "2.75");
  EXPECT_EQ(vars.intValue("ia"), 5);
  EXPECT_EQ(vars.intValue("none"), std::nullopt);
  // Numbers beyond the int range stop at its ends; not-a-number is 0.
  struct Case {
    OptionValue value;
    int expected;
  };
  const Case cases[] = {
      {1e300, INT_MAX},
      {-1e300, INT_MIN},
      {std::nan(""), 0},
      {std::string("99999999999"), INT_MAX},
      {std::string("-99999999999 and more"), INT_MIN},
      {std::vector<double>{3e10}, INT_MAX},
      {std::vector<std::string>{"-7x"}, -7},
  };
  // Casting a double beyond the int range is undefined in C++, so the store has to clamp before it
  // converts. Strings count by their leading number and the rest is ignored: "-7x" gives -7, and
  // "-99999999999 and more" stops at INT_MIN.
  for (const Case& c : cases) {
    vars.set("big", c.value);
    EXPECT_EQ(vars.intValue("big"), c.expected);
  }
}

TEST(OptionVars, DamagedFilesAreRefusedWithTheLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* fragment;
  };
  const std::string header = "kelpra-option-variables 1\n";
  const Case cases[] = {
      {"no header", "int \"a\" 1\n", "line 1"},
      {"unknown kind", header + "double \"a\" 1\n", "line 2: unknown kind"},
      {"unterminated", header + "string \"a\" \"abc\n", "unterminated"},
      {"bad int", header + "int \"a\" 1x\n", "bad integer"},
      {"int too large", header + "int \"a\" 99999999999\n", "bad integer"},
      {"missing value", header + "int \"a\"\n", "exactly one"},
      {"unquoted name", header + "int a 1\n", "expected KIND"},
      {"unquoted string", header + "string \"a\" b\n", "quoted"},
      {"bad escape", header + "string \"a\" \"\\q\"\n", "escape"},
      {"bad hex escape", header + "string \"a\" \"\\x4\"\n", "bad \\x escape"},
      {"binary", header + std::string("int \"a\" 1\0\n", 12), "binary"},
      {"later line", header + "int \"a\" 1\n\nfloat \"b\" x\n", "line 4"},
  };
  fs::path dir = freshFolder("damaged");
  for (const Case& c : cases) {
    fs::path file = dir / "optionVars";
    writeFile(file, c.text);
    OptionVars vars;
    // The old entry shows that a failed load also drops what the store held before.
    vars.set("stale", 1);
    const MStatus loaded = vars.load(file);
    ASSERT_FALSE(loaded) << c.what;
    const std::string error = loaded.errorString().asStdString();
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(vars.names().empty()) << c.what << ": nothing of a damaged file is kept";
  }
}

TEST(OptionVars, MissingFileIsAnEmptyStoreAndCommentsAreSkipped) {
  fs::path dir = freshFolder("missing");
  OptionVars vars;
  EXPECT_TRUE(vars.load(dir / "none"));
  EXPECT_TRUE(vars.names().empty());
  // The header need not be the first line, as comments may stand before it, and the last entry
  // needs no closing newline.
  writeFile(dir / "optionVars", "# written by hand\nkelpra-option-variables 1\n\n# x\nint \"a\" 3");
  EXPECT_TRUE(vars.load(dir / "optionVars"));
  EXPECT_EQ(vars.intValue("a"), 3);
}

// Two stores of the same file, as two processes hold them: each save keeps what the other saved
// meanwhile, and applies only its own changes, removals included.
TEST(OptionVars, SaveMergesOwnChangesOverWhatOthersSaved) {
  fs::path file = freshFolder("merge") / "optionVars";
  {
    OptionVars seed;
    seed.set("shared", 1);
    seed.set("droppedByA", 2);
    seed.set("keptByA", 3);
    ASSERT_TRUE(seed.save(file));
  }
  OptionVars a, b;
  ASSERT_TRUE(a.load(file));
  ASSERT_TRUE(b.load(file));
  // After the load both stores hold the same three values and then drift apart. The file must end
  // up with a's fromA and b's fromB, listB and shared 20; droppedByA stays gone even though b
  // still holds it, because b did not touch it.
  a.set("fromA", 10);
  a.remove("droppedByA");
  b.set("fromB", std::string("b"));
  b.set("shared", 20);
  b.appendInt("listB", 5);
  ASSERT_TRUE(a.save(file));
  ASSERT_TRUE(b.save(file));  // b never saw fromA, and still had droppedByA
  OptionVars after;
  ASSERT_TRUE(after.load(file));
  EXPECT_EQ(after.names(),
            (std::vector<std::string>{"fromA", "fromB", "keptByA", "listB", "shared"}));
  EXPECT_EQ(after.intValue("shared"), 20);
  EXPECT_EQ(b.intValue("fromA"), 10) << "the saving store takes the merged contents";

  // Clearing everything removes what others saved before, but not what they save after.
  OptionVars c;
  ASSERT_TRUE(c.load(file));
  // Clearing counts as removing the five names c knows. Store a still holds some of them in
  // memory, yet its save adds only late, its one change since its last save, so they do not
  // return.
  c.clear();
  c.set("onlyC", 1);
  ASSERT_TRUE(c.save(file));
  a.set("late", 2);
  ASSERT_TRUE(a.save(file));
  ASSERT_TRUE(after.load(file));
  EXPECT_EQ(after.names(), (std::vector<std::string>{"late", "onlyC"}));
}

TEST(OptionVars, SaveOverAFileDamagedSinceTheLoadFailsAndKeepsIt) {
  fs::path file = freshFolder("merge_damaged") / "optionVars";
  OptionVars vars;
  // The file does not exist yet, so this load succeeds with an empty store; the damage comes only
  // afterwards, and the save meets it when it reads the file to merge.
  ASSERT_TRUE(vars.load(file));
  vars.set("a", 1);
  writeFile(file, "not option variables\n");
  const MStatus saved = vars.save(file);
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.errorString().asStdString().find("line 1"), std::string::npos);
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not option variables\n");
  EXPECT_TRUE(vars.dirty()) << "the change is still to be saved";
}

// A file that could not be read is set aside at the save, unless another process has saved a
// whole file since: that one is merged instead.
TEST(OptionVars, AnUnreadableFileIsSetAsideUnlessAnotherSaveReplacedIt) {
  fs::path dir = freshFolder("aside");
  fs::path file = dir / "optionVars", aside = dir / "optionVars.corrupt";
  writeFile(file, "garbage\n");
  OptionVars first, second;
  // Both stores see the same garbage. The first save finds it still there, sets it aside and
  // writes a; the second finds a whole file and merges b into it, since setting that one aside
  // would lose a.
  ASSERT_FALSE(first.load(file));
  ASSERT_FALSE(second.load(file));
  first.set("a", 1);
  second.set("b", 2);
  bool setAside = false;
  ASSERT_TRUE(first.save(file, aside, &setAside));
  EXPECT_TRUE(setAside);
  // The flag is still true from the first save, so the second has to write false itself.
  ASSERT_TRUE(second.save(file, aside, &setAside));
  EXPECT_FALSE(setAside) << "the first save's file is whole";
  std::ifstream kept(aside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "garbage\n");
  OptionVars after;
  ASSERT_TRUE(after.load(file));
  EXPECT_EQ(after.names(), (std::vector<std::string>{"a", "b"}));
}
