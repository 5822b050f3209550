// STProgressRowSink: passes a picture's rows on to another sink and reports them as progress of
// reading the picture. Once the user cancels, the remaining rows are dropped.
#pragma once

#include "image/STImageRowSink.h"
#include "util/VTProgress.h"

class STProgressRowSink final : public STImageRowSink {
 public:
  STProgressRowSink(STImageRowSink& inner, VTProgress& progress)
      : inner_(inner), progress_(progress) {}

  // Whether the user cancelled while the rows came.
  bool cancelled() const { return cancelled_; }

  void begin(STImage& picture, bool topFirst) override;
  void row(MColorArray& colours, MDoubleArray& heights) override;
  bool prefersBottomFirst() const override { return inner_.prefersBottomFirst(); }
  bool wantsColours() const override { return inner_.wantsColours(); }
  bool takesSamples(double divisor) override { return inner_.takesSamples(divisor); }
  void samples(const uint16_t* values) override;
  void end() override { inner_.end(); }

 private:
  // Counts a row; false when the rows are to be dropped.
  bool counted();

  STImageRowSink& inner_;
  VTProgress& progress_;
  uint64_t rows_ = 0;
  bool cancelled_ = false;
};
