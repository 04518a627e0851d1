#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/Font.h"

namespace vh::ui {

/// Process-wide defaults of the controls: the font used when a control has
/// none of its own, its size, and the translation applied to the texts of
/// controls that translate automatically.
class Theme {
 public:
  static std::shared_ptr<Font> default_font();
  static void set_default_font(std::shared_ptr<Font> f);
  static int default_font_size() { return font_size_; }
  static void set_default_font_size(int s) { font_size_ = s; }
  /// The text shown for a source text (identity until a catalogue is set).
  static std::string translate(const std::string& source);
  /// Installs the translation (none: identity); the one it replaces.
  static std::function<std::string(const std::string&)> set_translator(
      std::function<std::string(const std::string&)> fn);

 private:
  static inline int font_size_ = 16;
};

}  // namespace vh::ui
