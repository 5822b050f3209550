// MHWRender::MUserData: data a draw override prepares for its draw callback. The host keeps what
// prepareForDraw returns for the draw and deletes it afterwards.
#pragma once

namespace MHWRender {

class MUserData {
 public:
  explicit MUserData(bool deleteAfterUse) : deleteAfterUse_(deleteAfterUse) {}
  virtual ~MUserData() = default;

  bool deleteAfterUse() const { return deleteAfterUse_; }
  void setDeleteAfterUse(bool value) { deleteAfterUse_ = value; }

 private:
  bool deleteAfterUse_;
};

}  // namespace MHWRender
