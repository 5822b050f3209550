// Picture conversion with the rows streamed from the reader into the encoded output.
#include "STImageConverter.h"

#include "STTiff.h"

#include <utility>

STImageConverter::STImageConverter(STImage& input, STImage& output) : in_(input), out_(output) {}

MStatus STImageConverter::read()
{
    return in_.readFile(nullptr, *this);
}

bool STImageConverter::hasRows() const
{
    return target_ == Target::KeepRows ? !in_.heights.empty() : rows_ > 0;
}

// The output takes the input's description, keeping its own file name and text flag.
void STImageConverter::takeDescription(const STImage& picture)
{
    out_.width = picture.width;
    out_.height = picture.height;
    out_.bitDepth = picture.bitDepth;
    out_.bytesPerSample = picture.bytesPerSample;
    out_.channels = picture.channels;
    out_.sampleFormat = picture.sampleFormat;
    out_.planarConfig = picture.planarConfig;
    out_.isTiff = picture.isTiff;
    out_.tiffDirect = picture.tiffDirect;
    out_.isPnm = picture.isPnm;
}

// Streams only into the outputs whose rows have a fixed size and that saveFile would write:
// binary PNM a PNM file can hold, and 16-bit TIFF. Everything else keeps the rows, and saveFile
// writes them or reports why it cannot.
void STImageConverter::chooseTarget()
{
    target_ = Target::KeepRows;
    if (out_.fileName.isEmpty())
        return;
    STImage probe(out_.fileName.asChar());
    probe.bitDepth = out_.bitDepth;
    probe.setSelectionFlags(true);
    const std::size_t pixels = std::size_t(out_.width) * out_.height;
    if (probe.isPnm && !out_.asciiPnm && STPnmEncoder::canEncode(out_.channels, out_.bitDepth)) {
        pnm_.emplace(out_.width, out_.height, out_.channels, out_.bitDepth, false);
        if (samples_.allocate(pnm_->binaryRowBytes() * out_.height))
            target_ = Target::Pnm;
    } else if (probe.isTiff && probe.tiffDirect) {
        if (samples_.allocate(pixels * sizeof(uint16_t)))
            target_ = Target::Tiff;
    }
}

void STImageConverter::begin(STImage& picture, bool topFirst)
{
    topFirst_ = topFirst;
    rows_ = 0;
    rowsComplete_ = true;
    takeDescription(picture);
    chooseTarget();
    if (target_ == Target::KeepRows)
        keep_.begin(picture, topFirst);
}

void STImageConverter::row(MColorArray& colours, MDoubleArray& heights)
{
    if (target_ == Target::KeepRows) {
        keep_.row(colours, heights);
        return;
    }
    const uint32_t width = out_.width, height = out_.height;
    if (rows_ >= height || (wantsColours() && colours.length() != width) || heights.length() != width) {
        rowsComplete_ = false;
        return;
    }
    // The kept picture would be reversed to bottom row first, and saveFile writes row 0 first.
    const std::size_t slot = topFirst_ ? height - 1 - rows_ : rows_;
    if (target_ == Target::Pnm)
        pnm_->encodeBinaryRow(colours.data(), heights.data(), samples_.data() + slot * pnm_->binaryRowBytes());
    else
        STTiffWriter::encodeRow(heights.data(), width, tiffStrip() + slot * width);
    ++rows_;
}

// Grey PNM and TIFF files take the heights only.
bool STImageConverter::wantsColours() const
{
    return target_ == Target::KeepRows || (target_ == Target::Pnm && out_.channels == 3);
}

void STImageConverter::end()
{
    if (target_ == Target::KeepRows)
        keep_.end();
}

MStatus STImageConverter::save()
{
    takeDescription(in_);
    out_.messages = in_.messages;
    if (target_ == Target::KeepRows) {
        out_.pixels = std::move(in_.pixels);
        out_.heights = std::move(in_.heights);
        return out_.saveFile();
    }
    out_.setSelectionFlags(true);
    if (!rowsComplete_ || rows_ != out_.height) {
        out_.messages.append("Save file error: the picture's rows do not match its width and height.");
        return MS::kFailure;
    }
    if (target_ == Target::Pnm)
        return writePnm();
    return STTiffWriter::writeStrip(out_, tiffStrip());
}

uint16_t* STImageConverter::tiffStrip() const
{
    // The block is page aligned, so it holds 16-bit samples.
    return reinterpret_cast<uint16_t*>(samples_.data());
}

MStatus STImageConverter::writePnm()
{
    STPnmFile file(out_.fileName.asChar());
    if (!file.isOpen()) {
        out_.messages.append("PBM Error: Problem saving file: " + out_.fileName);
        return MS::kFailure;
    }
    file.append(pnm_->header());
    file.append(reinterpret_cast<const char*>(samples_.data()), samples_.size());
    if (!file.finish()) {
        out_.messages.append("PBM Error: Problem saving file: " + out_.fileName);
        return MS::kFailure;
    }
    return MS::kSuccess;
}
