// Picture conversion that streams rows from the reader into the writer gives exactly what reading
// the whole picture, copying it to the output and saving it gives: the same bytes, status and
// texts, for every reader and writer, and nothing written when the read fails.
#include "image/STImage.h"
#include "image/STImageConverter.h"

#include "image_fixture.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using imagetest::messagesOf;
using imagetest::writeTiff;

class Conversion : public imagetest::PictureTest {
 protected:
  struct Result {
    bool ok = false;
    std::vector<std::string> messages;
    bool written = false;
    std::string bytes;
  };

  // The conversion as the whole picture would go: read, copy to the output, save.
  Result throughWholePicture(const std::string& in, const std::string& out, bool ascii) {
    fs::remove(out);
    STImage input(in.c_str());
    STImage output(out.c_str());
    output.asciiPnm = ascii;
    Result r;
    if (!input.readFile() || input.heights.empty()) {
      r.messages = messagesOf(input);
      return finish(r, out);
    }
    output.pixels = input.pixels;
    output.heights = input.heights;
    output.width = input.width;
    output.height = input.height;
    output.bitDepth = input.bitDepth;
    output.bytesPerSample = input.bytesPerSample;
    output.channels = input.channels;
    output.sampleFormat = input.sampleFormat;
    output.planarConfig = input.planarConfig;
    output.isTiff = input.isTiff;
    output.tiffDirect = input.tiffDirect;
    output.isPnm = input.isPnm;
    output.messages = input.messages;
    r.ok = bool(output.saveFile());
    r.messages = messagesOf(output);
    return finish(r, out);
  }

  Result throughConverter(const std::string& in, const std::string& out, bool ascii) {
    fs::remove(out);
    STImage input(in.c_str());
    STImage output(out.c_str());
    output.asciiPnm = ascii;
    STImageConverter converter(input, output);
    Result r;
    if (!converter.read() || !converter.hasRows()) {
      r.messages = messagesOf(input);
      return finish(r, out);
    }
    r.ok = bool(converter.save());
    r.messages = messagesOf(output);
    return finish(r, out);
  }

  Result finish(Result r, const std::string& out) {
    r.written = fs::exists(out);
    if (r.written) r.bytes = contents(out);
    return r;
  }
};

// Samples that differ in every row and column and reach both ends of the range.
std::vector<uint16_t> ramp16(std::size_t n) {
  std::vector<uint16_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = uint16_t(i == n - 1 ? 65535 : i * 4099 % 65536);
  return v;
}

std::string bytesOf(const std::vector<uint16_t>& samples, bool wide) {
  std::string s;
  for (uint16_t v : samples) {
    if (wide) s += char(v >> 8);
    s += char(v & 0xFF);
  }
  return s;
}

TEST_F(Conversion, StreamedRowsGiveTheBytesOfTheWholePicture) {
  // 5 x 3 grey and 3 x 4 RGB pictures in each file form the readers know.
  const std::vector<uint16_t> grey = ramp16(15), rgb = ramp16(36);
  const std::string p5 = write("p5.pgm", "P5 5 3 65535\n" + bytesOf(grey, true));
  const std::string p5narrow = write("p5-8.pgm", "P5 5 3 255\n" + bytesOf(grey, false));
  const std::string p5odd = write("p5-1000.pgm", "P5 5 3 1000\n" + bytesOf(grey, true));
  const std::string p5short =
      write("p5-short.pgm", "P5 5 3 65535\n" + bytesOf(grey, true).substr(0, 21));
  const std::string p6 = write("p6.ppm", "P6 3 4 65535\n" + bytesOf(rgb, true));
  const std::string p6narrow = write("p6-8.ppm", "P6 3 4 255\n" + bytesOf(rgb, false));
  const std::string p2 = write("p2.pgm", "P2 2 3 255\n0 1\n254 255\n7 300\n");
  const std::string tif16 = path("strips.tif");
  writeTiff<uint16_t>(tif16, {5, 3, 1, 16, SAMPLEFORMAT_UINT, 2}, grey);
  // Strips of three rows, the last one short: read from the last strip back.
  const std::string tifStrips = path("three-row-strips.tif");
  writeTiff<uint16_t>(tifStrips, {7, 16, 1, 16, SAMPLEFORMAT_UINT, 3}, ramp16(7 * 16));
  const std::string tifRgba = path("rgba.tif");
  writeTiff<uint16_t>(tifRgba, {3, 3, 4, 16}, ramp16(36));
  const std::string tifFloat = path("float.tif");
  writeTiff<float>(tifFloat, {2, 2, 1, 32, SAMPLEFORMAT_IEEEFP}, {0.0f, 0.25f, 0.5f, 1.5f});
  // Tall enough that bottom-first reading takes several blocks of rows; the short copy ends
  // in the middle of a sample inside the second block from the end.
  const std::string tallBytes = bytesOf(ramp16(1024 * 1100), true);
  const std::string tall = write("tall.pgm", "P5 1024 1100 65535\n" + tallBytes);
  const std::string tallShort =
      write("tall-short.pgm", "P5 1024 1100 65535\n" + tallBytes.substr(0, 1024 * 2 * 700 + 301));
  const std::string tif8 = path("eight.tif");
  writeTiff<uint8_t>(tif8, {3, 2, 1, 8}, {0, 10, 20, 200, 250, 255});

  struct Case {
    std::string in;
    std::string out;
    bool ascii = false;
  };
  const Case cases[] = {
      {p5, "o.tif"},
      {p5, "o.pgm"},
      {p5, "o.pgm", true},
      {p5narrow, "o.pgm"},
      {p5narrow, "o.tif"},
      {p5odd, "o.ppm"},
      {p5odd, "o.tif"},
      {p5odd, "o.pgm"},
      {p5short, "o.tif"},
      {p6, "o.ppm"},
      {p6, "o.tif"},
      {p6narrow, "o.pgm"},
      {p6narrow, "o.PGM", true},
      {p2, "o.pbm"},
      {tif16, "o.pgm"},
      {tif16, "o.TIF"},
      {tifStrips, "o.pgm"},
      {tifStrips, "o.tif"},
      {tifRgba, "o.tif"},
      {tifRgba, "o.ppm"},
      {tifFloat, "o.pgm"},
      {tifFloat, "o.tif"},
      {tif8, "o.pgm"},
      {tif8, "o.tif"},
      {p5, "o.png"},
      {p5, "o.tiff"},
      {p5, "missing-dir/o.pgm"},
      {p5, "missing-dir/o.tif"},
      {tall, "o.tif"},
      {tall, "o.pgm"},
      {tallShort, "o.tif"},
      {tallShort, "o.pgm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in + " -> " + c.out + (c.ascii ? " (text)" : ""));
    const std::string out = path(c.out);
    const Result whole = throughWholePicture(c.in, out, c.ascii);
    const Result streamed = throughConverter(c.in, out, c.ascii);
    EXPECT_EQ(streamed.ok, whole.ok);
    EXPECT_EQ(streamed.messages, whole.messages);
    EXPECT_EQ(streamed.written, whole.written);
    EXPECT_TRUE(streamed.bytes == whole.bytes) << "the files differ";
  }
}

// The samples of a 16-bit grey TIFF's one strip, as libtiff reads them (its strip not cut into
// smaller ones); empty when it cannot.
std::vector<uint16_t> tiffStrip(const std::string& file, uint32_t width, uint32_t height) {
  TIFF* tif = TIFFOpen(file.c_str(), "rc");
  if (!tif) return {};
  std::vector<uint16_t> samples(std::size_t(width) * height);
  const tmsize_t bytes = tmsize_t(samples.size() * 2);
  const bool read = TIFFNumberOfStrips(tif) == 1 &&
                    TIFFReadEncodedStrip(tif, 0, samples.data(), bytes + 2) == bytes;
  TIFFClose(tif);
  return read ? samples : std::vector<uint16_t>{};
}

// Large pictures go to the file in several writes, from the rows a row at a time (a whole-picture
// save) or in blocks (the converter): every row lands in its place, none is lost at the seams.
TEST_F(Conversion, LargeTiffsHoldEveryRowInPlace) {
  const struct { uint32_t width, height; } sizes[] = {{1024, 1100}, {333, 2000}, {1, 3}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    const std::vector<uint16_t> samples = ramp16(std::size_t(size.width) * size.height);
    const std::string in =
        write("big.pgm", "P5 " + std::to_string(size.width) + " " + std::to_string(size.height) +
                             " 65535\n" + bytesOf(samples, true));
    // The file's rows come out bottom row first.
    std::vector<uint16_t> expected;
    for (uint32_t r = size.height; r-- > 0;)
      expected.insert(expected.end(), samples.begin() + std::ptrdiff_t(r) * size.width,
                      samples.begin() + std::ptrdiff_t(r + 1) * size.width);
    const std::string out = path("big.tif");
    ASSERT_TRUE(throughConverter(in, out, false).ok);
    EXPECT_TRUE(tiffStrip(out, size.width, size.height) == expected) << "converted";
    ASSERT_TRUE(throughWholePicture(in, out, false).ok);
    EXPECT_TRUE(tiffStrip(out, size.width, size.height) == expected) << "saved whole";
  }
}

TEST_F(Conversion, RowsComeOutUpsideDown) {
  const std::string in =
      write("in.pgm", "P5 2 3 255\n" + std::string("\x01\x02\x03\x04\x05\x06", 6));
  STImage input(in.c_str());
  STImage output(path("out.pgm").c_str());
  STImageConverter converter(input, output);
  ASSERT_TRUE(converter.read());
  ASSERT_TRUE(converter.hasRows());
  ASSERT_TRUE(converter.save()) << testing::PrintToString(messagesOf(output));
  EXPECT_EQ(contents(path("out.pgm")),
            "P5\n2\n3\n255\n" + std::string("\x05\x06\x03\x04\x01\x02", 6));
  EXPECT_TRUE(input.heights.empty());  // the streamed rows were never kept
}

TEST_F(Conversion, OntoItselfReadsTheWholeInputFirst) {
  // Several blocks of rows, so the file would be cut while it is still being read.
  const std::string bytes = "P5 1024 1100 65535\n" + bytesOf(ramp16(1024 * 1100), true);
  const std::string file = write("self.pgm", bytes);
  const Result expected =
      throughWholePicture(write("copy.pgm", bytes), path("expected.pgm"), false);
  ASSERT_TRUE(expected.ok);

  STImage input(file.c_str());
  STImage output(file.c_str());
  STImageConverter converter(input, output);
  ASSERT_TRUE(converter.read());
  ASSERT_TRUE(converter.save()) << testing::PrintToString(messagesOf(output));
  EXPECT_TRUE(contents(file) == expected.bytes);
}

TEST_F(Conversion, FailedReadWritesNothing) {
  // Sixteen strips of one row, the file cut in the middle: the reader fails part of the way.
  const std::string whole = path("whole.tif");
  writeTiff<uint16_t>(whole, {64, 16, 1, 16, SAMPLEFORMAT_UINT, 1}, ramp16(64 * 16));
  const std::string cut = path("cut.tif");
  fs::copy_file(whole, cut);
  fs::resize_file(cut, fs::file_size(whole) / 2);
  const std::string refused = write("p1.pgm", "P1 1 1\n1\n");

  for (const std::string& in : {cut, refused, path("missing.pgm")}) {
    for (const char* out : {"kept.pgm", "kept.tif"}) {
      SCOPED_TRACE(in + " -> " + out);
      const std::string target = write(out, "old contents");
      STImage input(in.c_str());
      STImage output(target.c_str());
      STImageConverter converter(input, output);
      EXPECT_FALSE(converter.read() && converter.hasRows());
      EXPECT_GE(input.messages.length(), 1u);
      EXPECT_EQ(contents(target), "old contents");
    }
  }
}

}  // namespace
