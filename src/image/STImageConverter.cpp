// Picture conversion with the rows streamed from the reader into the picture writer.
#include "image/STImageConverter.h"

#include "util/VTSafeFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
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

bool STImageConverter::hasRows() const { return streaming_ ? rows_ > 0 : !in_.heights.empty(); }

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
bool STImageConverter::chooseStreaming() {
  if (out_.fileName.isEmpty()) return false;
  target_.fileName = out_.fileName;
  target_.width = out_.width;
  target_.height = out_.height;
  target_.bitDepth = out_.bitDepth;
  target_.channels = out_.channels;
  target_.asciiPnm = out_.asciiPnm;
  target_.messages.clear();
  if (!STPictureWriter::canWrite(target_) || (target_.isPnm && target_.asciiPnm)) return false;
  writer_.emplace(target_, writeLog_);
  return true;
}

void STImageConverter::begin(STImage& picture, bool topFirst) {
  picture_ = &picture;
  topFirst_ = topFirst;
  rows_ = 0;
  rowsComplete_ = true;
  takeDescription(picture);
  streaming_ = chooseStreaming();
  if (!streaming_) keep_.begin(picture, topFirst);
}

// Called at the first row, so a read that delivers no rows writes nothing. Rows that come bottom
// row first go to the file; the others, or when the file cannot be opened here, to the block.
void STImageConverter::startOutput() {
  toFile_ = !topFirst_ && !sameFile(in_.fileName, out_.fileName) && writer_->open();
  if (toFile_) return;
  writeLog_.messages.clear();  // the save's own attempt reports why the file did not open
  if (!samples_.allocate(writer_->encodedRowBytes() * out_.height)) keepRowsInstead();
}

void STImageConverter::keepRowsInstead() {
  streaming_ = false;
  keep_.begin(*picture_, topFirst_);
}

void STImageConverter::row(MColorArray& colours, MDoubleArray& heights) {
  if (streaming_ && rows_ == 0) startOutput();
  if (!streaming_) {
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
    writePendingRows();
    writer_->writeRow(colours.data(), heights.data());
  } else {
    // The kept picture would be reversed to bottom row first, and saveFile writes row 0 first.
    const std::size_t slot = topFirst_ ? height - 1 - rows_ : rows_;
    writer_->encodeRow(colours.data(), heights.data(),
                       samples_.data() + slot * writer_->encodedRowBytes());
  }
  ++rows_;
}

bool STImageConverter::takesSamples(double divisor) {
  if (!streaming_ || writer_->wantsColours() || !writer_->hasFixedRows() || out_.channels != 1)
    return false;
  divisor_ = divisor;
  sampleTable_ = writer_->encodeSampleTable(divisor);
  identityTable_ = false;
  if (writer_->sampleBytes() == sizeof(uint16_t)) {
    identityTable_ = true;
    for (uint32_t v = 0; v < 65536 && identityTable_; ++v) {
      uint16_t encoded;
      std::memcpy(&encoded, sampleTable_.data() + 2 * std::size_t(v), 2);
      identityTable_ = encoded == v;
    }
  }
  // Rows going to the file are encoded into a block of about a write-back unit, written at once.
  const std::size_t rowBytes = writer_->encodedRowBytes();
  pendingRows_ = 0;
  blockRows_ = std::max<std::size_t>(1, VTSafeFile::kWriteBackBytes / rowBytes);
  encoded_.assign(blockRows_ * rowBytes, 0);
  return true;
}

// Where the next row's encoded bytes go: the row buffer written to the file at once, or its
// place in the block. ready is false (and the row is dropped) past the last row.
unsigned char* STImageConverter::nextRowDestination(bool& ready) {
  ready = rows_ < out_.height;
  if (!ready) return nullptr;
  if (toFile_) return encoded_.data() + pendingRows_ * writer_->encodedRowBytes();
  const std::size_t slot = topFirst_ ? out_.height - 1 - rows_ : rows_;
  return samples_.data() + slot * writer_->encodedRowBytes();
}

void STImageConverter::samples(const uint16_t* values) {
  if (rows_ == 0) startOutput();
  if (!streaming_) {
    // The block could not be allocated: the rows are kept as heights after all.
    MColorArray colours;
    MDoubleArray heights;
    const double divisor = divisor_;
    heights.assignGenerated(out_.width,
                            [values, divisor](unsigned i) { return double(values[i]) / divisor; });
    keep_.row(colours, heights);
    return;
  }
  bool ready = false;
  unsigned char* dest = nextRowDestination(ready);
  if (!ready) {
    rowsComplete_ = false;
    return;
  }
  const uint32_t width = out_.width;
  if (identityTable_) {
    std::memcpy(dest, values, std::size_t(width) * sizeof(uint16_t));
  } else if (writer_->sampleBytes() == 2) {
    const unsigned char* table = sampleTable_.data();
    for (uint32_t i = 0; i < width; ++i)
      std::memcpy(dest + 2 * std::size_t(i), table + 2 * std::size_t(values[i]), 2);
  } else {
    const unsigned char* table = sampleTable_.data();
    for (uint32_t i = 0; i < width; ++i) dest[i] = table[values[i]];
  }
  if (toFile_ && ++pendingRows_ == blockRows_) writePendingRows();
  ++rows_;
}

void STImageConverter::writePendingRows() {
  if (pendingRows_ > 0) writer_->writeEncoded(encoded_.data(), pendingRows_);
  pendingRows_ = 0;
}

bool STImageConverter::wantsColours() const {
  return streaming_ ? writer_->wantsColours() : keep_.wantsColours();
}

void STImageConverter::end() {
  if (!streaming_) keep_.end();
}

MStatus STImageConverter::save() {
  takeDescription(in_);
  out_.messages = in_.messages;
  if (!streaming_) {
    out_.takeRows(in_);
    return out_.saveFile();
  }
  out_.setSelectionFlags(true);
  if (!rowsComplete_ || rows_ != out_.height) {
    out_.messages.append("Save file error: the picture's rows do not match its width and height.");
    return MS::kFailure;
  }
  const MStatus status = writeStreamed();
  for (const MString& message : writeLog_.messages) out_.messages.append(message);
  return status;
}

MStatus STImageConverter::writeStreamed() {
  if (toFile_) {
    writePendingRows();
    return writer_->finish();
  }
  if (!writer_->open()) return MS::kFailure;
  writer_->writeEncoded(samples_.data(), out_.height);
  return writer_->finish();
}
