// Command arguments: MArgList conversions and MArgParser checks against an MSyntax.
#include <gtest/gtest.h>

#include <maya/MArgDatabase.h>
#include <maya/MArgList.h>
#include <maya/MSyntax.h>

#include <string>
#include <variant>
#include <vector>

#include "mel/CommandTable.h"
#include "mel/FlagWords.h"

namespace {

using Word = std::variant<int, double, const char*>;

// Keeps the type of each word: ints and doubles enter the list as numbers and everything else as
// MString, so a test can tell the number -3 from the text "-3".
MArgList argsOf(std::initializer_list<Word> words) {
  MArgList list;
  for (const Word& w : words) {
    if (auto* i = std::get_if<int>(&w))
      list.addArg(*i);
    else if (auto* d = std::get_if<double>(&w))
      list.addArg(*d);
    else
      list.addArg(MString(std::get<const char*>(w)));
  }
  return list;
}

// A syntax in the shape of the plug-in's commands: typed flags, a multi-use flag, query and edit,
// two to three string objects.
MSyntax sampleSyntax() {
  // Built anew on every call, so a test may change its copy, as the strict syntax for queries
  // does, without touching the others.
  MSyntax s;
  s.addFlag("-mvi", "-matchingVertexIndex", MSyntax::kUnsigned);
  // No value types are given, so -mv is a bare switch. That makes it the word to use where a test
  // needs a flag standing in the place of a value.
  s.addFlag("-mv", "-matchingVertices");
  s.addFlag("-ls", "-linkSurface", MSyntax::kString, MSyntax::kString);
  s.addFlag("-w", "-weight", MSyntax::kDouble);
  s.addFlag("-on", "-enable", MSyntax::kBoolean);
  s.addFlag("-n", "-name", MSyntax::kString);
  // One use of -p takes two integers. Multi-use then lets the whole pair repeat, so "-p 1 2 -p 3
  // 4" is two uses of two values, not one use of four.
  s.addFlag("-p", "-point", MSyntax::kLong, MSyntax::kLong);
  s.makeFlagMultiUse("-p");
  s.enableQuery();
  s.enableEdit();
  // The lower bound is zero, so calls with flags alone are valid. The upper bound is three, which
  // the four words "a b c d" exceed.
  s.setObjectType(MSyntax::kStringObjects, 0, 3);
  return s;
}

}  // namespace

TEST(MArgList, ReadsConvertOnlyWhenExact) {
  // Indexes used below: 0 is the text "12", 1 is 2.0, 2 is 2.5, 3 is "on", 4 is "x" and 5 is the
  // number -3.
  MArgList a = argsOf({"12", 2.0, 2.5, "on", "x", -3});
  MStatus s;
  EXPECT_EQ(a.asInt(0, &s), 12);
  EXPECT_TRUE(s);
  // The double 2.0 has no fraction, so it reads as the integer 2, while 2.5 in the next slot is
  // refused rather than rounded.
  EXPECT_EQ(a.asInt(1, &s), 2);
  EXPECT_TRUE(s);
  a.asInt(2, &s);
  EXPECT_FALSE(s) << "a fraction is not an integer";
  EXPECT_TRUE(a.asBool(3, &s));
  EXPECT_TRUE(s);
  a.asBool(4, &s);
  EXPECT_FALSE(s);
  a.asDouble(4, &s);
  EXPECT_FALSE(s);
  EXPECT_NE(s.errorString().asStdString().find("got 'x'"), std::string::npos);
  unsigned int u = 9;
  // The word is -3, which no unsigned int can hold. The starting value 9 shows whether the failed
  // read wrote to its target.
  EXPECT_FALSE(a.get(5, u));
  EXPECT_EQ(u, 9u) << "a failed read leaves the target alone";
  EXPECT_EQ(a.asString(2), "2.5");
  // The list has six words, so index 6 is the first one past the end.
  a.asString(6, &s);
  EXPECT_FALSE(s) << "reading past the end fails";
}

TEST(MArgList, FlagIndexAndCountedArrays) {
  MArgList a = argsOf({"-mn", "pPlane1", "-heightScale", 2, "1", "x"});
  // The names may be given with or without the leading dash: "mn" finds the word "-mn" at index 0.
  EXPECT_EQ(a.flagIndex("mn", "meshnode"), 0u);
  EXPECT_EQ(a.flagIndex("-hs", "-heightScale"), 2u);
  // The word "x" is in the list at index 5, but it has no dash there and so does not count as a
  // flag.
  EXPECT_EQ(a.flagIndex("x"), MArgList::kInvalidArgIndex);

  MArgList arr = argsOf({2, "a", "b", 5, 1});
  unsigned int i = 0;
  MStatus s;
  // The array starts with its own length: index 0 holds 2, the strings are at 1 and 2, and the
  // index is moved to 3, just past them.
  MStringArray strings = arr.asStringArray(i, &s);
  ASSERT_TRUE(s);
  EXPECT_EQ(strings.length(), 2u);
  EXPECT_EQ(i, 3u);
  arr.asIntArray(i, &s);  // claims 5 values where only 1 follows
  EXPECT_FALSE(s);
  // A failed array read leaves the index on the count, so the caller can still try to read the
  // same place in another way.
  EXPECT_EQ(i, 3u);

  MArgList v = argsOf({1, 2.5, "-3", "x"});
  i = 0;
  // Here the caller passes the number of components and the list holds no count. Int, double and
  // numeric text may be mixed: 1, 2.5 and "-3" make one vector.
  MVector vec = v.asVector(i, 3, &s);
  ASSERT_TRUE(s);
  EXPECT_EQ(i, 3u);
  EXPECT_EQ(vec, MVector(1, 2.5, -3));
  // Starting at 1 the three components are 2.5, "-3" and "x". The first two are fine, yet the read
  // fails as a whole and the index stays at 1.
  i = 1;
  v.asPoint(i, 3, &s);
  EXPECT_FALSE(s) << "'x' is not a number";
  EXPECT_EQ(i, 1u);
}

TEST(MArgParser, ParsesInvocations) {
  struct Case {
    const char* what;
    MArgList args;
    bool ok;
    const char* errorFragment;  // when !ok
  };
  // Fragments are matched anywhere in the error text, so the rest of a message can change without
  // breaking a row.
  const Case cases[] = {
      {"flags and objects", argsOf({"-mvi", 3, "a", "b"}), true, ""},
      {"long names, numeric text", argsOf({"-matchingVertexIndex", "3"}), true, ""},
      {"negative number value", argsOf({"-w", -2.5}), true, ""},
      {"text value that looks like a flag", argsOf({"-n", "-odd"}), true, ""},
      {"multi-use flag", argsOf({"-p", 1, 2, "-p", 3, 4}), true, ""},
      {"unknown flag", argsOf({"-nope"}), false, "invalid flag '-nope'"},
      {"missing value", argsOf({"-mvi"}), false, "flag '-mvi' needs an unsigned int"},
      {"flag where a value belongs", argsOf({"-w", "-mv"}), false, "flag '-w' needs a number"},
      {"wrong type", argsOf({"-mvi", "abc"}), false,
       "flag '-mvi' needs an unsigned int, not 'abc'"},
      {"negative unsigned", argsOf({"-mvi", -1}), false, "unsigned"},
      {"bad boolean", argsOf({"-on", "maybe"}), false, "needs on, off, true, false, 1 or 0"},
      {"single-use flag twice", argsOf({"-mv", "-mv"}), false, "only be used once"},
      {"too many objects", argsOf({"a", "b", "c", "d"}), false, "Too many objects"},
      {"query and edit", argsOf({"-q", "-e", "-mv"}), false, "cannot be combined"},
  };
  for (const Case& c : cases) {
    MStatus s;
    // Parsing happens in the constructor and its outcome is seen only through the status, so each
    // case needs a parser of its own.
    MArgParser p(sampleSyntax(), c.args, &s);
    EXPECT_EQ(static_cast<bool>(s), c.ok) << c.what << ": " << s.errorString();
    if (!c.ok) {
      EXPECT_NE(s.errorString().asStdString().find(c.errorFragment), std::string::npos)
          << c.what << ": " << s.errorString();
    }
  }
}

TEST(MArgParser, GivesTypedValuesBackByEitherName) {
  MStatus s;
  // Word positions: obj1 is 0, -mvi 1, its value 2, the first -p 3, -w 6 and the second -p 8.
  // Objects may come before the flags.
  MArgParser p(sampleSyntax(), argsOf({"obj1", "-mvi", "7", "-p", 1, 2, "-w", 3, "-p", 5, 6}), &s);
  ASSERT_TRUE(s) << s.errorString();
  EXPECT_TRUE(p.isFlagSet("mvi"));
  EXPECT_TRUE(p.isFlagSet("-matchingVertexIndex"));
  EXPECT_FALSE(p.isFlagSet("-mv"));
  unsigned int vertex = 0;
  EXPECT_TRUE(p.getFlagArgument("-mvi", 0, vertex));
  EXPECT_EQ(vertex, 7u);
  // The value was passed as the int 3 under -w, and is read as a double under the long name.
  EXPECT_DOUBLE_EQ(p.flagArgumentDouble("-weight", 0), 3.0);
  EXPECT_FALSE(p.getFlagArgument("-mv", 0, vertex)) << "flag not given";
  p.flagArgumentInt("-mvi", 1, &s);
  EXPECT_FALSE(s) << "no second value";
  EXPECT_EQ(p.numberOfFlagUses("-p"), 2u);
  // Counts different flags, not uses: -mvi, -p and -w give 3 although -p appears twice.
  EXPECT_EQ(p.numberOfFlagsUsed(), 3u);
  MArgList second;
  // The use index starts at zero, so 1 picks the second -p with its values 5 and 6.
  ASSERT_TRUE(p.getFlagArgumentList("-point", 1, second));
  EXPECT_EQ(second.asInt(0), 5);
  EXPECT_EQ(second.asInt(1), 6);
  unsigned int where = 0;
  EXPECT_TRUE(p.getFlagArgumentPosition("-p", 1, where));
  // The position is that of the flag word itself in the argument list, not of its first value.
  EXPECT_EQ(where, 8u);
  MStringArray objects;
  p.getObjects(objects);
  ASSERT_EQ(objects.length(), 1u);
  EXPECT_EQ(objects[0], "obj1");
  EXPECT_FALSE(p.isQuery());
}

TEST(MArgParser, QueryFlagsTakeValuesOnlyWhenWritten) {
  MStatus s;
  // The context-command shape: "-q -linkSurface a b ctx" reads both values, ctx is the object.
  MArgParser withValues(sampleSyntax(), argsOf({"-q", "-linkSurface", "a", "b", "ctx"}), &s);
  ASSERT_TRUE(s) << s.errorString();
  EXPECT_TRUE(withValues.isQuery());
  EXPECT_EQ(withValues.flagArgumentString("-ls", 1), "b");
  MStringArray objects;
  withValues.getObjects(objects);
  // Only ctx is left as an object. Had the query left a and b unread as values, there would be
  // three objects.
  EXPECT_EQ(objects.length(), 1u);

  // In query mode -mvi may be followed directly by another flag, although it needs a value
  // otherwise. -w likewise may end the call.
  MArgParser bare(sampleSyntax(), argsOf({"-q", "-mvi", "-w"}), &s);
  ASSERT_TRUE(s) << s.errorString();
  EXPECT_TRUE(bare.isFlagSet("-mvi"));
  EXPECT_TRUE(bare.isFlagSet("-w"));

  MSyntax strict = sampleSyntax();
  // Withdraws that freedom for -mvi alone: its value is now required in a query too, so the bare
  // "-q -mvi" fails.
  strict.makeFlagQueryWithFullArgs("-mvi", false);
  MArgParser missing(strict, argsOf({"-q", "-mvi"}), &s);
  EXPECT_FALSE(s);
}

TEST(MArgParser, ModesAndObjectsFollowTheSyntax) {
  MSyntax plain;
  plain.addFlag("-url", "-url", MSyntax::kString);
  MStatus s;
  MArgParser p(plain, argsOf({"-q"}), &s);
  EXPECT_FALSE(s) << "no query mode: -q is an unknown flag";
  MArgParser objects(plain, argsOf({"thing"}), &s);
  EXPECT_FALSE(s) << "no object type set: objects are refused";

  MSyntax two;
  // Equal bounds mean exactly two objects.
  two.setObjectType(MSyntax::kStringObjects, 2, 2);
  // Positional arguments are taken before the objects, so in "1.5 a b" the number is argument 0
  // and the remaining two words are the objects.
  two.addArg(MSyntax::kDouble);
  MArgParser ok(two, argsOf({1.5, "a", "b"}), &s);
  ASSERT_TRUE(s) << s.errorString();
  EXPECT_DOUBLE_EQ(ok.commandArgumentDouble(0), 1.5);
  MArgParser few(two, argsOf({1.5, "a"}), &s);
  EXPECT_FALSE(s);
  // The object count is right here. The call fails because "x" cannot be read as the double in
  // first place.
  MArgParser badArg(two, argsOf({"x", "a", "b"}), &s);
  EXPECT_FALSE(s);
}

TEST(MSyntax, RefusesClashingFlags) {
  MSyntax s;
  EXPECT_TRUE(s.addFlag("-a", "-alpha"));
  // A clash in either name is enough to refuse a flag: here the short name is taken, in the next
  // line the long one.
  EXPECT_FALSE(s.addFlag("-a", "-another"));
  EXPECT_FALSE(s.addFlag("-b", "-alpha"));
  EXPECT_FALSE(s.addFlag("", ""));
  EXPECT_FALSE(s.makeFlagMultiUse("-zzz"));
  // The minimum of 3 is above the maximum of 2, so no call could ever satisfy it.
  EXPECT_FALSE(s.setObjectType(MSyntax::kStringObjects, 3, 2));
}

namespace {

// The same mistake with a flag reads the same through MArgParser (a plug-in command's syntax)
// and through the MEL command table (a host command), the command's name aside.
TEST(FlagMistakes, ReadTheSameThroughMArgParserAndTheCommandTable) {
  using host::mel::ArgType;
  // This syntax and the spec below must describe the same flags, modes and object limits. If one
  // changes alone, the two parsers will disagree for a reason that has nothing to do with their
  // messages.
  MSyntax syntax;
  syntax.addFlag("-w", "-width", MSyntax::kDouble);
  syntax.addFlag("-c", "-count", MSyntax::kLong);
  syntax.addFlag("-on", "-enable", MSyntax::kBoolean);
  syntax.addFlag("-n", "-name", MSyntax::kString);
  syntax.enableQuery();
  syntax.enableEdit();
  syntax.setObjectType(MSyntax::kStringObjects, 0, 3);

  host::mel::CommandSpec spec;
  spec.name = "cmd";
  spec.flags = {{"w", "width", {ArgType::Float}},
                {"c", "count", {ArgType::Int}},
                {"on", "enable", {ArgType::Bool}},
                {"n", "name", {ArgType::String}}};
  spec.queryMode = spec.editMode = true;
  spec.objects = {ArgType::String, 0, 3};

  const std::vector<std::vector<const char*>> mistakes = {
      {"-nope"},     {"-w"},           {"-w", "-c"},           {"-w", "abc"},
      {"-c", "abc"}, {"-on", "maybe"}, {"-w", "1", "-w", "2"}, {"-width", "1", "-w", "2"},
      {"-q", "-e"},
  };
  // Each row is fed to both parsers from the same words, as text in both cases, so numbers such as
  // "1" must be converted by each side.
  for (const auto& words : mistakes) {
    std::string call;
    MArgList list;
    std::vector<host::mel::CommandArg> melArgs;
    for (const char* w : words) {
      call += std::string(" ") + w;
      list.addArg(MString(w));
      // The command table takes the value, whether the word looks like a flag, and its text. The
      // flag test must be made here since the words never pass through the MEL parser.
      melArgs.push_back({host::mel::Value(std::string(w)), host::mel::flagwords::looksLikeFlag(w),
                         std::string(w)});
    }
    SCOPED_TRACE(call);
    MStatus status;
    MArgParser parser(syntax, list, &status);
    ASSERT_FALSE(status);
    host::mel::ParsedCall parsed;
    // The result holds the error text, or nothing when the call is valid.
    const std::optional<std::string> melError = host::mel::parseCall(spec, melArgs, parsed);
    ASSERT_TRUE(melError.has_value());
    // The command table puts the command name in front of the message, and MArgParser does not
    // know the name, so the prefix is added before comparing.
    EXPECT_EQ(*melError, "cmd: " + status.errorString().asStdString());
  }
}

}  // namespace
