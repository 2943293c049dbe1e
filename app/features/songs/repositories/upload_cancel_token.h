#pragma once

namespace orvane {

// Asks a running upload to stop before its next piece. Once cancelled it stays cancelled; the
// upload reads it, nobody is told.
class UploadCancelToken {
public:
  void cancel() { cancelled_ = true; }
  bool cancelled() const { return cancelled_; }

private:
  bool cancelled_ = false;
};

}  // namespace orvane
