#pragma once
#include "platform/Clipboard.h"

namespace vh::ui {

/// A clipboard held in memory, for tests and headless runs.
class MemoryClipboard : public Clipboard {
 public:
  std::string text() const override { return text_; }
  void set_text(const std::string& t) override { text_ = t; }

 private:
  std::string text_;
};

}  // namespace vh::ui
