/*
 * Converts between UTF-8 bytes and code points. Decoding, counting and offset lookup all step
 * through next(), so they agree on how malformed input is counted.
 */
#include "platform/Utf8.h"

namespace vh::ui::utf8 {

namespace {
// Decodes one code point at `i`, advancing it.
char32_t next(std::string_view s, size_t& i) {
  // Needs i < s.size(). Each path advances i by at least one byte, which is what ends the callers'
  // loops.
  auto b = static_cast<unsigned char>(s[i]);
  // The leading bits give the length: 0xE2 >> 4 is 14, so three bytes. A stray continuation byte
  // such as 0x80 gives 0.
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c >> 6) != 2) {
      // Skips just the lead byte, so the byte that broke the sequence is read afresh: C3 41 yields
      // U+FFFD, then 'A'.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += len;
  return cp;
}
}  // namespace

std::u32string decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) out.push_back(next(s, i));
  return out;
}

void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    // U+00E9 becomes C3 A9: the top bits give 3, the low six 0x29.
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

std::string encode(std::u32string_view s) {
  std::string out;
  for (char32_t cp : s) append(out, cp);
  return out;
}

size_t length(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    next(s, i);
    ++n;
  }
  return n;
}

size_t offset_of(std::string_view s, size_t index) {
  size_t i = 0;
  for (size_t k = 0; k < index && i < s.size(); ++k) next(s, i);
  return i;
}

}  // namespace vh::ui::utf8
