/*
 * Measures and breaks text over a font and its fallbacks, taking the open faces from FontCache by
 * path and size. Text is split into runs by the font that has each character, each run is measured
 * with its own face, and width adds them up. wrap and elide are built on width alone, so they
 * account for fallbacks too. Glyph lookups and widths are remembered per Font object.
 */
#include "platform/Font.h"

#include <SDL_ttf.h>

#include <map>

#include "platform/FontCache.h"
#include "core/Utf8.h"

namespace vh::ui {

namespace {
// Glyph presence does not depend on the size: ask one size.
constexpr int kProbeSize = 16;
}  // namespace

Font::Font(std::string path) : path_(std::move(path)) {}

// The static map holds a reference to every font for the rest of the run, so callers of one path
// share its fallbacks and remembered widths. An entry is made even if the file does not open;
// valid() tells.
std::shared_ptr<Font> Font::open(const std::string& path) {
  static std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts;
  auto& f = fonts[path];
  if (!f) f = std::make_shared<Font>(path);
  return f;
}

bool Font::valid() const { return FontCache::instance().face(path_, kProbeSize) != nullptr; }

void Font::add_fallback(std::shared_ptr<Font> f) {
  // Adding the font to itself would make it own itself and never be freed.
  if (f && f.get() != this) fallbacks_.push_back(std::move(f));
}

bool Font::has_glyph(char32_t cp) const {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return it->second;
  TTF_Font* f = FontCache::instance().face(path_, kProbeSize);
  bool has = f && TTF_GlyphIsProvided32(f, Uint32(cp));
  glyphs_.emplace(cp, has);
  return has;
}

// Never null: a character no font has stays with this one. Spaces and newlines stay here too,
// without a lookup. Only direct fallbacks are asked, not the fallbacks of those.
const Font* Font::font_for(char32_t cp) const {
  if (cp == U' ' || cp == U'\n' || has_glyph(cp)) return this;
  for (const auto& fb : fallbacks_)
    if (fb->has_glyph(cp)) return fb.get();
  return this;
}

// Neighbouring characters with the same font share a run. The runs hold plain pointers, so this
// font and its fallbacks must outlive them.
std::vector<TextRun> Font::runs(std::string_view text) const {
  std::vector<TextRun> out;
  for (char32_t cp : utf8::decode(text)) {
    const Font* f = font_for(cp);
    if (out.empty() || out.back().font != f) out.push_back({f, {}});
    utf8::append(out.back().text, cp);
  }
  return out;
}

float Font::run_width(std::string_view text, int size) const {
  TTF_Font* f = FontCache::instance().face(path_, size);
  if (!f || text.empty()) return 0;
  int w = 0, h = 0;
  // SDL_ttf needs a terminated string, which a view does not promise.
  std::string s(text);
  if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
  return float(w);
}

float Font::width(std::string_view text, int size) const {
  constexpr size_t kMaxRemembered = 8192;
  std::string key = std::to_string(size);
  // The separator keeps size and text apart: without it, size 1 with "2a" and size 12 with "a"
  // would both give the key "12a".
  key += '\x1f';
  key += text;
  auto it = widths_.find(key);
  if (it != widths_.end()) return it->second;
  float w = 0;
  for (const auto& r : runs(text)) w += r.font->run_width(r.text, size);
  // A full cache is dropped whole, which bounds its memory; w is already computed by then.
  if (widths_.size() >= kMaxRemembered) widths_.clear();
  widths_.emplace(std::move(key), w);
  return w;
}

float Font::ascent(int size) const {
  TTF_Font* f = FontCache::instance().face(path_, size);
  return f ? float(TTF_FontAscent(f)) : 0;
}

float Font::descent(int size) const {
  TTF_Font* f = FontCache::instance().face(path_, size);
  // SDL_ttf reports the descent as a negative offset below the baseline; callers get it as a
  // positive distance.
  return f ? float(-TTF_FontDescent(f)) : 0;
}

float Font::line_height(int size) const {
  TTF_Font* f = FontCache::instance().face(path_, size);
  return f ? float(TTF_FontLineSkip(f)) : 0;
}

std::vector<std::string> Font::wrap(std::string_view text, int size, float max_width) const {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    // Greedy filling of one paragraph, word by word.
    std::string line;
    size_t i = 0;
    bool any = false;
    // With <= the body runs once even for an empty paragraph, so "a\n\nb" gives three lines, the
    // middle one empty, and an empty text gives one empty line.
    while (i <= para.size()) {
      size_t sp = para.find(' ', i);
      std::string_view word = para.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i);
      std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
      if (line.empty() || width(candidate, size) <= max_width) {
        line = std::move(candidate);
      } else {
        lines.push_back(line);
        line = std::string(word);
      }
      // A word alone wider than the line: break it between characters.
      while (width(line, size) > max_width && utf8::length(line) > 1) {
        std::u32string cps = utf8::decode(line);
        // At least one character is taken even if it is too wide alone, so the loop always
        // advances. What remains becomes the current line, and the next word may still join it.
        size_t fit = 1;
        while (fit < cps.size() && width(utf8::encode(cps.substr(0, fit + 1)), size) <= max_width) ++fit;
        lines.push_back(utf8::encode(cps.substr(0, fit)));
        line = utf8::encode(cps.substr(fit));
      }
      any = true;
      if (sp == std::string_view::npos) break;
      i = sp + 1;
    }
    if (any) lines.push_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

// Drops whole characters from the end, never part of a UTF-8 sequence, until the rest plus "…"
// fits. If nothing fits, the bare "…" is returned even when wider than max_width.
std::string Font::elide(std::string_view text, int size, float max_width) const {
  if (width(text, size) <= max_width) return std::string(text);
  std::u32string cps = utf8::decode(text);
  while (!cps.empty()) {
    cps.pop_back();
    std::string cut = utf8::encode(cps) + "…";
    if (width(cut, size) <= max_width) return cut;
  }
  return "…";
}

}  // namespace vh::ui
