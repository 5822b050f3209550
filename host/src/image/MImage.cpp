// MImage on OpenImageIO: reading and writing picture files, sample type conversion.
// Files store rows top first; the picture keeps them bottom first, so reads and writes walk
// the rows backwards through a negative row stride.
#include <maya/MImage.h>

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <string>
#include <utility>

namespace OIIO = OIIO_NAMESPACE;

namespace {

MStatus imageFailure(const std::string& text)
{
    return MStatus(MS::kFailure, MString(text));
}

constexpr unsigned int kMaxChannels = 4;

// Refuses sizes the picture cannot hold before anything is allocated.
bool sizeAcceptable(long long width, long long height, std::string& why)
{
    if (width < 1 || height < 1) {
        why = "picture has no pixels";
        return false;
    }
    if (width > MImage::kMaxSide || height > MImage::kMaxSide
        || std::size_t(width) * std::size_t(height) > MImage::kMaxPixels) {
        why = "picture of " + std::to_string(width) + " x " + std::to_string(height)
              + " pixels is larger than the limit of " + std::to_string(MImage::kMaxSide)
              + " pixels a side and " + std::to_string(MImage::kMaxPixels) + " pixels in all";
        return false;
    }
    return true;
}

// Even well-compressed files stay within this ratio of decoded to stored bytes; a header
// announcing more than that is lying, and is refused before anything is decoded.
bool plausibleForFileSize(const OIIO::ImageSpec& spec, std::uintmax_t fileSize)
{
    constexpr std::uintmax_t kMaxRatio = 4096;
    constexpr std::uintmax_t kAlwaysPlausible = std::uintmax_t(1) << 20;
    const std::uintmax_t decoded = std::uintmax_t(spec.width) * std::uintmax_t(spec.height)
                                   * std::uintmax_t(spec.nchannels) * spec.format.size();
    return decoded <= std::max(kAlwaysPlausible, fileSize * kMaxRatio);
}

std::string pendingError(const OIIO::ImageInput* in)
{
    std::string text = in ? in->geterror() : OIIO::geterror();
    if (text.empty())
        text = "unknown error";
    return text;
}

unsigned char floatToByte(float value, double scale, double offset)
{
    double v = (double(value) * scale + offset) * 255.0;
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<unsigned char>(v + 0.5);
}

template <class T> constexpr OIIO::TypeDesc kSampleType = OIIO::TypeDesc::UINT8;
template <> constexpr OIIO::TypeDesc kSampleType<float> = OIIO::TypeDesc::FLOAT;

// Reads the whole picture in chunks of rows and stores it bottom row first. The storage grows
// with the rows actually decoded, so a small file whose header announces a huge picture fails
// at its first missing rows instead of making the whole picture's allocation first.
template <class T>
bool readBottomFirst(OIIO::ImageInput& in, const OIIO::ImageSpec& spec, unsigned channels,
                     std::vector<T>& out)
{
    const std::size_t rowValues = std::size_t(spec.width) * channels;
    const std::size_t total = rowValues * std::size_t(spec.height);
    constexpr std::size_t kTrustedValues = (std::size_t(64) << 20) / sizeof(T);
    if (total <= kTrustedValues)
        out.reserve(total);

    // Chunks of about 16 MiB, whole tiles high for tiled files.
    const int tileHeight = spec.tile_width > 0 ? std::max(spec.tile_height, 1) : 1;
    const std::size_t wanted = std::max<std::size_t>(1, (std::size_t(16) << 20) / (rowValues * sizeof(T)));
    const int chunk = int(std::max<std::size_t>(1, wanted / tileHeight) * tileHeight);
    for (int y = 0; y < spec.height; y += chunk) {
        const int rows = std::min(chunk, spec.height - y);
        const std::size_t need = out.size() + std::size_t(rows) * rowValues;
        if (need > out.capacity())
            out.reserve(std::min(total, std::max(need, 2 * out.capacity())));
        out.resize(need);
        T* dest = out.data() + std::size_t(y) * rowValues;
        const bool ok = spec.tile_width > 0
                            ? in.read_tiles(0, 0, spec.x, spec.x + spec.width, spec.y + y, spec.y + y + rows,
                                            spec.z, spec.z + 1, 0, int(channels), kSampleType<T>, dest)
                            : in.read_scanlines(0, 0, spec.y + y, spec.y + y + rows, spec.z, 0,
                                                int(channels), kSampleType<T>, dest);
        if (!ok)
            return false;
    }
    for (std::size_t top = 0, bottom = spec.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(out.begin() + top * rowValues, out.begin() + (top + 1) * rowValues,
                         out.begin() + bottom * rowValues);
    return true;
}

} // namespace

MImage::MImage() = default;
MImage::~MImage() = default;
MImage::MImage(const MImage&) = default;
MImage& MImage::operator=(const MImage&) = default;
MImage::MImage(MImage&&) noexcept = default;
MImage& MImage::operator=(MImage&&) noexcept = default;

MStatus MImage::create(unsigned int width, unsigned int height, unsigned int channels,
                       MPixelType type)
{
    std::string why;
    if (!sizeAcceptable(width, height, why))
        return imageFailure("MImage::create: " + why);
    if (channels < 1 || channels > kMaxChannels)
        return imageFailure("MImage::create: channel count must be 1 to 4");
    if (type != kByte && type != kFloat)
        return imageFailure("MImage::create: pixel type must be byte or float");
    release();
    const std::size_t count = std::size_t(width) * height * channels;
    if (type == kByte)
        fBytes.assign(count, 0);
    else
        fFloats.assign(count, 0.0f);
    fWidth = width;
    fHeight = height;
    fChannels = channels;
    fType = type;
    fRGBA = true;
    return MS::kSuccess;
}

MStatus MImage::readFromFile(MString pathname, MPixelType type)
{
    release();
    const std::string name = pathname.asChar();
    // Samples as stored: colours with straight (not premultiplied) alpha.
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto in = OIIO::ImageInput::open(name, &config);
    if (!in)
        return imageFailure("cannot read picture \"" + name + "\": " + pendingError(nullptr));

    const OIIO::ImageSpec& spec = in->spec();
    std::string why;
    if (spec.depth > 1)
        return imageFailure("cannot read picture \"" + name + "\": volume pictures are not supported");
    if (!sizeAcceptable(spec.width, spec.height, why) || spec.nchannels < 1)
        return imageFailure("cannot read picture \"" + name + "\": "
                            + (why.empty() ? std::string("picture has no channels") : why));

    std::error_code sizeError;
    const auto fileSize = std::filesystem::file_size(name, sizeError);
    if (!sizeError && !plausibleForFileSize(spec, fileSize))
        return imageFailure("cannot read picture \"" + name + "\": the file is too small for the "
                            + std::to_string(spec.width) + " x " + std::to_string(spec.height)
                            + " pixels its header announces");

    MPixelType wanted = type;
    if (wanted == kUnknown)
        wanted = spec.format == OIIO::TypeDesc::UINT8 ? kByte : kFloat;
    if (wanted != kByte && wanted != kFloat)
        return imageFailure("cannot read picture \"" + name + "\": unknown pixel type requested");

    const unsigned int width = unsigned(spec.width);
    const unsigned int height = unsigned(spec.height);
    const unsigned int channels = std::min<unsigned>(unsigned(spec.nchannels), kMaxChannels);

    std::vector<unsigned char> bytes;
    std::vector<float> floats;
    const bool ok = wanted == kByte ? readBottomFirst(*in, spec, channels, bytes)
                                    : readBottomFirst(*in, spec, channels, floats);
    if (!ok || in->has_error())
        return imageFailure("cannot read picture \"" + name + "\": " + pendingError(in.get()));
    in->close();

    fBytes = std::move(bytes);
    fFloats = std::move(floats);
    fWidth = width;
    fHeight = height;
    fChannels = channels;
    fType = wanted;
    fRGBA = true;
    return MS::kSuccess;
}

MStatus MImage::writeToFile(MString pathname, MString outputFormat) const
{
    const std::string name = pathname.asChar();
    if (fType == kUnknown || fWidth == 0 || fHeight == 0)
        return imageFailure("cannot write picture \"" + name + "\": the picture is empty");
    std::string format = outputFormat.asChar();
    auto out = OIIO::ImageOutput::create(format.empty() ? name : format);
    if (!out)
        return imageFailure("cannot write picture \"" + name + "\": " + pendingError(nullptr));

    const OIIO::TypeDesc type = fType == kByte ? OIIO::TypeDesc::UINT8 : OIIO::TypeDesc::FLOAT;
    OIIO::ImageSpec spec(int(fWidth), int(fHeight), int(fChannels), type);
    spec.attribute("oiio:UnassociatedAlpha", 1);
    if (!out->open(name, spec))
        return imageFailure("cannot write picture \"" + name + "\": " + out->geterror());

    // Files want RGBA order; a BGRA picture is written from a reordered copy.
    MImage rgba;
    const MImage* source = this;
    if (!fRGBA && fChannels >= 3) {
        rgba = *this;
        rgba.setRGBA(true);
        source = &rgba;
    }
    const std::size_t sampleSize = fType == kByte ? 1 : sizeof(float);
    const OIIO::stride_t rowStride = OIIO::stride_t(fWidth) * fChannels * sampleSize;
    const unsigned char* data = fType == kByte
                                    ? source->fBytes.data()
                                    : reinterpret_cast<const unsigned char*>(source->fFloats.data());
    const bool ok = out->write_image(type, data + rowStride * (fHeight - 1), OIIO::AutoStride,
                                     -rowStride, OIIO::AutoStride);
    if (!ok) {
        const std::string why = out->geterror();
        out->close();
        return imageFailure("cannot write picture \"" + name + "\": " + why);
    }
    if (!out->close())
        return imageFailure("cannot write picture \"" + name + "\": " + out->geterror());
    return MS::kSuccess;
}

MStatus MImage::getSize(unsigned int& width, unsigned int& height) const
{
    width = fWidth;
    height = fHeight;
    return MS::kSuccess;
}

MImage::MPixelType MImage::pixelType() const
{
    return fType;
}

unsigned int MImage::depth() const
{
    return fChannels;
}

MStatus MImage::convertPixelFormat(MPixelType type, double scale, double offset)
{
    if (type != kByte && type != kFloat)
        return imageFailure("MImage::convertPixelFormat: pixel type must be byte or float");
    if (fType == kUnknown)
        return imageFailure("MImage::convertPixelFormat: the picture is empty");
    if (type == fType && scale == 1.0 && offset == 0.0)
        return MS::kSuccess;

    if (type == kFloat) {
        std::vector<float> floats(fType == kByte ? fBytes.size() : fFloats.size());
        for (std::size_t i = 0; i < floats.size(); ++i) {
            const double v = fType == kByte ? fBytes[i] / 255.0 : double(fFloats[i]);
            floats[i] = float(v * scale + offset);
        }
        fFloats = std::move(floats);
        fBytes.clear();
        fBytes.shrink_to_fit();
    } else {
        std::vector<unsigned char> bytes(fType == kByte ? fBytes.size() : fFloats.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const float v = fType == kByte ? float(fBytes[i] / 255.0) : fFloats[i];
            bytes[i] = floatToByte(v, scale, offset);
        }
        fBytes = std::move(bytes);
        fFloats.clear();
        fFloats.shrink_to_fit();
    }
    fType = type;
    return MS::kSuccess;
}

bool MImage::isRGBA() const
{
    return fRGBA;
}

void MImage::setRGBA(bool rgbaOrder)
{
    if (rgbaOrder == fRGBA)
        return;
    swapRedBlue();
    fRGBA = rgbaOrder;
}

void MImage::swapRedBlue()
{
    if (fChannels < 3)
        return;
    for (std::size_t i = 0; i + 2 < fBytes.size(); i += fChannels)
        std::swap(fBytes[i], fBytes[i + 2]);
    for (std::size_t i = 0; i + 2 < fFloats.size(); i += fChannels)
        std::swap(fFloats[i], fFloats[i + 2]);
}

unsigned char* MImage::pixels() const
{
    return fType == kByte && !fBytes.empty() ? fBytes.data() : nullptr;
}

float* MImage::floatPixels() const
{
    return fType == kFloat && !fFloats.empty() ? fFloats.data() : nullptr;
}

void MImage::setPixels(unsigned char* pixels, unsigned int width, unsigned int height)
{
    const unsigned int channels = fChannels ? fChannels : 4;
    std::string why;
    if (!pixels || !sizeAcceptable(width, height, why))
        return;
    const bool rgba = fRGBA;
    release();
    fBytes.assign(pixels, pixels + std::size_t(width) * height * channels);
    fRGBA = rgba;
    fWidth = width;
    fHeight = height;
    fChannels = channels;
    fType = kByte;
}

void MImage::setFloatPixels(float* pixels, unsigned int width, unsigned int height,
                            unsigned int channels)
{
    std::string why;
    if (!pixels || !sizeAcceptable(width, height, why) || channels < 1 || channels > kMaxChannels)
        return;
    const bool rgba = fRGBA;
    release();
    fFloats.assign(pixels, pixels + std::size_t(width) * height * channels);
    fRGBA = rgba;
    fWidth = width;
    fHeight = height;
    fChannels = channels;
    fType = kFloat;
}

MStatus MImage::release()
{
    fBytes.clear();
    fBytes.shrink_to_fit();
    fFloats.clear();
    fFloats.shrink_to_fit();
    fWidth = fHeight = fChannels = 0;
    fType = kUnknown;
    fRGBA = true;
    return MS::kSuccess;
}
