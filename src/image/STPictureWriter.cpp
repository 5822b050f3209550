// Writing picture files a row at a time: PNM and 16-bit grey TIFF.
#include "image/STPictureWriter.h"

// Nothing is checked here: a picture that isn't PNM becomes a TIFF, so canWrite must have accepted
// it first. The name and sizes are copied, but log is held by reference and must outlive the
// writer.
STPictureWriter::STPictureWriter(const STImage& picture, STImage& log)
    : format_(picture.isPnm ? Format::Pnm : Format::Tiff),
      name_(picture.fileName),
      width_(picture.width),
      height_(picture.height),
      rgb_(picture.isPnm && picture.channels == 3),
      ascii_(picture.isPnm && picture.asciiPnm),
      log_(log) {
  if (format_ == Format::Pnm)
    pnm_.emplace(width_, height_, picture.channels, picture.bitDepth, ascii_);
  else
    tiffFile_.emplace(picture, log);
  // Sized after pnm_ is built, because encodedRowBytes asks it for binary rows. Text rows vary in
  // length and are built in text_ instead, so they need no buffer here.
  row_.resize(ascii_ ? 0 : encodedRowBytes());
}

bool STPictureWriter::canWrite(STImage& picture) {
  // Must come first, since the branches below choose by the flags this call sets.
  picture.setSelectionFlags(true);
  if (picture.isPnm) {
    if (STPnmEncoder::canEncode(picture.channels, picture.bitDepth)) return true;
    picture.messages.append(MString("PBM Error: Cannot save a picture of ") +
                            MString(std::to_string(picture.channels)) + " channels at " +
                            MString(std::to_string(picture.bitDepth)) +
                            " bits: PGM and PPM files hold 1 or 3 channels of 8 or 16 bits.");
    return false;
  }
  if (picture.isTiff && picture.tiffDirect) return true;
  picture.messages.append("Problem saving image file: 8-bit mode not supported yet...");
  return false;
}

bool STPictureWriter::open() {
  if (format_ == Format::Tiff) return tiffFile_->open();
  // The PNM file is opened by its constructor, so it is created here and not along with the
  // encoder.
  pnmFile_.emplace(name_.asChar());
  if (!pnmFile_->isOpen()) {
    log_.messages.append("PBM Error: Problem saving file: " + name_);
    log_.messages.append(MString(pnmFile_->error()));
    // Reset only after its error text has been logged; finish() takes the empty optional as a
    // failure.
    pnmFile_.reset();
    return false;
  }
  pnmFile_->append(pnm_->header());
  return true;
}

std::size_t STPictureWriter::encodedRowBytes() const {
  // For a width of 100, 16-bit RGB PNM gives 100 × 3 × 2 = 600 bytes and TIFF gives 200.
  return format_ == Format::Pnm ? pnm_->binaryRowBytes() : std::size_t(width_) * sizeof(uint16_t);
}

void STPictureWriter::encodeRow(const MColor* colours, const double* heights,
                                unsigned char* dest) const {
  if (format_ == Format::Pnm)
    pnm_->encodeBinaryRow(colours, heights, dest);
  else
    // Rows are placed at multiples of their size in blocks that are page aligned, or in row_.
    STTiffWriter::encodeRow(heights, width_, reinterpret_cast<uint16_t*>(dest));
}

// All 65536 samples are encoded as one wide row by the same encoders as real rows, so the rounding
// matches exactly. With divisor 255 and 16-bit PNM, sample 128 becomes 128 / 255 × 65535 = 32896,
// stored as 0x80 0x80. The width must not be 0, as sampleBytes() divides by it.
std::vector<unsigned char> STPictureWriter::encodeSampleTable(double divisor) const {
  constexpr uint32_t kValues = 65536;
  std::vector<double> heights(kValues);
  for (uint32_t v = 0; v < kValues; ++v) heights[v] = double(v) / divisor;
  std::vector<unsigned char> table(std::size_t(kValues) * sampleBytes());
  // The colours can be null because a one-channel encoder reads only heights.
  if (format_ == Format::Pnm)
    STPnmEncoder(kValues, 1, 1, sampleBytes() * 8, false)
        .encodeBinaryRow(nullptr, heights.data(), table.data());
  else
    STTiffWriter::encodeRow(heights.data(), kValues, reinterpret_cast<uint16_t*>(table.data()));
  return table;
}

void STPictureWriter::writeRow(const MColor* colours, const double* heights) {
  if (ascii_) {
    text_.clear();
    pnm_->appendTextRow(colours, heights, text_);
    pnmFile_->append(text_);
    return;
  }
  encodeRow(colours, heights, row_.data());
  writeEncoded(row_.data(), 1);
}

void STPictureWriter::writeEncoded(const unsigned char* rows, std::size_t count) {
  const std::size_t rowBytes = encodedRowBytes();
  if (format_ == Format::Pnm) {
    pnmFile_->append(reinterpret_cast<const char*>(rows), rowBytes * count);
    return;
  }
  if (count == 1)
    tiffFile_->writeSamples(reinterpret_cast<const uint16_t*>(rows));
  else
    tiffFile_->writeRows(reinterpret_cast<const uint16_t*>(rows), count);
}

MStatus STPictureWriter::finish() {
  if (format_ == Format::Tiff) return tiffFile_->finish();
  // Rows are buffered and writeRow returns nothing, so a failed write is first reported here.
  if (!pnmFile_ || !pnmFile_->finish()) {
    log_.messages.append("PBM Error: Problem saving file: " + name_);
    if (pnmFile_ && !pnmFile_->error().empty()) log_.messages.append(MString(pnmFile_->error()));
    return MS::kFailure;
  }
  return MS::kSuccess;
}
