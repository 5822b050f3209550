// TIFF files: the four strip loaders, the hand-over of 8-bit files to the host reader, refused
// and damaged files, header-only reading and the 16-bit grey writer.
#include "image/STImage.h"

#include "image_fixture.h"

#include "core/Messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <limits>

#include <cstring>

namespace {

using imagetest::FileSizeLimit;
using imagetest::heightsOf;
using imagetest::messagesOf;
using imagetest::pictureOf;
using imagetest::TiffSpec;
using imagetest::writeTiff;
using Rows = std::vector<std::vector<double>>;
namespace fs = std::filesystem;

// Each test gets its scratch files through this fixture: it writes a small TIFF, or damages one
// byte by byte, then loads or saves it with STImage. Results are judged by the heights, the header
// fields and the message list. Expected heights are exact fractions rather than tolerances, so a
// change of scale or row order in a loader shows at once.
class TiffFiles : public imagetest::PictureTest {};

// Matches a fragment, so a test can pin the wording it cares about and leave the rest of the
// message open. With no messages at all the answer is false, even for an empty fragment.
bool anyMessageContains(const STImage& image, const std::string& fragment) {
  for (const auto& m : messagesOf(image))
    if (m.find(fragment) != std::string::npos) return true;
  return false;
}

// Integer samples are divided by the full power of two, not by the largest value: 65535 becomes
// 65535/65536, just under 1, and 0x80000000 becomes 0.5. Signed samples use the same 2^32 divisor,
// so INT32_MIN gives -0.5 and 2^30 gives 0.25. Floats pass through unscaled, even outside 0 to 1.
TEST_F(TiffFiles, LoadsEachSampleTypeBottomRowFirst) {
  const std::string u16 = path("u16.tif");
  writeTiff<uint16_t>(u16, {1, 2, 1, 16}, {65535, 0});
  const std::string strips = path("strips.tif");
  // Three strips of one row each, so the reversal has to work across strips: the file's last row,
  // 4 and 5, must end up in heights[0].
  writeTiff<uint16_t>(strips, {2, 3, 1, 16, SAMPLEFORMAT_UINT, 1}, {0, 1, 2, 3, 4, 5});
  // The upper-case extension is deliberate: the checks on isTiff and tiffDirect below also prove
  // that it selects the direct loader.
  const std::string u32 = path("u32.TIF");
  writeTiff<uint32_t>(u32, {1, 1, 1, 32}, {0x80000000u});
  const std::string i32 = path("i32.tif");
  writeTiff<int32_t>(i32, {2, 1, 1, 32, SAMPLEFORMAT_INT}, {INT32_MIN, 1 << 30});
  const std::string f32 = path("f32.tif");
  writeTiff<float>(f32, {2, 1, 1, 32, SAMPLEFORMAT_IEEEFP}, {2.5f, -1.0f});

  struct Case {
    std::string file;
    Rows expected;
    uint32_t bitDepth, sampleFormat;
  };
  const double u = 1 / 65536.0;
  const Case cases[] = {
      {u16, {{0}, {65535 * u}}, 16, SAMPLEFORMAT_UINT},
      {strips, {{4 * u, 5 * u}, {2 * u, 3 * u}, {0, u}}, 16, SAMPLEFORMAT_UINT},
      {u32, {{0.5}}, 32, SAMPLEFORMAT_UINT},
      {i32, {{-0.5, 0.25}}, 32, SAMPLEFORMAT_INT},
      {f32, {{2.5, -1.0}}, 32, SAMPLEFORMAT_IEEEFP},
  };
  // One loop checks all the sample types, so whatever is expected here must hold for every loader,
  // including the grey value copied to the pixels and an alpha of 1 for files without an alpha
  // channel.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    STImage image;
    ASSERT_TRUE(image.readFile(c.file.c_str())) << testing::PrintToString(messagesOf(image));
    EXPECT_EQ(heightsOf(image), c.expected);
    EXPECT_EQ(image.bitDepth, c.bitDepth);
    EXPECT_EQ(image.bytesPerSample, c.bitDepth / 8);
    EXPECT_EQ(image.sampleFormat, c.sampleFormat);
    EXPECT_EQ(image.channels, 1u);
    EXPECT_TRUE(image.isTiff);
    EXPECT_TRUE(image.tiffDirect);
    // Width and height are taken from the expected rows, which ties the header fields to the shape
    // of the height table.
    EXPECT_EQ(image.width, c.expected[0].size());
    EXPECT_EQ(image.height, c.expected.size());
    EXPECT_FLOAT_EQ(image.pixels[0][0].g, float(c.expected[0][0]));
    EXPECT_EQ(image.pixels[0][0].a, 1.0f);
  }
}

TEST_F(TiffFiles, ColourSamplesAndAlpha) {
  // Two RGBA pixels: alpha 0 reads as opaque, alpha 32768 as one half.
  const std::string file = path("rgba.tif");
  // Samples are interleaved as R, G, B, A. The first pixel is pure red with alpha 0, the second
  // half green with alpha one half.
  writeTiff<uint16_t>(file, {2, 1, 4, 16}, {65535, 0, 0, 0, 0, 32768, 0, 32768});
  STImage image;
  ASSERT_TRUE(image.readFile(file.c_str())) << testing::PrintToString(messagesOf(image));
  EXPECT_EQ(image.channels, 4u);
  const double s = 1 / 65536.0;
  // Height is the weighted sum of the colours. The weights are floats widened to double, and
  // double(0.3f) is not 0.3, so the expectation has to take the same route to agree in double
  // precision.
  EXPECT_DOUBLE_EQ(image.heights[0][0], double(0.3f) * 65535 * s);
  // Alpha does not scale the height: this pixel is half transparent, yet its height is the full
  // 0.59 * 0.5, about 0.295.
  EXPECT_DOUBLE_EQ(image.heights[0][1], double(0.59f) * 32768 * s);
  EXPECT_EQ(image.pixels[0][0].a, 1.0f);
  EXPECT_FLOAT_EQ(image.pixels[0][0].r, float(65535 * s));
  EXPECT_FLOAT_EQ(image.pixels[0][1].a, 0.5f);
  EXPECT_FLOAT_EQ(image.pixels[0][1].g, 0.5f);

  const std::string rgb = path("rgb.tif");
  writeTiff<uint16_t>(rgb, {1, 1, 3, 16}, {0, 0, 65535});
  // Loads into the image that still holds the four-channel picture, so channel count, heights and
  // alpha must all be replaced by the second read.
  ASSERT_TRUE(image.readFile(rgb.c_str()));
  EXPECT_EQ(image.channels, 3u);
  EXPECT_EQ(image.pixels[0][0].a, 1.0f);
  EXPECT_DOUBLE_EQ(image.heights[0][0], double(0.11f) * 65535 * s);
}

TEST_F(TiffFiles, EightBitAndLongNamesGoToTheHostReader) {
  const std::string eight = path("eight.tif");
  writeTiff<uint8_t>(eight, {1, 2, 1, 8}, {255, 51});
  STImage image;
  ASSERT_TRUE(image.readFile(eight.c_str())) << testing::PrintToString(messagesOf(image));
  EXPECT_FALSE(image.tiffDirect);
  EXPECT_EQ(image.bitDepth, 8u);
  // The host reader divides by 255, so 51 gives 0.2 and 255 exactly 1. The quotient is computed in
  // float because the comparison is exact and a double 0.2 would differ. Rows still come bottom
  // first: 51 is the file's second row.
  EXPECT_EQ(heightsOf(image), (Rows{{51 / 255.0f}, {1.0}}));

  // ".tiff" is not the TIFF path: the host reader scales 65535 to exactly 1.
  const std::string longName = path("sixteen.tiff");
  writeTiff<uint16_t>(longName, {1, 1, 1, 16}, {65535});
  STImage host;
  ASSERT_TRUE(host.readFile(longName.c_str())) << testing::PrintToString(messagesOf(host));
  EXPECT_FALSE(host.isTiff);
  EXPECT_EQ(heightsOf(host), (Rows{{1.0}}));
}

TEST_F(TiffFiles, UnsupportedFilesLeaveThePreviousPicture) {
  const std::string four = path("four.tif");
  // One byte holds both 4-bit samples of the two-pixel row.
  writeTiff<uint8_t>(four, {2, 1, 1, 4}, {0x12});
  const std::string wide = path("double.tif");
  writeTiff<double>(wide, {1, 1, 1, 64, SAMPLEFORMAT_IEEEFP}, {0.5});
  const std::string tiled = path("tiled.tif");
  writeTiff<uint16_t>(tiled, {16, 16, 1, 16, SAMPLEFORMAT_UINT, 0, true}, {});
  const std::string five = path("five.tif");
  writeTiff<uint16_t>(five, {1, 1, 5, 16}, {1, 2, 3, 4, 5});

  struct Case {
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {four, "Problem reading Tiff file: 4 bits per sample are not supported (8, 16 or 32 only)."},
      {wide, "Problem reading Tiff file: 64 bits per sample are not supported (8, 16 or 32 only)."},
      {tiled, "Problem reading Tiff file: tiled TIFF files are not supported."},
      {five, "Problem reading Tiff file: 5 samples per pixel are not supported (1 to 4)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Two rows, so a reversal of the old rows would show.
    STImage image = pictureOf({{0.25}, {0.75}}, 16, 1);
    EXPECT_FALSE(image.readFile(c.file.c_str()));
    // Compares the whole list, so a refusal must leave exactly one message and no extra one from a
    // later stage.
    EXPECT_EQ(messagesOf(image), std::vector<std::string>{c.message});
    EXPECT_EQ(heightsOf(image), (Rows{{0.25}, {0.75}}));
    // Depth and width must survive too: a loader that stored the new header before checking it
    // would leave fields that no longer describe the old rows.
    EXPECT_EQ(image.bitDepth, 16u);
    EXPECT_EQ(image.width, 1u);
  }
}

TEST_F(TiffFiles, DamagedFilesFailCleanly) {
  // Sixteen strips of one row; the file is cut in the middle of the strip data.
  std::vector<uint16_t> samples(64 * 16);
  // The largest value is 1023 * 61 = 62403, which fits 16 bits, so no sample wraps and every one
  // is different.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = uint16_t(i * 61);
  const std::string whole = path("whole.tif");
  writeTiff<uint16_t>(whole, {64, 16, 1, 16, SAMPLEFORMAT_UINT, 1}, samples);
  const std::string cut = path("cut.tif");
  fs::copy_file(whole, cut);
  fs::resize_file(cut, fs::file_size(whole) / 2);
  const std::string header = path("header.tif");
  fs::copy_file(whole, header);
  // A classic TIFF header is 8 bytes long; six bytes end in the middle of the directory offset.
  fs::resize_file(header, 6);
  const std::string notTiff = write("text.tif", "not a tiff at all");
  const std::string missing = path("missing.tif");
  // The directory is intact but the last strip lies beyond the end of the file.
  std::string bytes = contents(whole);
  // The readers below assemble little-endian values, so a file in the other byte order must stop
  // the test here.
  ASSERT_EQ(bytes.substr(0, 2), "II");
  // The cast to uint8_t comes first because char may be signed: a byte of 0x80 or more would
  // otherwise be sign-extended and set the upper bits. Bytes 34 12 give 0x1234.
  auto u16 = [&](std::size_t at) {
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
  };
  auto u32 = [&](std::size_t at) { return uint32_t(u16(at) | uint32_t(u16(at + 2)) << 16); };
  // Bytes 4 to 7 of the header hold the offset of the first directory.
  const uint32_t ifd = u32(4);
  bool patched = false;
  for (uint16_t e = 0; e < u16(ifd); ++e) {
    // A directory is a 2-byte entry count followed by 12-byte entries: tag at 0, type at 2, value
    // count at 4, and the value or its offset at 8.
    const std::size_t entry = ifd + 2 + 12 * e;
    if (u16(entry) == TIFFTAG_STRIPOFFSETS && u32(entry + 4) == 16) {
      // Sixteen offsets do not fit the entry's 4-byte value field, so it holds the position of an
      // array instead. With 4 bytes per offset, the sixteenth starts 60 bytes in.
      const std::size_t last = u32(entry + 8) + 4 * 15;
      const uint32_t far = 0x7FFFFFF0u;
      std::memcpy(&bytes[last], &far, 4);
      patched = true;
    }
  }
  // Without a patched entry lying.tif would be a plain copy of the good file, and the loop below
  // would fail for a misleading reason.
  ASSERT_TRUE(patched);
  const std::string lying = write("lying.tif", bytes);

  // Whatever the damage, the read must return false and pass on libtiff's own error under the
  // "TIFF error: " prefix.
  for (const std::string& file : {cut, header, notTiff, missing, lying}) {
    SCOPED_TRACE(file);
    STImage image;
    EXPECT_FALSE(image.readFile(file.c_str()));
    EXPECT_GE(image.messages.length(), 1u);
    EXPECT_TRUE(anyMessageContains(image, "TIFF error: "))
        << testing::PrintToString(messagesOf(image));
  }
  STImage image;
  EXPECT_FALSE(image.readFile(missing.c_str()));
  EXPECT_TRUE(anyMessageContains(image, "Problem opening Tiff file: " + missing));

  // The undamaged source of the copies must load, which shows that the damage causes the failures
  // above. Row 15 is the file's first row, and its second sample is 1 * 61.
  STImage good;
  ASSERT_TRUE(good.readFile(whole.c_str()));
  EXPECT_EQ(good.height, 16u);
  EXPECT_DOUBLE_EQ(good.heights[15][1], 61 / 65536.0);
}

// A 181-byte 32-bit TIFF with old-style JPEG compression: setting up a raw strip buffer for it
// once tripped an assertion inside libtiff and aborted the program.
// A directory whose tags are out of order is read with a libtiff warning, which reaches the
// message sink.
TEST_F(TiffFiles, LibraryWarningsReachTheMessageSink) {
  const std::string file = path("unsorted.tif");
  writeTiff<uint16_t>(file, {1, 2, 1, 16}, {65535, 0});
  std::string bytes;
  {
    // The inner block closes the reader before the same path is truncated and written again.
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_EQ(bytes.substr(0, 2), "II");
  uint32_t directory = 0;
  std::memcpy(&directory, bytes.data() + 4, 4);
  // The swap touches the 2-byte count and two 12-byte entries, 26 bytes from the directory's
  // start, all of which must lie inside the file.
  ASSERT_LT(std::size_t(directory) + 26, bytes.size());
  // The first two 12-byte entries after the entry count change places.
  const std::string first = bytes.substr(directory + 2, 12);
  bytes.replace(directory + 2, 12, bytes.substr(directory + 14, 12));
  bytes.replace(directory + 14, 12, first);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

  // Has to exist before the read, since the warning is raised while the directory is being parsed.
  host::ScopedMessageCapture capture;
  STImage image;
  ASSERT_TRUE(image.readFile(file.c_str())) << testing::PrintToString(messagesOf(image));
  EXPECT_TRUE(capture.contains(host::MessageKind::Warning,
                               "libtiff warning in " + file + ": TIFFReadDirectory"))
      << capture.formatted();
  // A warning is not a failure: the swapped tags must still give the right size and samples.
  EXPECT_EQ(heightsOf(image), (Rows{{0}, {65535 / 65536.0}}));
}

TEST_F(TiffFiles, OldStyleJpegDoesNotAbort) {
  static const char data[] =
      "\x49\x49\x2a\x00\x18\x00\x00\x00\x00\x25\x4a\x6f\x94\xb9\xde\x03"
      "\x28\x4d\x72\x97\xbc\xe1\x06\x2b\x0b\x00\x00\x01\x03\x00\x01\x00"
      "\x00\x00\x02\x00\x00\x00\x01\x01\x03\x00\x01\x00\x00\x00\x02\x01"
      "\x3d\x00\x02\x01\x03\x00\x01\x00\x00\x00\x20\x00\x00\x00\x03\x01"
      "\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00\x01\x00\x00\x00\x00\x00"
      "\x00\x00\x20\x00\x00\x00\x03\x01\x03\x00\x01\x00\x00\x00\x01\x00"
      "\x00\x00\x06\x01\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x02\x00\x00\x00\x17\x01\xfc\x00\x49\x49\x2a\xff"
      "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
      "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
      "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
      "\xff\xff\xff\x00\x0b";
  const std::string file = path("ojpeg.tif");
  // The data contains zero bytes, so its length comes from the array, less the terminating null
  // that the literal adds. The temporary stream closes at the end of the statement, before the
  // file is read.
  std::ofstream(file, std::ios::binary).write(data, sizeof data - 1);
  STImage image;
  // Getting as far as this check is part of the test, since an abort would end the whole test
  // program.
  EXPECT_FALSE(image.readFile(file.c_str()));
}

TEST_F(TiffFiles, InfoReadsTheTags) {
  const std::string file = path("info.tif");
  writeTiff<uint32_t>(file, {3, 2, 1, 32, SAMPLEFORMAT_IEEEFP}, {0, 0, 0, 0, 0, 0});
  STImage image = pictureOf({{0.25}});
  ASSERT_TRUE(image.readFileInfo(file.c_str()));
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  EXPECT_EQ(image.channels, 1u);
  EXPECT_EQ(image.bitDepth, 32u);
  EXPECT_EQ(image.bytesPerSample, 4u);
  // Only the header fields change. Afterwards width and height say 3 by 2 while heights still has
  // its single old value, so they must not be used to index the rows after a header-only read.
  EXPECT_EQ(heightsOf(image), (Rows{{0.25}}));

  STImage missing;
  EXPECT_FALSE(missing.readFileInfo(path("missing.tif").c_str()));
}

// The writer scales by 65535 and rounds, unlike the loaders' 65536: 0.5 gives 32767.5 and is
// stored as 32768, and 2/65535 comes back as 2. Values are clamped to 0 and 65535 at the ends,
// even 1e300, and NaN becomes 0.
TEST_F(TiffFiles, WritesOneStripOfClampedSixteenBitGrey) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  STImage image = pictureOf({{1.2, -0.1, 0.5, 1e300}, {1.0, 0.0, 2 / 65535.0, nan}}, 16, 1);
  const std::string file = path("out.tif");
  ASSERT_TRUE(image.saveFile(file.c_str())) << testing::PrintToString(messagesOf(image));

  TIFF* tif = TIFFOpen(file.c_str(), "r");
  ASSERT_NE(tif, nullptr);
  // TIFFGetField is variadic and writes through untyped pointers, so each variable must have
  // exactly the width libtiff uses for its tag. The zero start values make an absent tag fail its
  // check.
  uint32_t w = 0, h = 0, rps = 0;
  uint16_t bits = 0, spp = 0, photometric = 0, compression = 0, orientation = 0, unit = 0;
  float xres = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rps);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation);
  TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
  EXPECT_EQ(w, 4u);
  EXPECT_EQ(h, 2u);
  EXPECT_EQ(rps, 2u);
  EXPECT_EQ(bits, 16);
  EXPECT_EQ(spp, 1);
  EXPECT_EQ(photometric, PHOTOMETRIC_MINISBLACK);
  EXPECT_EQ(compression, COMPRESSION_NONE);
  EXPECT_EQ(orientation, ORIENTATION_TOPLEFT);
  EXPECT_EQ(unit, RESUNIT_INCH);
  EXPECT_EQ(xres, 72.0f);
  EXPECT_EQ(TIFFNumberOfStrips(tif), 1u);
  std::vector<uint16_t> strip(8);
  // A size of -1 asks for the whole strip; the result is a byte count, 8 samples of 2 bytes.
  ASSERT_EQ(TIFFReadEncodedStrip(tif, 0, strip.data(), -1), 16);
  TIFFClose(tif);
  // Row 0 of the picture comes first in the strip, without the reversal the loaders apply.
  EXPECT_EQ(strip, (std::vector<uint16_t>{65535, 0, 32768, 65535, 65535, 0, 2, 0}));
  EXPECT_TRUE(image.messages.length() == 0);
}

TEST_F(TiffFiles, WriterRefusesWhatItCannotWrite) {
  STImage mismatched = pictureOf({{0.5}}, 16, 1);
  // The height now claims two rows while only one exists. The save must fail before any file
  // appears at the path.
  mismatched.height = 2;
  EXPECT_FALSE(mismatched.saveFile(path("m.tif").c_str()));
  EXPECT_FALSE(fs::exists(path("m.tif")));

  STImage image = pictureOf({{0.5}}, 16, 1);
  EXPECT_FALSE(image.saveFile(path("no-such-folder/x.tif").c_str()));
  EXPECT_TRUE(anyMessageContains(image, "the folder does not exist"));
}

TEST_F(TiffFiles, AFailedWriteKeepsThePreviousFile) {
  const std::string kept = path("kept.tif");
  STImage old = pictureOf({{0.25, 0.5}}, 16, 1);
  ASSERT_TRUE(old.saveFile(kept.c_str()));
  const std::string before = contents(kept);
  // Two rows of 5000 samples take 20000 bytes, well over the 4096-byte limit set below, so the
  // write breaks off partway.
  STImage big = pictureOf({std::vector<double>(5000, 0.5), std::vector<double>(5000, 0.5)}, 16, 1);
  big.messages.clear();
  {
    // The limit is confined to this block so that it affects the save alone and not the checks
    // after it.
    FileSizeLimit limit(4096);
    EXPECT_FALSE(big.saveFile(kept.c_str()));
  }
  EXPECT_TRUE(anyMessageContains(big, "Problem saving tiff file."));
  EXPECT_TRUE(anyMessageContains(big, "Cannot write " + kept + ": File too large"));
  // The old file must be byte for byte the same, and the next check makes sure no partial file
  // with the dotted name is left beside it.
  EXPECT_EQ(contents(kept), before);
  EXPECT_EQ(entriesStartingWith(".kept.tif"), std::vector<std::string>{});
}

}  // namespace
