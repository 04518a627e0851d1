#pragma once
// UTF-8 text: decoding to code points and back, counting, and the strict
// validity check that every text arriving from outside goes through.

#include <cstddef>
#include <string>
#include <string_view>

namespace vh::utf8 {

/// The code points of UTF-8 text; malformed bytes read as U+FFFD.
std::u32string decode(std::string_view s);
/// UTF-8 bytes of code points.
std::string encode(std::u32string_view s);
void append(std::string& out, char32_t cp);
/// Number of code points.
size_t length(std::string_view s);
/// Byte offset of the code point at index `i` (the byte length when past the end).
size_t offset_of(std::string_view s, size_t i);

/// Whether the bytes are valid UTF-8: no overlong forms, no surrogates,
/// nothing above U+10FFFF.
bool valid(std::string_view text);

}  // namespace vh::utf8
