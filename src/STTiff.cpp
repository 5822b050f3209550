// Reading TIFF strips into STImage rows, and TIFF files whose library messages are collected.
#include "STTiff.h"

#include "STImage.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace {

// Opens TIFF files with per-file message handlers and decodes their strips into rows of colours
// and heights. STTiffFile owns the handle and routes libtiff's errors into the STImage's messages.
// loadHMap checks the layout, resets the picture, then reads strip after strip into one buffer,
// and appendRow turns each row into a colour array and a height array. The caller picks the sample
// type and sets the image's planarConfig and sampleFormat beforehand, since loadHMap reads both
// from the image.
int collectError(TIFF*, void* userData, const char* module, const char* fmt, va_list ap)
{
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    auto* image = static_cast<STImage*>(userData);
    MString message("TIFF error: ");
    if (module && *module) {
        message += module;
        message += ": ";
    }
    message += text;
    image->messages.append(message);
    return 1;  // handled: nothing is printed
}

// Returning 1 marks the warning as handled, which keeps libtiff from passing it to its global
// handler.
int dropWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

MStatus refuse(STImage& image, const std::string& text)
{
    image.messages.append(MString("Problem reading Tiff file: " + text));
    return MS::kFailure;
}

// Heights of colour samples: the grey weights in single precision, the sum in double.
constexpr double kRed = 0.3f;
constexpr double kGreen = 0.59f;
constexpr double kBlue = 0.11f;

// Appends one colour row and one height row together, so pixels and heights stay the same length.
// Samples are interleaved, so pixel i starts at i * channels.
template <class T>
void appendRow(const T* samples, uint32_t width, uint32_t channels, float scale, STImage& image)
{
    MColorArray colours;
    MDoubleArray heights;
    const double s = scale;
    if (channels < 3) {
        // Grey goes into all three colour channels. With two channels the second sample is
        // skipped: a width of 3 reads samples 0, 2 and 4, and alpha stays 1.
        colours.assignGenerated(width, [=](unsigned i) {
            const float v = float(samples[std::size_t(i) * channels]) * scale;
            return MColor(v, v, v, 1.0f);
        });
        // Computed from the raw sample in double, not from the float colour, to keep precision for
        // 32-bit samples.
        heights.assignGenerated(width, [=](unsigned i) { return double(samples[std::size_t(i) * channels]) * s; });
    } else {
        colours.assignGenerated(width, [=](unsigned i) {
            const T* p = samples + std::size_t(i) * channels;
            float alpha = 1.0f;
            // A fourth sample of zero or less gives an opaque pixel, not a transparent one.
            if (channels == 4)
                alpha = p[3] > 0 ? float(p[3]) * scale : 1.0f;
            return MColor(float(p[0]) * scale, float(p[1]) * scale, float(p[2]) * scale, alpha);
        });
        heights.assignGenerated(width, [=](unsigned i) {
            const T* p = samples + std::size_t(i) * channels;
            // For 16-bit samples 20000, 10000 and 40000 the sum is about 6000 + 5900 + 4400 =
            // 16300, and 16300 / 65536 gives a height near 0.249.
            return (kRed * double(p[0]) + kGreen * double(p[1]) + kBlue * double(p[2])) * s;
        });
    }
    image.pixels.push_back(std::move(colours));
    image.heights.push_back(std::move(heights));
}

} // namespace

STTiffFile::STTiffFile(const MString& name, const char* mode, STImage& image)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return;
    // The handler keeps the image's address, so the image must outlive the open file.
    TIFFOpenOptionsSetErrorHandlerExtR(options, collectError, &image);
    TIFFOpenOptionsSetWarningHandlerExtR(options, dropWarning, nullptr);
    tif_ = TIFFOpenExt(name.asChar(), mode, options);
    // The options are needed only during the open call and are freed whether or not it succeeded;
    // a failed open leaves tif_ null.
    TIFFOpenOptionsFree(options);
}

STTiffFile::~STTiffFile()
{
    close();
}

void STTiffFile::close()
{
    if (tif_)
        TIFFClose(tif_);
    // Clearing the handle makes a second close harmless, including the one from the destructor.
    tif_ = nullptr;
}

template <class T>
MStatus STTiff<T>::loadHMap(TIFF* tif, STImage& image)
{
    if (!tif)
        return MS::kFailure;

    uint32_t width = 0, height = 0, rowsPerStrip = 0;
    uint16_t channels = 1, bits = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &channels);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);

    // Everything the strips are read with is checked before the picture is touched.
    if (width == 0 || height == 0)
        return refuse(image, "the picture has no pixels.");
    // The sides are tested first, and the product is formed in 64 bits so that it cannot wrap
    // around.
    if (width > STImage::kMaxSide || height > STImage::kMaxSide
        || uint64_t(width) * height > STImage::kMaxPixels)
        return refuse(image, "a picture of " + std::to_string(width) + " x " + std::to_string(height)
                                 + " pixels is larger than the limit (" + std::to_string(STImage::kMaxSide)
                                 + " pixels a side, " + std::to_string(STImage::kMaxPixels)
                                 + " pixels in all).");
    if (bits != 8 * sizeof(T))
        return refuse(image, std::to_string(bits) + " bits per sample do not match the loader.");
    if (channels < 1 || channels > 4)
        return refuse(image, std::to_string(channels) + " samples per pixel are not supported (1 to 4).");
    if (channels > 1 && image.planarConfig == PLANARCONFIG_SEPARATE)
        return refuse(image, "separate colour planes are not supported.");
    // A file without this tag gets libtiff's default, a huge value meaning one strip for the whole
    // picture, so it is cut down to the height.
    if (rowsPerStrip == 0 || rowsPerStrip > height)
        rowsPerStrip = height;
    const uint64_t rowSamples = uint64_t(width) * channels;
    const tmsize_t stripSize = TIFFStripSize(tif);
    // Ensures that a full strip has room for the rows taken from it: 100 pixels of 3 channels in
    // 16 bits with 8 rows per strip need 4800 bytes.
    if (stripSize <= 0 || uint64_t(stripSize) < rowSamples * rowsPerStrip * sizeof(T))
        return refuse(image, "the strip layout does not match the picture size.");

    image.heights.clear();
    image.pixels.clear();
    image.width = width;
    image.height = height;
    image.channels = channels;
    image.bitDepth = bits;
    image.bytesPerSample = bits / 8;
    // Float samples are used as they are. Integers are divided by 2 to the power of bits, so a
    // 16-bit 65535 becomes just under 1.
    const float scale = image.sampleFormat == SAMPLEFORMAT_IEEEFP ? 1.0f : float(1.0 / std::ldexp(1.0, bits));

    // The decode buffer is ours. libtiff keeps its own buffer for the raw (compressed) strip data:
    // handing it this one would decode strips onto their own compressed bytes, and some codecs
    // (old-style JPEG) do not allow a raw buffer to be set at all.
    const std::size_t count = (std::size_t(stripSize) + sizeof(T) - 1) / sizeof(T);
    // The count is rounded up to whole samples so the buffer covers stripSize bytes, and nothrow
    // turns a failed allocation into the message below.
    std::unique_ptr<T[]> buffer(new (std::nothrow) T[count]);
    if (!buffer)
        return refuse(image, "not enough memory for a strip.");

    const uint32_t strips = TIFFNumberOfStrips(tif);
    uint32_t rowsDone = 0;
    for (uint32_t strip = 0; strip < strips && rowsDone < height; ++strip) {
        const tmsize_t got = TIFFReadEncodedStrip(tif, strip, buffer.get(), tmsize_t(-1));
        // Must come before the size test, where -1 cast to unsigned would pass as a huge count.
        // libtiff has reported the cause through collectError.
        if (got == -1)
            return MS::kFailure;
        // The last strip may be shorter: 40 rows in strips of 16 are taken as 16, 16 and 8.
        const uint32_t rows = std::min(rowsPerStrip, height - rowsDone);
        if (uint64_t(got) < rowSamples * rows * sizeof(T))
            return refuse(image, "strip " + std::to_string(strip) + " holds less data than its rows need.");
        for (uint32_t j = 0; j < rows; ++j)
            appendRow(buffer.get() + rowSamples * j, width, channels, scale, image);
        rowsDone += rows;
    }
    if (rowsDone < height)
        return refuse(image, "the file holds fewer rows than its header announces.");
    return MS::kSuccess;
}

// The template is defined in this source file, so other sources can link only against the types
// instantiated here.
template class STTiff<unsigned short>;
template class STTiff<unsigned int>;
template class STTiff<int>;
template class STTiff<float>;
