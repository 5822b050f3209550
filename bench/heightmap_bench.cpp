// Picture readers and writers on a 4096 x 4096 16-bit grey picture, each against a floor measured
// in the same run: readers against building the rows of colours and heights alone
// (BM_BuildRowsOnly, the cost of the picture's data model), writers against writing the file's
// bytes in one go (BM_WriteBytesOnly). The counter "vs_floor" is the case's time over its floor's.
// Conversions (the height-map command's convert mode) run through the streaming converter against
// reading the whole picture and saving it (BM_ConvertWhole), the counter "vs_whole".
#include "image/STImage.h"
#include "image/STImageConverter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSide = 4096;

std::string scratch(const char* name) {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() /
             ("kelpra-heightmap-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return (dir / name).string();
}

// The binary and text PGM of one random picture, written once.
const std::string& binaryPgm() {
  static const std::string file = [] {
    const std::string f = scratch("in.pgm");
    std::ofstream out(f, std::ios::binary);
    out << "P5\n" << kSide << " " << kSide << "\n65535\n";
    std::mt19937 random(7);
    std::vector<char> row(kSide * 2);
    for (uint32_t y = 0; y < kSide; ++y) {
      for (char& c : row) c = char(random());
      out.write(row.data(), std::streamsize(row.size()));
    }
    return f;
  }();
  return file;
}

const std::string& textPgm() {
  static const std::string file = [] {
    STImage image;
    image.readFile(binaryPgm().c_str());
    image.asciiPnm = true;
    const std::string f = scratch("in-text.pgm");
    image.saveFile(f.c_str());
    return f;
  }();
  return file;
}

const std::string& tiff() {
  static const std::string file = [] {
    STImage image;
    image.readFile(binaryPgm().c_str());
    const std::string f = scratch("in.tif");
    image.saveFile(f.c_str());
    return f;
  }();
  return file;
}

double gRowsSeconds = 0;
double gWriteSeconds = 0;

void reportAgainst(benchmark::State& state, double seconds, double floor) {
  state.counters["vs_floor"] = floor > 0 ? seconds / floor : 0;
}

// What every reader must at least do: fill kSide rows of colours and of heights, each row in one
// allocation.
void BM_BuildRowsOnly(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    STImage image;
    for (uint32_t y = 0; y < kSide; ++y) {
      MColorArray colours;
      MDoubleArray heights;
      colours.assignGenerated(kSide, [](unsigned x) {
        const float v = float(x) / kSide;
        return MColor(v, v, v, 1.0f);
      });
      heights.assignGenerated(kSide, [](unsigned x) { return double(float(x) / kSide); });
      image.pixels.push_back(std::move(colours));
      image.heights.push_back(std::move(heights));
    }
    benchmark::DoNotOptimize(image.heights.back()[0]);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  gRowsSeconds = total / double(state.iterations());
}

// What every 16-bit writer must at least do: write the samples' bytes.
void BM_WriteBytesOnly(benchmark::State& state) {
  const std::vector<char> bytes(std::size_t(kSide) * kSide * 2, 'x');
  const std::string out = scratch("raw.bin");
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
      state.SkipWithError("write failed");
    if (f) std::fclose(f);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  gWriteSeconds = total / double(state.iterations());
}

template <class Setup>
void readCase(benchmark::State& state, Setup file) {
  const std::string& name = file();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    STImage image;
    if (!image.readFile(name.c_str())) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(image.heights.front()[0]);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  reportAgainst(state, total / double(state.iterations()), gRowsSeconds);
}

void BM_ReadBinaryPgm(benchmark::State& state) { readCase(state, binaryPgm); }
void BM_ReadTextPgm(benchmark::State& state) { readCase(state, textPgm); }
void BM_ReadTiff(benchmark::State& state) { readCase(state, tiff); }

void saveCase(benchmark::State& state, const char* name, bool ascii) {
  STImage image;
  image.readFile(binaryPgm().c_str());
  image.asciiPnm = ascii;
  const std::string out = scratch(name);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!image.saveFile(out.c_str())) state.SkipWithError("save failed");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  reportAgainst(state, total / double(state.iterations()), gWriteSeconds);
}

void BM_SaveBinaryPgm(benchmark::State& state) { saveCase(state, "out.pgm", false); }
void BM_SaveTiff(benchmark::State& state) { saveCase(state, "out.tif", false); }

// One conversion of each kind, by file: input and output name.
struct Conversion {
  const std::string& (*input)();
  const char* output;
};
const Conversion kConversions[] = {
    {binaryPgm, "convert.tif"}, {tiff, "convert.pgm"}, {textPgm, "convert-raw.pgm"}};
double gWholeSeconds[3] = {};

void copyDescription(const STImage& from, STImage& to) {
  to.width = from.width;
  to.height = from.height;
  to.bitDepth = from.bitDepth;
  to.bytesPerSample = from.bytesPerSample;
  to.channels = from.channels;
  to.sampleFormat = from.sampleFormat;
  to.planarConfig = from.planarConfig;
}

// Mean seconds of convert(input, output, state) over the benchmark's iterations, for conversion
// state.range(0).
template <class Convert>
double timeConversion(benchmark::State& state, Convert convert) {
  const Conversion& c = kConversions[state.range(0)];
  const std::string& in = c.input();
  const std::string out = scratch(c.output);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    STImage input(in.c_str());
    STImage output(out.c_str());
    convert(input, output, state);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return total / double(state.iterations());
}

// The conversion as the whole picture goes: read, move the rows to the output, save.
void BM_ConvertWhole(benchmark::State& state) {
  gWholeSeconds[state.range(0)] =
      timeConversion(state, [](STImage& input, STImage& output, benchmark::State& s) {
        if (!input.readFile()) s.SkipWithError("read failed");
        output.pixels = std::move(input.pixels);
        output.heights = std::move(input.heights);
        copyDescription(input, output);
        if (!output.saveFile()) s.SkipWithError("save failed");
      });
}

void BM_ConvertStreamed(benchmark::State& state) {
  const double seconds =
      timeConversion(state, [](STImage& input, STImage& output, benchmark::State& s) {
        STImageConverter converter(input, output);
        if (!converter.read() || !converter.save()) s.SkipWithError("conversion failed");
      });
  const double whole = gWholeSeconds[state.range(0)];
  state.counters["vs_whole"] = whole > 0 ? seconds / whole : 0;
}

}  // namespace

BENCHMARK(BM_BuildRowsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteBytesOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBinaryPgm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTextPgm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTiff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveBinaryPgm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveTiff)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(binaryPgm()).parent_path(), ignored);
  return 0;
}
// 0: binary PGM to TIFF, 1: TIFF to binary PGM, 2: text PGM to binary PGM.
BENCHMARK(BM_ConvertWhole)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertStreamed)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
