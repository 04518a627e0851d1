#include "core/JsonWriter.h"

#include <algorithm>
#include <charconv>

#include "core/Value.h"

namespace vh {

namespace {

/// A byte written as it is between quotes.
bool plain(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
}

}  // namespace

JsonWriter& JsonWriter::key(std::string_view k) {
  // Keys are short and plain: written with one append.
  char buf[64];
  if (k.size() + 4 <= sizeof buf && std::all_of(k.begin(), k.end(), plain)) {
    char* p = buf;
    if (comma_) *p++ = ',';
    *p++ = '"';
    p = std::copy(k.begin(), k.end(), p);
    *p++ = '"';
    *p++ = ':';
    out_.append(buf, static_cast<size_t>(p - buf));
    comma_ = false;
    return *this;
  }
  separate();
  quoted(k);
  out_ += ':';
  comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::text(std::string_view s) {
  separate();
  quoted(s);
  comma_ = true;
  return *this;
}

JsonWriter& JsonWriter::number(int64_t n) {
  separate();
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  out_.append(buf, end);
  comma_ = true;
  return *this;
}

JsonWriter& JsonWriter::boolean(bool b) {
  separate();
  out_ += b ? "true" : "false";
  comma_ = true;
  return *this;
}

void JsonWriter::quoted(std::string_view s) {
  // Plain ASCII is escaped here as the library escapes it; a text with any
  // other byte is left to the library, which checks the UTF-8 and replaces
  // what is invalid.
  const size_t start = out_.size();
  out_ += '"';
  size_t run = 0;  // the start of the characters not written yet
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      out_.resize(start);
      out_ += Value(std::string(s)).dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
      return;
    }
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out_.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '\b': out_ += "\\b"; break;
      case '\f': out_ += "\\f"; break;
      case '\n': out_ += "\\n"; break;
      case '\r': out_ += "\\r"; break;
      case '\t': out_ += "\\t"; break;
      default: {
        static constexpr char HEX[] = "0123456789abcdef";
        out_ += "\\u00";
        out_ += HEX[c >> 4];
        out_ += HEX[c & 0xF];
      }
    }
  }
  out_.append(s.data() + run, s.size() - run);
  out_ += '"';
}

}  // namespace vh
