#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vh::ui::utf8 {

/// The code points of UTF-8 text; malformed bytes read as U+FFFD.
std::u32string decode(std::string_view s);
/// UTF-8 bytes of code points.
std::string encode(std::u32string_view s);
void append(std::string& out, char32_t cp);
/// Number of code points.
size_t length(std::string_view s);
/// Byte offset of the code point at index `i` (the byte length when past the end).
size_t offset_of(std::string_view s, size_t i);

}  // namespace vh::ui::utf8
