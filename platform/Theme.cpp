/*
 * Holds the default font and the translator in function-local statics, built on first use, so
 * calls from other static initialisers find them constructed.
 */
#include "platform/Theme.h"

#include <utility>

namespace vh::ui {

namespace {
std::shared_ptr<Font>& font_slot() {
  static std::shared_ptr<Font> f;
  return f;
}
std::function<std::string(const std::string&)>& translator() {
  static std::function<std::string(const std::string&)> fn;
  return fn;
}
}  // namespace

std::shared_ptr<Font> Theme::default_font() { return font_slot(); }
void Theme::set_default_font(std::shared_ptr<Font> f) { font_slot() = std::move(f); }

std::string Theme::translate(const std::string& source) {
  auto& fn = translator();
  return fn ? fn(source) : source;
}

std::function<std::string(const std::string&)> Theme::set_translator(
    std::function<std::string(const std::string&)> fn) {
  // Handing back the previous translator lets the caller reinstall it later.
  return std::exchange(translator(), std::move(fn));
}

}  // namespace vh::ui
