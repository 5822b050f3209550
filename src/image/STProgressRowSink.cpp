// Rows passed on, with progress reported every few dozen rows.
#include "image/STProgressRowSink.h"

#include "image/STImage.h"

namespace {
constexpr uint64_t kRowsPerReport = 64;
}

void STProgressRowSink::begin(STImage& picture, bool topFirst) {
  progress_.phase("Reading " + picture.fileName, picture.height);
  inner_.begin(picture, topFirst);
}

// The row on which the cancel is noticed still passes; dropping starts with the next. If step()
// returns false at row 128, row 128 is forwarded and row 129 is not, while end() still reaches the
// inner sink.
bool STProgressRowSink::counted() {
  if (cancelled_) return false;
  if (++rows_ % kRowsPerReport == 0 && !progress_.step(rows_)) cancelled_ = true;
  return true;
}

void STProgressRowSink::row(MColorArray& colours, MDoubleArray& heights) {
  if (counted()) inner_.row(colours, heights);
}

void STProgressRowSink::samples(const uint16_t* values) {
  if (counted()) inner_.samples(values);
}
