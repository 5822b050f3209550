// Fuzzes the PGM/PPM reader and header reader with arbitrary file contents, then writes what was
// read back out, so every picture the reader accepts also goes through the writer.
#include "STImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string scratch(const char* suffix)
{
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/kelpra-pnm-fuzz-" + std::to_string(getpid()) + suffix;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string input = scratch(".pgm");
    static const std::string output = scratch("-out.pgm");
    if (std::FILE* f = std::fopen(input.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }

    STImage info;
    info.readFileInfo(input.c_str());

    STImage image;
    if (image.readFile(input.c_str()) && uint64_t(image.width) * image.height <= (1u << 20))
        image.saveFile(output.c_str());
    return 0;
}
