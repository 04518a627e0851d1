#pragma once
#include "platform/Clipboard.h"

namespace vh::ui {

/// The desktop's clipboard through SDL (needs a window).
class SdlClipboard : public Clipboard {
 public:
  std::string text() const override;
  void set_text(const std::string& t) override;
};

}  // namespace vh::ui
