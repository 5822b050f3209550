// Picture conversion with the rows streamed from the reader into the encoded output.
#include "image/STImageConverter.h"

#include <sys/stat.h>

#include <utility>

namespace {

// Whether two names lead to the same existing file: writing the output as the input is read
// would then destroy the input.
bool sameFile(const MString& a, const MString& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.asChar(), &sa) == 0 && ::stat(b.asChar(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

STImageConverter::STImageConverter(STImage& input, STImage& output) : in_(input), out_(output) {}

MStatus STImageConverter::read() { return in_.readFile(nullptr, *this); }

bool STImageConverter::hasRows() const {
  return target_ == Target::KeepRows ? !in_.heights.empty() : rows_ > 0;
}

// The output takes the input's description, keeping its own file name and text flag.
void STImageConverter::takeDescription(const STImage& picture) {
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
void STImageConverter::chooseTarget() {
  target_ = Target::KeepRows;
  if (out_.fileName.isEmpty()) return;
  STImage probe(out_.fileName.asChar());
  probe.bitDepth = out_.bitDepth;
  probe.setSelectionFlags(true);
  if (probe.isPnm && !out_.asciiPnm && STPnmEncoder::canEncode(out_.channels, out_.bitDepth)) {
    pnm_.emplace(out_.width, out_.height, out_.channels, out_.bitDepth, false);
    target_ = Target::Pnm;
  } else if (probe.isTiff && probe.tiffDirect) {
    target_ = Target::Tiff;
  }
}

void STImageConverter::begin(STImage& picture, bool topFirst) {
  picture_ = &picture;
  topFirst_ = topFirst;
  rows_ = 0;
  rowsComplete_ = true;
  takeDescription(picture);
  chooseTarget();
  if (target_ == Target::KeepRows) keep_.begin(picture, topFirst);
}

// Called at the first row, so a read that delivers no rows writes nothing. Rows that come bottom
// row first go to the file; the others, or when the file cannot be opened here, to the block.
void STImageConverter::startOutput() {
  toFile_ = !topFirst_ && openFile();
  if (toFile_) return;
  const std::size_t bytes = target_ == Target::Pnm
                                ? pnm_->binaryRowBytes() * out_.height
                                : std::size_t(out_.width) * out_.height * sizeof(uint16_t);
  if (!samples_.allocate(bytes)) keepRowsInstead();
}

bool STImageConverter::openFile() {
  if (sameFile(in_.fileName, out_.fileName)) return false;
  if (target_ == Target::Pnm) {
    pnmFile_.emplace(out_.fileName.asChar());
    if (!pnmFile_->isOpen()) {
      pnmFile_.reset();
      return false;
    }
    pnmFile_->append(pnm_->header());
    pnmRow_.resize(pnm_->binaryRowBytes());
    return true;
  }
  tiffFile_.emplace(out_, writeLog_);
  if (!tiffFile_->isOpen()) {
    // saveFile's own attempt reports why.
    tiffFile_.reset();
    writeLog_.messages.clear();
    return false;
  }
  return true;
}

void STImageConverter::keepRowsInstead() {
  target_ = Target::KeepRows;
  keep_.begin(*picture_, topFirst_);
}

void STImageConverter::row(MColorArray& colours, MDoubleArray& heights) {
  if (target_ != Target::KeepRows && rows_ == 0) startOutput();
  if (target_ == Target::KeepRows) {
    keep_.row(colours, heights);
    return;
  }
  const uint32_t width = out_.width, height = out_.height;
  if (rows_ >= height || (wantsColours() && colours.length() != width) ||
      heights.length() != width) {
    rowsComplete_ = false;
    return;
  }
  if (toFile_) {
    if (target_ == Target::Pnm) {
      pnm_->encodeBinaryRow(colours.data(), heights.data(), pnmRow_.data());
      pnmFile_->append(reinterpret_cast<const char*>(pnmRow_.data()), pnmRow_.size());
    } else {
      tiffFile_->writeRow(heights.data());
    }
  } else {
    // The kept picture would be reversed to bottom row first, and saveFile writes row 0 first.
    const std::size_t slot = topFirst_ ? height - 1 - rows_ : rows_;
    if (target_ == Target::Pnm)
      pnm_->encodeBinaryRow(colours.data(), heights.data(),
                            samples_.data() + slot * pnm_->binaryRowBytes());
    else
      STTiffWriter::encodeRow(heights.data(), width, tiffStrip() + slot * width);
  }
  ++rows_;
}

// Grey PNM and TIFF files take the heights only.
bool STImageConverter::wantsColours() const {
  return target_ == Target::KeepRows || (target_ == Target::Pnm && out_.channels == 3);
}

void STImageConverter::end() {
  if (target_ == Target::KeepRows) keep_.end();
}

MStatus STImageConverter::save() {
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
  return toFile_ ? finishFile() : writeBlock();
}

MStatus STImageConverter::finishFile() {
  if (target_ == Target::Pnm) {
    if (!pnmFile_->finish()) {
      out_.messages.append("PBM Error: Problem saving file: " + out_.fileName);
      return MS::kFailure;
    }
    return MS::kSuccess;
  }
  const MStatus status = tiffFile_->finish();
  for (const MString& message : writeLog_.messages) out_.messages.append(message);
  return status;
}

MStatus STImageConverter::writeBlock() {
  if (target_ == Target::Tiff) return STTiffWriter::writeStrip(out_, tiffStrip());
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

uint16_t* STImageConverter::tiffStrip() const {
  // The block is page aligned, so it holds 16-bit samples.
  return reinterpret_cast<uint16_t*>(samples_.data());
}
