/*
 * Converts between UTF-8 and code points and checks validity. decode, length and offset_of all
 * step with the same decoder, so they agree on what counts as one code point even in malformed
 * text. valid has a stricter decoder of its own, which also tests the decoded value, and runs over
 * ASCII in whole words first.
 */
#include "core/Utf8.h"

#include <cstdint>
#include <cstring>

namespace vh::utf8 {

namespace {
// Decodes one code point at `i`, advancing it.
char32_t next(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The top bits of the first byte give the length: 110 means two, 1110 three, 11110 four. 0 marks
  // a continuation byte or a byte that starts no sequence.
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c >> 6) != 2) {
      // Skipping one byte, not the whole length, lets the byte that broke the sequence be read
      // afresh: C3 41 gives U+FFFD and then 'A'.
      ++i;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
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
    // For 0xE9 the upper bits are 3, giving C3, and the low six are 0x29, giving A9.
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

// Code points vary in width, so the offset is found by walking from the start.
size_t offset_of(std::string_view s, size_t index) {
  size_t i = 0;
  for (size_t k = 0; k < index && i < s.size(); ++k) next(s, i);
  return i;
}

namespace {

// Whether every byte is below 0x80, with overlapping word loads: most texts
// of the wire are short ASCII ids and keys.
bool all_ascii(const unsigned char* s, size_t n) {
  auto load8 = [s](size_t at) {
    uint64_t w;
    // memcpy allows a load at any alignment.
    std::memcpy(&w, s + at, sizeof w);
    return w;
  };
  auto load4 = [s](size_t at) {
    uint32_t w;
    std::memcpy(&w, s + at, sizeof w);
    return w;
  };
  if (n >= 8) {
    // The last eight bytes are loaded on their own and may overlap the loop's words, so no tail
    // remains: for n = 13 the loads start at 5 and 0.
    uint64_t high = load8(n - 8);
    for (size_t i = 0; i + 8 <= n; i += 8) high |= load8(i);
    return (high & 0x8080808080808080ull) == 0;
  }
  // Two loads cover 4 to 7 bytes: for n = 5 they start at 0 and 1.
  if (n >= 4) return ((load4(0) | load4(n - 4)) & 0x80808080u) == 0;
  unsigned char high = 0;
  for (size_t i = 0; i < n; ++i) high |= s[i];
  return (high & 0x80) == 0;
}

}  // namespace

bool valid(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  if (all_ascii(s, n)) return true;
  size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time.
    if (n - i >= 8) {
      uint64_t word;
      std::memcpy(&word, s + i, sizeof word);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Each length has a smallest value it may encode; C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return false;
    // Four bytes can carry up to 0x1FFFFF, so the upper limit needs its own test.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

}  // namespace vh::utf8
