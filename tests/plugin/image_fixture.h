// Small fixtures for the picture tests: a temporary folder per test, files of given bytes, TIFF
// files written through libtiff, and pictures built from rows of heights.
#pragma once

#include "app/Application.h"
#include "image/STImage.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace imagetest {

namespace fs = std::filesystem;

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("KELPRA_TEST_TMP");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised tests have slashes in their names, which would otherwise become nested
    // folders.
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = fs::path(base ? base : fs::temp_directory_path().string()) / "pictures" / name;
    // Files left by an earlier run would upset tests that check whether an output exists, so the
    // folder starts out empty.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string file = path(name);
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its name is returned. Binary mode keeps line ends and zero bytes as given.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

  static std::string contents(const std::string& file) {
    // A file that cannot be opened yields an empty string, the same as an empty file.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The names in the test's folder that start with prefix (temporary files left beside a target).
  std::vector<std::string> entriesStartingWith(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// While it lives, files this process writes may grow to `bytes` only: a write beyond fails with
// EFBIG (the signal the limit raises is ignored), as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

// A process id that no process has: the id of a child that has ended.
inline pid_t deadProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// A picture test with an application of its own, its preferences kept in the test's folder.
class PictureAppTest : public PictureTest {
 protected:
  void SetUp() override {
    // This sets dir_, which the preferences folder below is built from.
    PictureTest::SetUp();
    host::Application::Options options;
    options.persistPrefs = false;
    options.prefsFolder = dir_ / "prefs";
    app_ = std::make_unique<host::Application>(options);
  }
  void TearDown() override { app_.reset(); }

  std::unique_ptr<host::Application> app_;
};

// Samples of a TIFF file, top row first, interleaved.
struct TiffSpec {
  uint32_t width = 1;
  uint32_t height = 1;
  uint16_t channels = 1;
  // Must be a multiple of 8 and match the size of the sample type, since row sizes are computed in
  // whole bytes.
  uint16_t bits = 16;
  uint16_t format = SAMPLEFORMAT_UINT;
  uint32_t rowsPerStrip = 0;  // 0: one strip
  // A tiled file gets one 16 x 16 tile of zeros, and the samples passed in are ignored.
  bool tiled = false;
};

// The samples must hold width x height x channels values. If the file cannot be opened, the
// assertion returns from this helper only and the calling test carries on.
template <class T>
inline void writeTiff(const std::string& file, const TiffSpec& spec,
                      const std::vector<T>& samples) {
  TIFF* tif = TIFFOpen(file.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, spec.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, spec.height);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spec.channels);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, spec.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, spec.format);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
               spec.channels >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  // The channel beyond grey or RGB has to be declared as an extra sample, here unassociated alpha.
  if (spec.channels == 4 || spec.channels == 2) {
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  // For example, 5 pixels of one 16-bit channel take 10 bytes.
  const tmsize_t rowBytes = tmsize_t(spec.width) * spec.channels * (spec.bits / 8);
  if (spec.tiled) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
    std::vector<unsigned char> tile(TIFFTileSize(tif), 0);
    TIFFWriteEncodedTile(tif, 0, tile.data(), tmsize_t(tile.size()));
  } else {
    const uint32_t rps = spec.rowsPerStrip ? spec.rowsPerStrip : spec.height;
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rps);
    const auto* bytes = reinterpret_cast<const unsigned char*>(samples.data());
    // The last strip may be shorter: 3 rows at 2 per strip give strips of 2 and 1 rows.
    for (uint32_t row = 0, strip = 0; row < spec.height; row += rps, ++strip) {
      const uint32_t rows = std::min(rps, spec.height - row);
      TIFFWriteEncodedStrip(tif, strip, const_cast<unsigned char*>(bytes + row * rowBytes),
                            rows * rowBytes);
    }
  }
  TIFFWriteDirectory(tif);
  TIFFClose(tif);
}

// A picture of the given rows (row 0 first), with colours (h, h, h, 1).
inline STImage pictureOf(const std::vector<std::vector<double>>& rows, uint32_t bitDepth = 16,
                         uint32_t channels = 1) {
  STImage image;
  for (const auto& row : rows) {
    MDoubleArray h;
    MColorArray c;
    for (double v : row) {
      h.append(v);
      c.append(MColor(float(v), float(v), float(v), 1.0f));
    }
    image.heights.push_back(h);
    image.pixels.push_back(c);
  }
  image.height = uint32_t(rows.size());
  // The width comes from the first row alone, so the rows should be equally long unless a mismatch
  // is wanted.
  image.width = rows.empty() ? 0 : uint32_t(rows[0].size());
  image.bitDepth = bitDepth;
  image.channels = channels;
  return image;
}

inline std::vector<std::vector<double>> heightsOf(const STImage& image) {
  std::vector<std::vector<double>> rows;
  for (const auto& row : image.heights) rows.emplace_back(row.begin(), row.end());
  return rows;
}

inline std::vector<std::string> messagesOf(const STImage& image) {
  std::vector<std::string> texts;
  for (const auto& m : image.messages) texts.push_back(m.asStdString());
  return texts;
}

}  // namespace imagetest
