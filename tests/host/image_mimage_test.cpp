// MImage: reading pictures written by the picture library itself, rows bottom first, sample
// types, channel order and the failures of unreadable files.
#include <maya/MImage.h>

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Messages.h"

namespace fs = std::filesystem;
namespace OIIO = OIIO_NAMESPACE;

namespace {

// Checks how MImage reads, converts and writes pictures, with files made by the picture library or
// put together byte by byte. The fixture gives each test its own folder, and write() stores
// samples top row first, while MImage hands them out bottom row first, so expected values appear
// with their rows swapped. After a read, pixels() serves byte pictures and floatPixels() float
// ones, with depth() giving the samples per pixel. The failure tests use damaged or misleading
// files and expect an error status that gives the reason.
class MImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment can choose the place; otherwise the system's temporary folder is used.
    const char* base = std::getenv("KELPRA_TEST_TMP");
    // The running test's name becomes the folder, so tests don't overwrite each other's files.
    dir_ = fs::path(base ? base : fs::temp_directory_path().string()) / "image_mimage" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Removes the files of an earlier run, which are otherwise left in place.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Writes a picture given top row first, as files hold it.
  template <class T>
  void write(const std::string& file, int w, int h, int channels, OIIO::TypeDesc type,
             const std::vector<T>& topFirst) {
    // The file's extension decides which format is written. ASSERT_ macros return from the
    // function without a value, so this helper has to be void.
    auto out = OIIO::ImageOutput::create(file);
    ASSERT_TRUE(out) << OIIO::geterror();
    OIIO::ImageSpec spec(w, h, channels, type);
    // Marks the colours as not multiplied by alpha. Otherwise the library may take them as
    // multiplied and rescale them on writing, which would alter pixels such as the
    // half-transparent white one.
    spec.attribute("oiio:UnassociatedAlpha", 1);
    ASSERT_TRUE(out->open(file, spec)) << out->geterror();
    // The first argument describes the samples in memory; the library converts them to the file's
    // type where the two differ.
    ASSERT_TRUE(out->write_image(OIIO::BaseTypeFromC<T>::value, topFirst.data()))
        << out->geterror();
    ASSERT_TRUE(out->close());
  }

  fs::path dir_;
};

TEST_F(MImageTest, ReadsEightBitRgbaPngBottomRowFirst) {
  // 2 x 2, top row red then green, bottom row blue then half-transparent white.
  const std::vector<unsigned char> top = {255, 0, 0,   255, 0,   255, 0,   255,
                                          0,   0, 255, 255, 255, 255, 255, 128};
  const std::string file = path("rgba.png");
  // Four channels of one byte each give 2 x 2 x 4 = 16 bytes.
  write(file, 2, 2, 4, OIIO::TypeDesc::UINT8, top);

  MImage image;
  ASSERT_TRUE(image.readFromFile(file.c_str()));
  unsigned int w = 0, h = 0;
  image.getSize(w, h);
  EXPECT_EQ(w, 2u);
  EXPECT_EQ(h, 2u);
  EXPECT_EQ(image.depth(), 4u);
  EXPECT_EQ(image.pixelType(), MImage::kByte);
  ASSERT_NE(image.pixels(), nullptr);
  const std::vector<unsigned char> got(image.pixels(), image.pixels() + 16);
  const std::vector<unsigned char> bottomFirst = {0,   0, 255, 255, 255, 255, 255, 128,
                                                  255, 0, 0,   255, 0,   255, 0,   255};
  // The two rows change places, while the pixels within a row keep their order from left to right.
  EXPECT_EQ(got, bottomFirst);

  // BGRA order swaps red and blue in place, and back.
  image.setRGBA(false);
  EXPECT_FALSE(image.isRGBA());
  // The first pixel is blue, 0 0 255 in RGBA order, so its first three bytes are 255 0 0 once red
  // and blue are swapped.
  EXPECT_EQ(image.pixels()[0], 255);
  EXPECT_EQ(image.pixels()[2], 0);
  image.setRGBA(true);
  EXPECT_EQ(std::vector<unsigned char>(image.pixels(), image.pixels() + 16), bottomFirst);
}

TEST_F(MImageTest, SixteenBitGreyPngKeepsItsPrecisionAsFloats) {
  // 1 x 3, top to bottom: 0, 1, 65535.
  const std::vector<unsigned short> top = {0, 1, 65535};
  const std::string file = path("grey16.png");
  write(file, 1, 3, 1, OIIO::TypeDesc::UINT16, top);

  MImage image;
  // Asking for kUnknown lets the file decide the sample type; 16-bit samples come back as floats.
  ASSERT_TRUE(image.readFromFile(file.c_str(), MImage::kUnknown));
  EXPECT_EQ(image.pixelType(), MImage::kFloat);
  EXPECT_EQ(image.depth(), 1u);
  unsigned int w = 0, h = 0;
  image.getSize(w, h);
  EXPECT_EQ(w, 1u);
  EXPECT_EQ(h, 3u);
  ASSERT_NE(image.floatPixels(), nullptr);
  EXPECT_FLOAT_EQ(image.floatPixels()[0], 1.0f);
  // The smallest step above black. Scaled to bytes it would be 255 / 65535, about 0.004, and would
  // vanish to 0.
  EXPECT_FLOAT_EQ(image.floatPixels()[1], 1.0f / 65535.0f);
  EXPECT_FLOAT_EQ(image.floatPixels()[2], 0.0f);

  // Asked for bytes, the same file is scaled to 0..255.
  ASSERT_TRUE(image.readFromFile(file.c_str(), MImage::kByte));
  EXPECT_EQ(image.pixelType(), MImage::kByte);
  // White is the file's last row and therefore the first in memory.
  EXPECT_EQ(image.pixels()[0], 255);
  EXPECT_EQ(image.pixels()[2], 0);
}

TEST_F(MImageTest, FloatExrKeepsValuesOutsideZeroToOne) {
  const std::vector<float> top = {-2.5f, 0.25f, 0.5f, 7.0f, 8.0f, 9.0f};  // 1 x 2, RGB
  const std::string file = path("height.exr");
  write(file, 1, 2, 3, OIIO::TypeDesc::FLOAT, top);

  MImage image;
  ASSERT_TRUE(image.readFromFile(file.c_str(), MImage::kUnknown));
  EXPECT_EQ(image.pixelType(), MImage::kFloat);
  EXPECT_EQ(image.depth(), 3u);
  const std::vector<float> got(image.floatPixels(), image.floatPixels() + 6);
  // Rows are swapped but not the channels inside a pixel. Neither the negative value nor those
  // above 1 are clamped.
  EXPECT_EQ(got, (std::vector<float>{7.0f, 8.0f, 9.0f, -2.5f, 0.25f, 0.5f}));
}

TEST_F(MImageTest, ReadsEveryCommonFormat) {
  // A grey ramp in every format; the lossy JPEG only needs to be close.
  const std::vector<unsigned char> top = {0, 0, 0, 250, 250, 250, 30, 30, 30, 200, 200, 200};
  for (const char* ext : {"png", "jpg", "tga", "bmp", "tif", "exr", "pgm"}) {
    SCOPED_TRACE(ext);
    const std::string file = path(std::string("ramp.") + ext);
    // Grey is given as three equal channels, so the first sample of a pixel is the same whether a
    // format hands back one channel or three.
    write(file, 2, 2, 3, OIIO::TypeDesc::UINT8, top);
    MImage image;
    ASSERT_TRUE(image.readFromFile(file.c_str()));
    unsigned int w = 0, h = 0;
    image.getSize(w, h);
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 2u);
    // Formats may differ in their channel count, so the step to the next pixel is taken from the
    // picture and not assumed to be 3.
    const unsigned int d = image.depth();
    ASSERT_GE(d, 1u);
    // Bottom-left pixel is the file's third pixel (value 30).
    EXPECT_NEAR(image.pixels()[0], 30, 6);
    // Index d is the first sample of the second pixel in the bottom row.
    EXPECT_NEAR(image.pixels()[d], 200, 6);
  }
}

TEST_F(MImageTest, UnreadableFilesFailWithAReason) {
  const std::string png = path("whole.png");
  std::vector<unsigned char> top(64 * 64 * 3);
  // The values wrap at 256, which gives a changing pattern in place of a flat colour.
  for (std::size_t i = 0; i < top.size(); ++i) top[i] = static_cast<unsigned char>(i * 7);
  write(png, 64, 64, 3, OIIO::TypeDesc::UINT8, top);
  const auto size = fs::file_size(png);
  const std::string truncated = path("truncated.png");
  fs::copy_file(png, truncated);
  // Half the file still starts like a proper PNG but ends too early.
  fs::resize_file(truncated, size / 2);
  const std::string garbage = path("garbage.png");
  std::ofstream(garbage) << "this is not a picture";

  for (const std::string& file : {path("missing.png"), truncated, garbage}) {
    SCOPED_TRACE(file);
    MImage image;
    const MStatus status = image.readFromFile(file.c_str(), MImage::kUnknown);
    EXPECT_FALSE(status);
    // The message has to name the file, so that a user can tell which picture failed.
    EXPECT_NE(status.errorString().asStdString().find(file), std::string::npos)
        << status.errorString();
    // A failed read leaves an empty image: no type, no samples and zero depth.
    EXPECT_EQ(image.pixelType(), MImage::kUnknown);
    EXPECT_EQ(image.pixels(), nullptr);
    EXPECT_EQ(image.depth(), 0u);
  }
}

// A damaged ancillary chunk (a text chunk whose checksum is wrong) is skipped with a libpng
// warning; the warning reaches the message sink, and the pixels are read.
TEST_F(MImageTest, LibpngWarningsReachTheMessageSink) {
  const std::string good = path("good.png");
  write(good, 1, 2, 1, OIIO::TypeDesc::UINT8, std::vector<unsigned char>{10, 200});
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The new chunk goes in at byte 33, so the file must reach beyond that point.
  ASSERT_GT(bytes.size(), 33u);
  // After the signature (8 bytes) and the header chunk (25): a tEXt chunk "k\0v" with a bad CRC.
  const std::string text("\0\0\0\3tEXtk\0v\0\0\0\0", 15);
  const std::string damaged = path("damaged.png");
  // The inserted chunk has 15 bytes: 4 for the length, 4 for the type, 3 of data and 4 for the
  // CRC. Its length was given explicitly because a C string would end at the first zero byte.
  std::ofstream(damaged, std::ios::binary) << bytes.substr(0, 33) + text + bytes.substr(33);

  host::ScopedMessageCapture capture;
  MImage image;
  ASSERT_TRUE(image.readFromFile(damaged.c_str())) << capture.formatted();
  EXPECT_TRUE(
      capture.contains(host::MessageKind::Warning, damaged + ": libpng warning: tEXt: CRC error"))
      << capture.formatted();
  // The lower pixel, 200, comes first, so the damaged chunk did not disturb the picture.
  EXPECT_EQ(image.pixels()[0], 200);
  EXPECT_EQ(image.pixels()[1], 10);

  // Reading the undamaged file must report nothing, which ties the warning to the inserted chunk.
  capture.clear();
  ASSERT_TRUE(image.readFromFile(good.c_str()));
  EXPECT_TRUE(capture.messages().empty()) << capture.formatted();
}

// A small PNG announcing 16000 x 16000 pixels (within the limits) is refused before anything is decoded.
TEST_F(MImageTest, PngHeaderAnnouncingFarMoreThanTheFileFailsBeforeDecoding) {
  const std::string good = path("small.png");
  write(good, 1, 1, 1, OIIO::TypeDesc::UINT8, std::vector<unsigned char>{7});
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Width and height are bytes 16 .. 23; libpng checks the header's CRC, so it is made anew.
  const unsigned char size[8] = {0, 0, 0x3e, 0x80, 0, 0, 0x3e, 0x80};
  // PNG stores numbers with the highest byte first: 0x3e80 is 62 x 256 + 128 = 16000, for the
  // width and again for the height.
  bytes.replace(16, 8, reinterpret_cast<const char*>(size), 8);
  // The CRC covers the chunk's type and data but not its length field: 4 + 13 = 17 bytes, starting
  // at byte 12.
  const unsigned long crc = crc32(0, reinterpret_cast<const unsigned char*>(bytes.data()) + 12, 17);
  // The checksum follows at byte 12 + 17 = 29. The shifts 24, 16, 8 and 0 write it highest byte
  // first.
  for (int i = 0; i < 4; ++i) bytes[29 + i] = char((crc >> (24 - 8 * i)) & 0xff);
  const std::string file = path("lying.png");
  std::ofstream(file, std::ios::binary) << bytes;
  MImage image;
  const MStatus status = image.readFromFile(file.c_str(), MImage::kUnknown);
  EXPECT_FALSE(status);
  // The message quotes the announced size, so the changed header was accepted as such and refused
  // for its size against the file.
  EXPECT_NE(status.errorString().asStdString().find("too small for the 16000 x 16000 pixels"),
            std::string::npos)
      << status.errorString();
}

TEST_F(MImageTest, TiledFilesReadBottomRowFirst) {
  const int w = 40, h = 20;
  // Each value tells its place, y * 100 + x, and is unique because x stays below 40. The file's
  // bottom-left is 19 * 100 + 0 = 1900 and its top-right is 39.
  std::vector<float> top(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) top[std::size_t(y) * w + x] = float(y * 100 + x);
  const std::string file = path("tiled.exr");
  auto out = OIIO::ImageOutput::create(file);
  ASSERT_TRUE(out);
  OIIO::ImageSpec spec(w, h, 1, OIIO::TypeDesc::FLOAT);
  // Neither side is a multiple of 16: 40 needs three tiles across and 20 needs two down, so the
  // last ones are only partly filled.
  spec.tile_width = 16;
  spec.tile_height = 16;
  ASSERT_TRUE(out->open(file, spec));
  ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, top.data()));
  ASSERT_TRUE(out->close());

  MImage image;
  ASSERT_TRUE(image.readFromFile(file.c_str(), MImage::kFloat)) << OIIO::geterror();
  const float* p = image.floatPixels();
  EXPECT_EQ(p[0], 1900.0f);                             // bottom-left
  EXPECT_EQ(p[std::size_t(h - 1) * w + w - 1], 39.0f);  // top-right
}

// A 170-byte TIFF whose header announces 8196 x 30835 pixels of 64 channels: once made the
// reader allocate and fill gigabytes for data the file does not hold.
TEST_F(MImageTest, LyingHeaderFailsBeforeDecoding) {
  static const char data[] =
      "\x49\x49\x2a\x00\x20\x00\x00\x00\x00\x25\x4a\x6f\x94\xb9\xde\x03"
      "\x28\x4d\x72\x68\x94\xb9\xde\x03\x28\x4d\x72\x97\xbc\xe1\x06\x2b"
      "\x0b\x00\x00\x01\x03\x00\x01\x00\x00\x00\x04\x20\x00\x00\x01\x01"
      "\x03\x00\x01\x00\x00\x00\x73\x78\x72\x00\x02\x01\x03\x00\x01\x00"
      "\x00\x00\x08\x00\x00\x00\x03\x01\x03\x00\x01\x00\x00\x00\x01\x00"
      "\x00\x00\x00\x00\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x11\x01"
      "\x04\x00\x01\x00\x00\x00\x08\x00\x00\x00\x15\x01\x03\x00\x01\x00"
      "\x00\x00\x40\x00\x01\x00\x16\x00\x00\x00\xd7\x00\x00\x00\x04\x00"
      "\x00\x00\x17\x01\x04\x00\x01\x00\x00\x00\x10\x00\x00\x00\x1c\x01"
      "\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x53\x01\x03\x00\x01\x00"
      "\x00\x00\x02\x00\x00\x01\x01\x03\x00\x00";
  const std::string file = path("lying.tiff");
  // The count is passed because the data contains zero bytes; the 1 taken off is the terminator
  // that the literal adds.
  std::ofstream(file, std::ios::binary).write(data, sizeof data - 1);
  MImage image;
  const MStatus status = image.readFromFile(file.c_str(), MImage::kUnknown);
  EXPECT_FALSE(status);
  EXPECT_NE(status.errorString().asStdString().find("too small"), std::string::npos)
      << status.errorString();
  // The refused file leaves the image without a type, as the other failures do.
  EXPECT_EQ(image.pixelType(), MImage::kUnknown);
}

TEST_F(MImageTest, ConvertsBetweenBytesAndFloats) {
  MImage image;
  ASSERT_TRUE(image.create(2, 1, 1, MImage::kByte));
  unsigned char bytes[] = {0, 255};
  image.setPixels(bytes, 2, 1);
  ASSERT_TRUE(image.convertPixelFormat(MImage::kFloat));
  // Once converted, the samples are floats, and the byte accessor returns null.
  EXPECT_EQ(image.pixels(), nullptr);
  EXPECT_FLOAT_EQ(image.floatPixels()[0], 0.0f);
  EXPECT_FLOAT_EQ(image.floatPixels()[1], 1.0f);

  // These samples replace the earlier picture along with its size: now 3 x 1 with one channel.
  float floats[] = {-1.0f, 0.5f, 2.0f};
  image.setFloatPixels(floats, 3, 1, 1);
  ASSERT_TRUE(image.convertPixelFormat(MImage::kByte));
  // Values outside 0 to 1 are clamped, so -1 gives 0 and 2 gives 255. The middle one is 0.5 * 255
  // = 127.5, rounded up to 128.
  EXPECT_EQ(std::vector<unsigned char>(image.pixels(), image.pixels() + 3),
            (std::vector<unsigned char>{0, 128, 255}));

  MImage empty;
  // An image without samples has nothing to convert, and kUnknown is no type to convert to; both
  // are refused.
  EXPECT_FALSE(empty.convertPixelFormat(MImage::kFloat));
  EXPECT_FALSE(image.convertPixelFormat(MImage::kUnknown));
}

TEST_F(MImageTest, WritesWhatItReads) {
  MImage image;
  ASSERT_TRUE(image.create(3, 2, 3, MImage::kByte));
  unsigned char* p = image.pixels();
  // Eighteen samples, 3 x 2 x 3, all different; the largest is 17 * 10 = 170 and fits a byte.
  for (int i = 0; i < 18; ++i) p[i] = static_cast<unsigned char>(i * 10);
  const std::string file = path("round.png");
  ASSERT_TRUE(image.writeToFile(file.c_str()));

  MImage back;
  ASSERT_TRUE(back.readFromFile(file.c_str()));
  EXPECT_EQ(back.depth(), 3u);
  // PNG loses nothing, so the bytes must match exactly. This also needs writing and reading to
  // agree on the row order.
  EXPECT_EQ(std::vector<unsigned char>(back.pixels(), back.pixels() + 18),
            std::vector<unsigned char>(p, p + 18));

  MImage empty;
  EXPECT_FALSE(empty.writeToFile(path("empty.png").c_str()));
}

TEST_F(MImageTest, RefusesSizesBeyondTheLimit) {
  MImage image;
  EXPECT_FALSE(image.create(0, 10));
  // One past the longest side, with the other side at 1, so the side limit is tested apart from
  // the total size.
  EXPECT_FALSE(image.create(MImage::kMaxSide + 1, 1));
  // 1,600,000,000 samples, far more than the 268,435,456 of the largest picture read below.
  EXPECT_FALSE(image.create(40000, 40000, 1));
  // Five channels are more than a picture may have.
  EXPECT_FALSE(image.create(4, 4, 5));
  // The refused calls leave the object usable: the same image can still be created with allowed
  // values.
  EXPECT_TRUE(image.create(16, 16, 1, MImage::kFloat));
  // Releasing takes the image back to its empty state, without type or samples.
  EXPECT_EQ(image.release(), MS::kSuccess);
  EXPECT_EQ(image.pixelType(), MImage::kUnknown);
  EXPECT_EQ(image.floatPixels(), nullptr);
}

TEST_F(MImageTest, LargestAllowedGreyPictureLoads) {
  // 16384 x 16384 grey, 256 MiB of samples: the largest picture the limits accept.
  const int side = 16384;
  const std::string file = path("huge.pgm");
  {
    std::ofstream out(file, std::ios::binary);
    // The header of a binary grey PGM: its mark, width, height and the largest sample value,
    // followed directly by the samples.
    out << "P5\n" << side << " " << side << "\n255\n";
    // One row is reused for the whole file, so the test itself needs 16 KiB and not a second copy
    // of the picture.
    std::vector<char> row(side, 0);
    row[0] = char(200);  // top-left
    out.write(row.data(), side);
    // Only the top row carries the marked pixel, so it is cleared before the others are written.
    row[0] = 0;
    for (int y = 1; y < side; ++y) out.write(row.data(), side);
  }

  MImage image;
  ASSERT_TRUE(image.readFromFile(file.c_str()));
  unsigned int w = 0, h = 0;
  image.getSize(w, h);
  EXPECT_EQ(w, unsigned(side));
  EXPECT_EQ(h, unsigned(side));
  // The file's top row is the last in memory, so its first pixel is at (side - 1) * side.
  EXPECT_EQ(image.pixels()[std::size_t(side - 1) * side], 200);
  // At 256 MiB the file is too large to leave until the next run clears the folder.
  fs::remove(file);
}

}  // namespace
