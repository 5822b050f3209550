// MString: UTF-8 lengths, indexing, substrings, splitting, case and number parsing.
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> toVector(const MStringArray& a) {
  std::vector<std::string> out;
  // Copies through asChar, so a piece with an embedded zero would be cut there; the split cases
  // contain none.
  for (unsigned int i = 0; i < a.length(); ++i) out.push_back(a[i].asChar());
  return out;
}

TEST(MStringTest, LengthCountsBytesAndNumCharsCountsCharacters) {
  const MString s("café");  // é is two bytes
  EXPECT_EQ(s.length(), 5u);
  EXPECT_EQ(s.numChars(), 4u);
  EXPECT_EQ(MString("").numChars(), 0u);
  EXPECT_EQ(MString("日本").length(), 6u);
  EXPECT_EQ(MString("日本").numChars(), 2u);
}

TEST(MStringTest, ConstructsFromCountedAndNullText) {
  EXPECT_EQ(MString("abcdef", 3), "abc");
  // The cast gives the null pointer a type, which selects the constructor for plain text. Null
  // counts as empty text.
  EXPECT_EQ(MString(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(MString("abc", 0), "");
  const char raw[] = {'a', '\0', 'b'};
  EXPECT_EQ(MString(raw, 3).length(), 3u);  // embedded zero kept
}

struct SubstringCase {
  const char* text;
  // Both ends are inclusive, and count bytes for substring but characters for substringW.
  int start, end;
  const char* bytes;  // substring
  const char* chars;  // substringW
};

TEST(MStringTest, SubstringIsInclusiveAndClipped) {
  const SubstringCase cases[] = {
      {"hello", 0, 4, "hello", "hello"}, {"hello", 1, 3, "ell", "ell"},
      {"hello", 2, 2, "l", "l"},         {"hello", 3, 99, "lo", "lo"},
      {"hello", -5, 1, "he", "he"},      {"hello", 4, 1, "", ""},
      {"hello", 7, 9, "", ""},           {"", 0, 0, "", ""},
      {"aéb", 1, 2, "é", "éb"},  // bytes 1..2 are the two bytes of é; characters 1..2 are "éb"
      {"aéb", 0, 1, "a\xc3", "aé"},
  };
  // In the table, 3..99 is clipped to 3..4 and gives "lo", and -5..1 becomes 0..1. A start after
  // the end or past the text gives an empty string. Bytes 0..1 of "aéb" cut é in half, so
  // substring can return text that is not valid UTF-8.
  for (const SubstringCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.start) + ".." +
                 std::to_string(c.end));
    EXPECT_EQ(MString(c.text).substring(c.start, c.end), c.bytes);
    EXPECT_EQ(MString(c.text).substringW(c.start, c.end), c.chars);
  }
}

TEST(MStringTest, IndexFindsBytesAndIndexWFindsCharacters) {
  // By bytes: n at 0, é at 1 and 2, the bars at 3 and 5, the last é at 6. By characters: n 0, é 1,
  // bars at 2 and 4, the last é at 5.
  const MString s("né|x|é");
  EXPECT_EQ(s.index('|'), 3);
  EXPECT_EQ(s.indexW('|'), 2);
  EXPECT_EQ(s.rindex('|'), 5);
  EXPECT_EQ(s.rindexW('|'), 4);
  EXPECT_EQ(s.indexW(MString("x|")), 3);
  EXPECT_EQ(s.rindexW(MString("é")), 5);
  EXPECT_EQ(s.index('q'), -1);
  EXPECT_EQ(s.indexW('q'), -1);
  EXPECT_EQ(s.rindexW(MString("zz")), -1);
  EXPECT_EQ(MString("").index('a'), -1);
}

TEST(MStringTest, SplitLeavesOutEmptyPieces) {
  struct Case {
    const char* text;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"a,b,c", {"a", "b", "c"}}, {"a,,b", {"a", "b"}}, {",a,", {"a"}}, {"", {}}, {",,,", {}},
      {"abc", {"abc"}},           {"é,ü", {"é", "ü"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MStringArray parts;
    // split replaces what the array held. Without an old element here, a split that merely
    // appended would pass.
    parts.append("stale");
    EXPECT_TRUE(MString(c.text).split(',', parts));
    EXPECT_EQ(toVector(parts), c.parts);
  }
}

TEST(MStringTest, SubstituteReplacesWithoutRescanning) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* all;
    const char* first;
  };
  const Case cases[] = {
      {"a\"b\"c", "\"", "\\\"", "a\\\"b\\\"c", "a\\\"b\"c"},  // the replacement holds the pattern
      {"aaaa", "aa", "a", "aa", "aaa"},
      {"abc", "", "x", "abc", "abc"},
      {"abc", "z", "x", "abc", "abc"},
      {"", "a", "b", "", ""},
      {"héhé", "é", "e", "hehe", "hehé"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // substitute changes the string in place, so each variant gets its own copy. In "aaaa" the
    // pattern "aa" matches at 0 and 2, giving "aa"; scanning the result again would shrink it to
    // "a". The first match alone gives "aaa". An empty pattern changes nothing yet still succeeds.
    MString all(c.text), first(c.text);
    EXPECT_TRUE(all.substitute(c.pattern, c.replacement));
    EXPECT_TRUE(first.substituteFirst(c.pattern, c.replacement));
    EXPECT_EQ(all, c.all);
    EXPECT_EQ(first, c.first);
  }
}

TEST(MStringTest, CaseChangesOnlyAsciiLetters) {
  EXPECT_EQ(MString("MiXeD 12 é É").toLowerCase(), "mixed 12 é É");
  EXPECT_EQ(MString("MiXeD 12 é É").toUpperCase(), "MIXED 12 é É");
  const MString original("Keep");
  original.toUpperCase();
  EXPECT_EQ(original, "Keep");  // returns a copy
}

TEST(MStringTest, IntegersParseTheLeadingNumberAndCheckTheWhole) {
  struct Case {
    const char* text;
    int asInt;
    bool isInt;
  };
  const Case cases[] = {
      {"42", 42, true},
      {"  -7 ", -7, true},
      {"+3", 3, true},
      {"12abc", 12, false},
      {"abc", 0, false},
      {"", 0, false},
      {"3.5", 3, false},
      {"- 4", 0, false},
      {"2147483647", 2147483647, true},
      {"2147483648", 0, false},
      {"99999999999999999999", 0, false},
      {"7\n", 7, true},
      {"\t 12\r\n", 12, true},
      {"<html>7</html>", 0, false},
  };
  // asInt reads as far as the number goes, while isInt demands that nothing but white space
  // surrounds it: "12abc" gives 12 and false. A value out of range gives 0 instead of the nearest
  // limit, as 2147483648 shows, one above the largest int.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MString(c.text).asInt(), c.asInt);
    EXPECT_EQ(MString(c.text).isInt(), c.isInt);
  }
  // 40000 is above 32767, the largest short, and gives 0 instead of wrapping to a negative number.
  EXPECT_EQ(MString("40000").asShort(), 0);
  EXPECT_FALSE(MString("40000").isShort());
  EXPECT_EQ(MString("-300").asShort(), -300);
  EXPECT_FALSE(MString("-1").isUnsigned());
  // Too large for an int, so unsigned parsing needs a range of its own.
  EXPECT_EQ(MString("4000000000").asUnsigned(), 4000000000u);
}

TEST(MStringTest, DecimalsParseTheLeadingNumberAndCheckTheWhole) {
  struct Case {
    const char* text;
    double asDouble;
    bool isDouble;
  };
  const Case cases[] = {
      {"1.5", 1.5, true},    {" -2e3 ", -2000.0, true}, {".25", 0.25, true}, {"7.", 7.0, true},
      {"1.5x", 1.5, false},  {"x1.5", 0.0, false},      {"", 0.0, false},    {".", 0.0, false},
      {"1e", 1.0, false},    {"nan", 0.0, false},       {"inf", 0.0, false}, {"0x10", 0.0, false},
      {"1e999", 0.0, false},
  };
  // An exponent without digits is left off, so "1e" gives 1 but is not a whole number. "nan",
  // "inf" and hexadecimal text are refused although strtod would take them, and 1e999 overflows to
  // 0 rather than infinity.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(MString(c.text).asDouble(), c.asDouble);
    EXPECT_EQ(MString(c.text).isDouble(), c.isDouble);
  }
  EXPECT_FLOAT_EQ(MString("0.1").asFloat(), 0.1f);
  // 1e300 fits a double but not a float, so the same text passes one check and fails the other,
  // and asFloat gives 0.
  EXPECT_FALSE(MString("1e300").isFloat());
  EXPECT_TRUE(MString("1e300").isDouble());
  EXPECT_EQ(MString("1e300").asFloat(), 0.0f);
}

TEST(MStringTest, AppendsTextAndNumbers) {
  MString s("v");
  // A number is appended as its digits, not as the character with that code, and 0.1 below comes
  // out in short form without rounding noise.
  s += 3;
  s += "-";
  s += 0.5;
  s += MString("|");
  s += 0.1;
  s += 'c';
  EXPECT_EQ(s, "v3-0.5|0.1c");
  EXPECT_EQ("a" + MString("b") + "c", "abc");
  EXPECT_EQ(MString().set(3.14159, 2), "3.14");
}

TEST(MStringTest, ComparesWithStringsAndText) {
  EXPECT_TRUE(MString("a") == "a");
  EXPECT_TRUE("a" == MString("a"));
  EXPECT_TRUE(MString("a") != MString("b"));
  EXPECT_TRUE(MString("a") < MString("b"));
  EXPECT_FALSE(MString("") == static_cast<const char*>("x"));
  std::ostringstream os;
  os << MString("é!");
  EXPECT_EQ(os.str(), "é!");
}

TEST(MStringTest, FormatReplacesNumberedArguments) {
  MString s;
  s.format("^2s and ^1s, ^3s^9s ^x", "one", "two");
  // Arguments may be used in any order. ^3s and ^9s have no argument and vanish, leaving the two
  // spaces around them, while ^x is not a numbered place and stays as written.
  EXPECT_EQ(s, "two and one,  ^x");
}

}  // namespace
