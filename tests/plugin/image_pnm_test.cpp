// PGM and PPM files: reading (row order, depths, text and binary, short files, refused headers),
// header-only reading, and byte-exact writing.
#include "image/STImage.h"

#include "image_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace {

using imagetest::deadProcessId;
using imagetest::FileSizeLimit;
using imagetest::heightsOf;
using imagetest::messagesOf;
using imagetest::pictureOf;
using Rows = std::vector<std::vector<double>>;
// A quiet NaN compares unequal to itself and false with < and >, so a range check built on
// comparisons alone lets it through. The writing cases below use it to pin what is stored for such
// a height.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
namespace fs = std::filesystem;

// The fixture empties a folder named after the suite and the test before each test runs, so file
// names need to differ only within one test.
class PnmFiles : public imagetest::PictureTest {};

// The string is built by appending, so zero bytes stay in it; a literal passed as a C string would
// end at the first one. The conversion to char keeps the low eight bits, so 0xFF gives one byte of
// all ones.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

// Heights are compared exactly, not within a tolerance, so a reader that multiplied by 1 / maxval
// instead of dividing could fail here in the last bit. The value 51 / 255.0 rounds to the same
// double as the literal 0.2.
TEST_F(PnmFiles, ReadsRowsBottomFirst) {
  struct Case {
    const char* name;
    std::string data;
    Rows expected;  // bottom row first
    uint32_t channels, bitDepth;
    bool ascii;
  };
  // In p5.pgm the file's second row, 128 64, comes back as row 0. A maxval above 255 means two
  // bytes a sample, high byte first: 0x03E8 is 1000, or 1.0, and 0x01F4 is 500, or 0.5, which
  // comes first as the bottom row. Colour pixels get a weighted height with single-precision
  // weights, so pure red gives 0.3f widened to double and not 0.3.
  const Case cases[] = {
      {"p5.pgm",
       "P5\n2 2\n255\n" + bytes({0, 255, 128, 64}),
       {{128 / 255.0, 64 / 255.0}, {0, 1}},
       1,
       8,
       false},
      {"maxval1000.pgm",
       "P5 1 2 1000\n" + bytes({0x03, 0xE8, 0x01, 0xF4}),
       {{0.5}, {1.0}},
       1,
       16,
       false},
      {"spaces.pgm", "P2\n3   1\n\t255\n0  255\n\n51\n", {{0, 1, 0.2}}, 1, 8, true},
      {"p5-in-pbm.pbm", "P5 1 1 255\n" + bytes({51}), {{0.2}}, 1, 8, false},
      {"UPPER.PGM", "P2 1 1 255\n255\n", {{1}}, 1, 8, true},
      {"red.ppm", "P3 1 1 255\n255 0 0\n", {{double(0.3f)}}, 3, 8, true},
      {"wide.ppm",
       "P6 1 1 65535\n" + bytes({0, 0, 0xFF, 0xFF, 0, 0}),
       {{double(0.59f)}},
       3,
       16,
       false},
      // Short files: the samples the file does not hold are 0.
      {"short-text.pgm",
       "P2 2 2 255\n1 2 3\n",
       {{3 / 255.0, 0}, {1 / 255.0, 2 / 255.0}},
       1,
       8,
       true},
      {"short-binary.pgm",
       "P5 2 2 255\n" + bytes({1, 2, 3}),
       {{3 / 255.0, 0}, {1 / 255.0, 2 / 255.0}},
       1,
       8,
       false},
      {"one-byte.pgm", "P5 2 2 255\n" + bytes({51}), {{0, 0}, {0.2, 0}}, 1, 8, false},
      {"one-text-sample.pgm", "P2 2 2 255\n51", {{0, 0}, {0.2, 0}}, 1, 8, true},
      // Values above maxval are not clamped.
      {"above.pgm", "P2 1 1 100\n150\n", {{1.5}}, 1, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    STImage image;
    ASSERT_TRUE(image.readFile(write(c.name, c.data).c_str()))
        << testing::PrintToString(messagesOf(image));
    EXPECT_EQ(heightsOf(image), c.expected);
    EXPECT_EQ(image.width, c.expected[0].size());
    EXPECT_EQ(image.height, c.expected.size());
    EXPECT_EQ(image.channels, c.channels);
    EXPECT_EQ(image.bitDepth, c.bitDepth);
    EXPECT_EQ(image.bytesPerSample, c.bitDepth / 8);
    EXPECT_EQ(image.asciiPnm, c.ascii);
    EXPECT_TRUE(image.isPnm);
    // A short file is accepted silently: the padding with zeros leaves no message behind.
    EXPECT_TRUE(image.messages.length() == 0);
  }
}

TEST_F(PnmFiles, ColoursCarryTheSamples) {
  STImage image;
  ASSERT_TRUE(image.readFile(write("c.ppm", "P3 2 1 255\n255 0 0 0 51 255\n").c_str()));
  const MColor& second = image.pixels[0][1];
  EXPECT_FLOAT_EQ(second.r, 0.0f);
  EXPECT_FLOAT_EQ(second.g, 0.2f);
  EXPECT_FLOAT_EQ(second.b, 1.0f);
  EXPECT_FLOAT_EQ(second.a, 1.0f);
  // The pixel is (0, 51, 255), so the height is 0.59f * 0.2 + 0.11f * 1, about 0.228. The weights
  // are floats widened to double, and writing 0.59 and 0.11 as doubles would miss by more than
  // this check allows.
  EXPECT_DOUBLE_EQ(image.heights[0][1], double(0.59f) * 0.2 + double(0.11f));

  // The same object is read into again, so the colours of the first picture must give way to those
  // of the second.
  ASSERT_TRUE(image.readFile(write("g.pgm", "P2 1 1 255\n51\n").c_str()));
  EXPECT_EQ(image.pixels[0][0], MColor(0.2f, 0.2f, 0.2f, 1.0f));
}

TEST_F(PnmFiles, RefusedFilesLeaveThePictureAsItWas) {
  const std::string dimensions =
      "PBM Error: Problem reading image dimensions. (height, width & maxVal is < 1)";
  const std::string format =
      "PBM Error: Invalid PGM, PBM or PPM format. Must be Grayscale "
      "Binary(P5) / Ascii(P2) or RGB Binary(P6) / Ascii(P3).";
  struct Case {
    const char* name;
    std::string data;
    std::string message;
  };
  // A # line is not skipped as a comment; it fails as a bad dimension, like a missing, negative or
  // overflowing number. The two limits are tested apart: 65536 x 65536 keeps to the side limit but
  // has 2^32 pixels, a product that wraps to 0 in 32 bits, while 70000 x 2 has few pixels but too
  // long a side. 16384 x 16384 is exactly 268435456. The lying text file announces 2097152 samples
  // in 217 bytes, over 9600 samples for each stored byte.
  const Case cases[] = {
      {"comment.pgm", "P2\n# made by hand\n1 1\n255\n7\n", dimensions},
      {"p1.pgm", "P1\n1 1\n1\n", format},
      {"p4.pbm", "P4\n8 1\n" + bytes({0xFF}), format},
      {"p7.ppm", "P7\n", format},
      {"notp.pgm", "Q5 1 1 255\n" + bytes({0}), "PBM Error: Invalid PGM, PBM or PPM file."},
      {"empty.pgm", "", "PBM Error: Invalid PGM, PBM or PPM file."},
      {"zero-width.pgm", "P5 0 1 255\n", dimensions},
      {"zero-maxval.pgm", "P2 1 1 0\n0\n", dimensions},
      {"negative-maxval.pgm", "P2 1 1 -255\n0\n", dimensions},
      {"overflow.pgm", "P2 99999999999 1 255\n0\n", dimensions},
      {"no-size.pgm", "P5", dimensions},
      {"too-large.pgm", "P5 65536 65536 255\n",
       "PBM Error: Image of 65536 x 65536 pixels is larger than the limit (65536 pixels a side, "
       "268435456 pixels in all)."},
      {"too-wide.pgm", "P5 70000 2 255\n",
       "PBM Error: Image of 70000 x 2 pixels is larger than the limit (65536 pixels a side, "
       "268435456 pixels in all)."},
      // The largest accepted size passes the limit and is refused for its missing data.
      {"lying.pgm", "P5 16384 16384 255\n" + std::string(100, 'x'),
       "PBM Error: Image data is much shorter than its header announces."},
      // More than 4096 decoded bytes per stored byte, and more than 1 MiB in all.
      {"lying-text.pgm", "P2 2048 1024 255\n" + std::string(200, '1'),
       "PBM Error: Image data is much shorter than its header announces."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The picture starts with a row of its own, so a reader that cleared or resized it before
    // finding the fault would be caught by the checks below.
    STImage image = pictureOf({{0.25}});
    EXPECT_FALSE(image.readFile(write(c.name, c.data).c_str()));
    EXPECT_EQ(messagesOf(image), std::vector<std::string>{c.message});
    EXPECT_EQ(heightsOf(image), (Rows{{0.25}}));
    EXPECT_EQ(image.width, 1u);
    EXPECT_EQ(image.height, 1u);
  }

  STImage image;
  const std::string missing = path("missing.pgm");
  EXPECT_FALSE(image.readFile(missing.c_str()));
  EXPECT_EQ(messagesOf(image),
            std::vector<std::string>{"PBM Error: Problem opening file: " + missing});
  // Emptied between reads so that the list compared next can hold nothing from an earlier failure.
  image.messages.clear();
  EXPECT_FALSE(image.readFile(dir_.string().append("/").c_str()));  // no name ending
  image.messages.clear();
  // On Linux a folder can be opened for reading and fails at the first read, so a successful open
  // is not enough to tell that there is a file.
  fs::create_directory(path("folder.pgm"));
  EXPECT_FALSE(image.readFile(path("folder.pgm").c_str()));
  EXPECT_EQ(messagesOf(image),
            std::vector<std::string>{"PBM Error: Problem opening file: " + path("folder.pgm")});

  // Reading without a name fails silently, whereas saving without one leaves a message (see
  // RefusedPicturesWriteNothing).
  STImage unnamed;
  EXPECT_FALSE(unnamed.readFile());
  EXPECT_EQ(unnamed.messages.length(), 0u);
}

TEST_F(PnmFiles, TextSamplesThatAreNotNumbersFailNamingWhere) {
  struct Case {
    const char* name;
    std::string data;
    std::string message;
  };
  // Positions count from 1 in file order, with rows from the top and samples per channel, not per
  // pixel: in the one-pixel-wide P3 file, -6 is the blue of the second row and so sample 3 of row
  // 2. A minus sign makes a sample not a number, while 99999999999 is a number that does not fit
  // in 32 bits and has a message of its own.
  const Case cases[] = {
      {"stray-letter.pgm", "P2 2 2 255\n1 x 3 4\n",
       "PBM Error: sample 2 of row 1 is not a number."},
      {"second-row.ppm", "P3 1 2 255\n1 2 3\n4 5 -6\n",
       "PBM Error: sample 3 of row 2 is not a number."},
      {"lone-plus.pgm", "P2 1 1 255\n+\n", "PBM Error: sample 1 of row 1 is not a number."},
      {"huge.pgm", "P2 2 1 255\n0 99999999999\n", "PBM Error: sample 2 of row 1 is too large."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    STImage image;
    // A sample that is present but malformed fails the read, unlike one missing at the end of the
    // file, which is read as 0.
    EXPECT_FALSE(image.readFile(write(c.name, c.data).c_str()));
    EXPECT_EQ(messagesOf(image), std::vector<std::string>{c.message});
  }
}

TEST_F(PnmFiles, StoredNameIsUsedWhenNoneIsGiven) {
  const std::string file = write("stored.pgm", "P2 1 1 255\n255\n");
  STImage image(file.c_str());
  ASSERT_TRUE(image.readFile());
  EXPECT_EQ(heightsOf(image), (Rows{{1}}));
  EXPECT_EQ(image.fileName, file.c_str());
}

TEST_F(PnmFiles, InfoReadsOnlyTheHeader) {
  // The old row is still held after the header is read, so width and height then describe the file
  // and not the rows in memory.
  STImage image = pictureOf({{0.25}});
  // The file ends right after its header, so success here cannot depend on sample data. A maxval
  // of 1023 needs more than one byte, hence 16 bits.
  ASSERT_TRUE(image.readFileInfo(write("info.ppm", "P6\n640 480\n1023\n").c_str()));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  EXPECT_EQ(image.channels, 3u);
  EXPECT_EQ(image.bitDepth, 16u);
  EXPECT_EQ(image.bytesPerSample, 2u);
  EXPECT_FALSE(image.asciiPnm);
  EXPECT_EQ(heightsOf(image), (Rows{{0.25}}));

  // Without a leading P the header is read from the dimensions on.
  ASSERT_TRUE(image.readFileInfo(write("bare.pgm", "X 3 4 255\n").c_str()));
  // This is more lenient than readFile, which refuses a file starting with Q5; a header accepted
  // here may still be refused by a full read.
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 4u);

  struct Case {
    const char* name;
    std::string data;
    std::string message;
  };
  const Case cases[] = {
      {"p1.pgm", "P1 1 1 1\n", "PBM Error: Not valid PBM format. (First line != P5 or P6)"},
      {"comment.pgm", "P5\n#c\n1 1 255\n",
       "PBM Error: Problem reading image dimensions. (height, width & maxVal is < 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    STImage bad;
    EXPECT_FALSE(bad.readFileInfo(write(c.name, c.data).c_str()));
    EXPECT_EQ(messagesOf(bad), std::vector<std::string>{c.message});
  }
  STImage missing;
  // A missing file gets a different text here than from readFile, and one without the path.
  EXPECT_FALSE(missing.readFileInfo(path("missing.pgm").c_str()));
  EXPECT_EQ(messagesOf(missing),
            std::vector<std::string>{
                "PBM Error: Problem opening PGM File. (ifstream::good() returned false)"});
}

TEST_F(PnmFiles, WritesExactBytes) {
  struct Case {
    const char* name;
    Rows rows;
    uint32_t bitDepth, channels;
    bool ascii;
    // Values stop at the ends of int before their low bytes are taken: 1e300 becomes 0x7FFFFFFF
    // and is stored as FF FF, and -1e300 becomes 0x80000000 and is stored as 00 00. Text files
    // show the same two numbers in full.
    std::string expected;
  };
  // Rows go out in the order held, row 0 first. Rounding depends on the form: 0.5 * 255 = 127.5 is
  // cut to 127 in 8-bit binary but gives 128 in text, and 0.5 * 65535 = 32767.5 gives 32768, bytes
  // 80 00, in 16-bit binary. Text adds a half before cutting, so -0.1 * 255 = -25.5 becomes -25.
  // In binary 1.2 * 255 = 306 keeps its low byte, 50.
  const Case cases[] = {
      {"grey16.pgm",
       {{0, 1}, {0.5, 2 / 65535.0}},
       16,
       1,
       false,
       "P5\n2\n2\n65535\n" + bytes({0, 0, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x02})},
      {"grey8.pgm", {{0.5, 1}}, 8, 1, false, "P5\n2\n1\n255\n" + bytes({127, 255})},
      {"grey8.txt.pgm", {{0.5, 1}}, 8, 1, true, "P2\n2\n1\n255\n128 255 \n"},
      {"grey16.txt.pgm", {{0.5}, {0}}, 16, 1, true, "P2\n1\n2\n65535\n32768 \n0 \n"},
      // No clamping: the low byte in binary, the plain number in text.
      {"over.pgm", {{1.2}}, 8, 1, false, "P5\n1\n1\n255\n" + bytes({306 & 0xFF})},
      {"over.txt.pgm", {{1.2, -0.1}}, 8, 1, true, "P2\n2\n1\n255\n306 -25 \n"},
      {"rgb8.txt.ppm", {{0.5}}, 8, 3, true, "P3\n1\n1\n255\n128 128 128 \n"},
      {"rgb16.ppm",
       {{1}},
       16,
       3,
       false,
       "P6\n1\n1\n65535\n" + bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
      // Not a number is 0; values beyond the int range stop at its ends.
      {"extreme16.pgm",
       {{kNaN, 1e300, -1e300, 0.25}},
       16,
       1,
       false,
       "P5\n4\n1\n65535\n" + bytes({0, 0, 0xFF, 0xFF, 0, 0, 0x40, 0x00})},
      {"extreme8.pgm",
       {{kNaN, 1e300, -1e300}},
       8,
       1,
       false,
       "P5\n3\n1\n255\n" + bytes({0, 0xFF, 0})},
      {"extreme.txt.pgm",
       {{kNaN, 1e300, -1e300}},
       16,
       1,
       true,
       "P2\n3\n1\n65535\n0 2147483647 -2147483648 \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    STImage image = pictureOf(c.rows, c.bitDepth, c.channels);
    // This flag chooses between P2 or P3 and P5 or P6; the channel count chooses between grey and
    // RGB.
    image.asciiPnm = c.ascii;
    const std::string file = path(c.name);
    ASSERT_TRUE(image.saveFile(file.c_str())) << testing::PrintToString(messagesOf(image));
    EXPECT_EQ(contents(file), c.expected);
  }

  // RGB files carry the colours, not the heights.
  STImage colour = pictureOf({{0}}, 8, 3);
  // The height stays 0, so a writer that used heights would give 0 0 0 here.
  colour.pixels[0][0] = MColor(1.0f, 0.5f, 0.0f);
  colour.asciiPnm = true;
  ASSERT_TRUE(colour.saveFile(path("colour.ppm").c_str()));
  EXPECT_EQ(contents(path("colour.ppm")), "P3\n1\n1\n255\n255 128 0 \n");
}

TEST_F(PnmFiles, SavedThenReadGivesRowsReversed) {
  // The writer stores row 0 at the top of the file and the reader returns the bottom row first, so
  // one round trip turns the picture over: {0.5, 1} comes back as row 0.
  const Rows rows = {{0, 0.25}, {0.5, 1}};
  for (const char* name : {"round.pgm", "round.tif"}) {
    SCOPED_TRACE(name);
    STImage image = pictureOf(rows, 16, 1);
    const std::string file = path(name);
    ASSERT_TRUE(image.saveFile(file.c_str()));
    STImage back;
    ASSERT_TRUE(back.readFile(file.c_str()));
    const Rows got = heightsOf(back);
    ASSERT_EQ(got.size(), 2u);
    // The PNM reader divides by maxval, the TIFF reader by 2^16.
    const double unit = std::string(name).ends_with(".tif") ? 65535 / 65536.0 : 1.0;
    EXPECT_DOUBLE_EQ(got[0][1], unit);
    // 0.25 * 65535 = 16383.75 is stored as 16384 in both formats, and the divisors of the two
    // readers then give slightly different heights.
    EXPECT_DOUBLE_EQ(got[1][1], 16384 / (unit == 1.0 ? 65535.0 : 65536.0));
    EXPECT_DOUBLE_EQ(got[1][0], 0.0);
  }
}

TEST_F(PnmFiles, RefusedPicturesWriteNothing) {
  struct Case {
    const char* name;
    uint32_t bitDepth, channels;
    std::string message;
  };
  // The message about 8-bit mode also answers name endings that cannot be saved: long.tiff gets it
  // at 16 bits, although the round trip above saves 16 bits under .tif.
  const Case cases[] = {
      {"rgba.ppm", 8, 4,
       "PBM Error: Cannot save a picture of 4 channels at 8 bits: PGM and PPM files hold 1 or 3 "
       "channels of 8 or 16 bits."},
      {"float.pgm", 32, 1,
       "PBM Error: Cannot save a picture of 1 channels at 32 bits: PGM and PPM files hold 1 or 3 "
       "channels of 8 or 16 bits."},
      {"picture.png", 8, 1, "Problem saving image file: 8-bit mode not supported yet..."},
      {"eight.tif", 8, 1, "Problem saving image file: 8-bit mode not supported yet..."},
      {"long.tiff", 16, 1, "Problem saving image file: 8-bit mode not supported yet..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target exists beforehand, so a writer that opened and cut it before checking the picture
    // would lose the old contents and fail below.
    const std::string file = write(c.name, "old contents");
    STImage image = pictureOf({{0.5}}, c.bitDepth, c.channels);
    EXPECT_FALSE(image.saveFile(file.c_str()));
    EXPECT_EQ(messagesOf(image), std::vector<std::string>{c.message});
    EXPECT_EQ(contents(file), "old contents");
  }

  // A size that does not match the rows would make a broken file.
  STImage mismatched = pictureOf({{0.5, 0.5}});
  // The row has two samples, so a header announcing three would promise more data than the file
  // holds.
  mismatched.width = 3;
  const std::string file = write("mismatch.pgm", "old contents");
  EXPECT_FALSE(mismatched.saveFile(file.c_str()));
  EXPECT_EQ(messagesOf(mismatched),
            std::vector<std::string>{
                "Save file error: the picture's rows do not match its width and height."});
  EXPECT_EQ(contents(file), "old contents");

  STImage unnamed = pictureOf({{0.5}});
  EXPECT_FALSE(unnamed.saveFile());
  EXPECT_EQ(messagesOf(unnamed), std::vector<std::string>{"Save file error: no filename."});
}

// Every failed write is reported with its reason, and the file that was there stays as it was.
TEST_F(PnmFiles, WriteFailuresAreReportedAndKeepThePreviousFile) {
  const std::string unwritable = path("no-such-folder/out.pgm");
  STImage image = pictureOf({{0.5}}, 8, 1);
  EXPECT_FALSE(image.saveFile(unwritable.c_str()));
  EXPECT_EQ(messagesOf(image), (std::vector<std::string>{
                                   "PBM Error: Problem saving file: " + unwritable,
                                   "Cannot write " + unwritable + ": the folder does not exist"}));

  // A device is refused before anything is written, and stays what it was.
  const std::string device = path("full.pgm");
  // What the link leads to decides: this one reaches a device and is refused, while a link to a
  // regular file is replaced (see ALinkAtTheTargetIsReplacedNotFollowed).
  ASSERT_EQ(symlink("/dev/full", device.c_str()), 0);
  STImage small = pictureOf({{0.5}}, 16, 1);
  small.messages.clear();
  EXPECT_FALSE(small.saveFile(device.c_str()));
  EXPECT_EQ(messagesOf(small),
            (std::vector<std::string>{"PBM Error: Problem saving file: " + device,
                                      "Cannot write " + device + ": not a regular file"}));
  EXPECT_TRUE(fs::is_symlink(device));

  // A write that fails part-way (the file-size limit, as a full disk would) keeps the old file.
  const std::string kept = path("kept.pgm");
  STImage old = pictureOf({{0.25, 0.5}}, 8, 1);
  ASSERT_TRUE(old.saveFile(kept.c_str()));
  const std::string before = contents(kept);
  // Two rows of 5000 samples at two bytes each make 20000 bytes, well past the 4096 allowed below,
  // so the write has to fail after it has begun.
  STImage big = pictureOf({std::vector<double>(5000, 0.5), std::vector<double>(5000, 0.5)}, 16, 1);
  big.messages.clear();
  {
    // The limit holds for the whole process, so the block ends it before the checks, whose own
    // output could otherwise be cut too.
    FileSizeLimit limit(4096);
    EXPECT_FALSE(big.saveFile(kept.c_str()));
  }
  EXPECT_EQ(messagesOf(big),
            (std::vector<std::string>{"PBM Error: Problem saving file: " + kept,
                                      "Cannot write " + kept + ": File too large"}));
  EXPECT_EQ(contents(kept), before);
  // Temporary files are named after their target with a leading dot, so an empty list shows that
  // the failed save removed its own.
  EXPECT_EQ(entriesStartingWith(".kept.pgm"), std::vector<std::string>{});
}

// A killed run's temporary files are removed at the next write of the same file; those of
// running processes, other files' and links planted there are left alone.
TEST_F(PnmFiles, TemporaryFilesOfKilledRunsAreRemovedAtTheNextWrite) {
  // The name carries the id of the process that wrote it, which is how a later save tells a
  // leftover from a file still in use.
  const std::string dead = ".out.pgm.tmp-" + std::to_string(deadProcessId()) + "-";
  // The test's own process is certainly running, so a file with its id has to survive the save.
  const std::string live = ".out.pgm.tmp-" + std::to_string(::getpid()) + "-abcdef";
  write(dead + "abcdef", "half a picture");
  write(live, "being written");
  write(".other.pgm.tmp-" + std::to_string(deadProcessId()) + "-abcdef", "another file's");
  const std::string victim = write("victim", "not ours to touch");
  // The link's name has the same form and a dead id, so it is spared for being a link and not for
  // its name.
  ASSERT_EQ(symlink(victim.c_str(), path(dead + "linked").c_str()), 0);

  STImage image = pictureOf({{0.5}}, 8, 1);
  ASSERT_TRUE(image.saveFile(path("out.pgm").c_str()));
  std::vector<std::string> left{dead + "linked", live};
  // The helper returns sorted names, and which of the two ids comes first as text changes from run
  // to run.
  std::sort(left.begin(), left.end());
  // Equality also shows that the save left no temporary file of its own beside the live one.
  EXPECT_EQ(entriesStartingWith(".out.pgm"), left);
  EXPECT_EQ(entriesStartingWith(".other.pgm").size(), 1u);
  EXPECT_EQ(contents(victim), "not ours to touch");
}

// A link planted at the target's name is replaced by the new file, never written through.
TEST_F(PnmFiles, ALinkAtTheTargetIsReplacedNotFollowed) {
  const std::string victim = write("victim", "not ours to touch");
  // Opening this name for writing would follow the link and cut the victim file, so the writer has
  // to replace the name itself.
  ASSERT_EQ(symlink(victim.c_str(), path("out.pgm").c_str()), 0);
  STImage image = pictureOf({{0.5}}, 8, 1);
  ASSERT_TRUE(image.saveFile(path("out.pgm").c_str()));
  EXPECT_EQ(contents(victim), "not ours to touch");
  EXPECT_FALSE(fs::is_symlink(path("out.pgm")));
  // The byte 7f is 127, from 0.5 * 255 = 127.5 cut down as in the other 8-bit binary files.
  EXPECT_EQ(contents(path("out.pgm")), "P5\n1\n1\n255\n\x7f");
}

}  // namespace
