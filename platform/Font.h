#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vh::ui {

class Font;

/// A stretch of text drawn with one face of a fallback chain.
struct TextRun {
  const Font* font = nullptr;
  std::string text;
};

/// A TrueType font file with a chain of fallback fonts, used at any pixel
/// size. Each character is drawn with the first font of the chain (this
/// one first) that has a glyph for it. Measurements are in pixels at the
/// given size.
class Font {
 public:
  explicit Font(std::string path);

  /// The font of that file, the same object for the same path.
  static std::shared_ptr<Font> open(const std::string& path);

  const std::string& path() const { return path_; }
  /// Whether the file opens as a font.
  bool valid() const;
  void add_fallback(std::shared_ptr<Font> f);
  const std::vector<std::shared_ptr<Font>>& fallbacks() const { return fallbacks_; }

  bool has_glyph(char32_t cp) const;
  /// The text split into runs by the font that draws each character.
  std::vector<TextRun> runs(std::string_view text) const;
  float width(std::string_view text, int size) const;
  float ascent(int size) const;
  float descent(int size) const;
  /// Distance between baselines of two lines.
  float line_height(int size) const;
  /// Lines of at most `max_width` pixels, broken at spaces (a word wider
  /// than the width is broken between characters); explicit newlines kept.
  std::vector<std::string> wrap(std::string_view text, int size, float max_width) const;
  /// The text cut with "…" so that it fits `max_width`; unchanged when it fits.
  std::string elide(std::string_view text, int size, float max_width) const;

 private:
  const Font* font_for(char32_t cp) const;
  float run_width(std::string_view text, int size) const;

  std::string path_;
  std::vector<std::shared_ptr<Font>> fallbacks_;
  // Measurements are asked for again and again by layout: remembered.
  mutable std::unordered_map<char32_t, bool> glyphs_;
  mutable std::unordered_map<std::string, float> widths_;
};

}  // namespace vh::ui
