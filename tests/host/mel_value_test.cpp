// MEL values: copies, moves and assignments between every kind keep the contents exactly, long
// texts are shared until written, and reading a value as the wrong type fails instead of
// reading garbage.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "mel/Value.h"

using namespace host::mel;

namespace {

// Checks that values survive copying, moving and assignment, compare by type and content, share
// long texts until a write, and refuse access as another type. The first two tests pair up the
// samples built here, which must all differ from one another: a duplicate would break the
// comparison test. A new kind of value belongs in this list.
std::vector<Value> everyKind() {
  return {Value(),
          Value(-7),
          Value(2.5),
          Value("short"),
          Value(std::string(40, 'L')),
          Value(Vector3{1, 2, 3}),
          Value(std::vector<int>{1, 2, 3}),
          Value(std::vector<double>{0.5}),
          Value(std::vector<std::string>{"a", std::string(30, 'b')}),
          Value(std::vector<Vector3>{{1, 1, 1}, {2, 2, 2}})};
}

}  // namespace

TEST(MelValue, CopiesMovesAndAssignmentsBetweenEveryKindKeepTheContents) {
  const std::vector<Value> kinds = everyKind();
  for (const Value& from : kinds) {
    for (const Value& onto : kinds) {
      SCOPED_TRACE(::testing::Message() << from << " onto " << onto);
      // Starting from another value makes the assignment replace existing contents, often of a
      // different type, instead of filling an empty target.
      Value copied = onto;
      copied = from;
      EXPECT_EQ(copied, from);
      EXPECT_EQ(copied.type(), from.type());

      Value source = from, moved = onto;
      moved = std::move(source);
      EXPECT_EQ(moved, from);
      // The type is all that is checked of the moved-from value; its contents are left open.
      EXPECT_EQ(source.type(), from.type());  // a moved-from value keeps its type

      Value constructed(std::move(moved));
      EXPECT_EQ(constructed, from);
    }
    Value self = from;
    const Value& alias = self;
    // Source and target are one object here, so the contents must not be released before they are
    // copied.
    self = alias;
    EXPECT_EQ(self, from);
  }
}

TEST(MelValue, ValuesOfDifferentKindsOrContentsDiffer) {
  const std::vector<Value> kinds = everyKind();
  for (size_t i = 0; i < kinds.size(); ++i)
    for (size_t j = 0; j < kinds.size(); ++j) EXPECT_EQ(kinds[i] == kinds[j], i == j) << i << j;
  // The numbers are equal but the types are not, and equality does not convert.
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_NE(Value(std::vector<int>{1, 2}), Value(std::vector<int>{1, 3}));
}

TEST(MelValue, ALongTextIsSharedUntilOneCopyIsWritten) {
  Value a(std::string(100, 'x'));
  Value b = a;
  EXPECT_TRUE(a.sharesTextWith(b));
  EXPECT_EQ(a.sharedStorage(), b.sharedStorage());
  // Writing through the reference gives b a text of its own first, so a keeps its 100 characters.
  b.stringRef() += "y";
  EXPECT_FALSE(a.sharesTextWith(b));
  EXPECT_EQ(a.text(), std::string(100, 'x'));
  EXPECT_EQ(b.text(), std::string(100, 'x') + "y");
  // A short text has no shared storage to point to.
  EXPECT_EQ(Value("short").sharedStorage(), nullptr);
}

TEST(MelValue, ReadingAValueAsTheWrongTypeThrows) {
  const Value number(3);
  Value text("abc");
  // Naming the base class accepts whichever standard exception is thrown.
  EXPECT_THROW(number.text(), std::exception);
  EXPECT_THROW(number.intArray(), std::exception);
  EXPECT_THROW(text.intRef(), std::exception);
  EXPECT_THROW(text.stringArray(), std::exception);
  EXPECT_EQ(text.asInt(), 0);  // conversions are not access: they never throw
  // Leading digits are read and the rest is ignored; below, 2.9 is cut to 2, not rounded.
  EXPECT_EQ(Value("12abc").asInt(), 12);
  EXPECT_EQ(Value(2.9).asInt(), 2);
  EXPECT_EQ(Value(3).asFloat(), 3.0);
}
