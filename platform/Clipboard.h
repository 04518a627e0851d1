#pragma once
#include <string>

namespace vh::ui {

/// The system clipboard, behind an interface: SDL's is silent without a
/// display, so headless runs and tests use `MemoryClipboard`.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::string text() const = 0;
  virtual void set_text(const std::string& t) = 0;
};

}  // namespace vh::ui
