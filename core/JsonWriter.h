#pragma once
// Compact JSON text written straight into a string, for long replies not
// worth building as a Value first. It gives the same bytes as Value::dump
// with no indent, UTF-8 kept and invalid UTF-8 replaced: a reader sees no
// difference. The caller pairs the brackets and puts a key before each
// member of an object.

#include <cstdint>
#include <string>
#include <string_view>

namespace vh {

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  JsonWriter& begin_object() { return open('{'); }
  JsonWriter& end_object() { return close('}'); }
  JsonWriter& begin_array() { return open('['); }
  JsonWriter& end_array() { return close(']'); }
  JsonWriter& key(std::string_view k);
  JsonWriter& text(std::string_view s);
  JsonWriter& number(int64_t n);
  JsonWriter& boolean(bool b);

 private:
  void separate() {
    if (comma_) out_ += ',';
  }
  JsonWriter& open(char c) {
    separate();
    out_ += c;
    comma_ = false;
    return *this;
  }
  JsonWriter& close(char c) {
    out_ += c;
    comma_ = true;
    return *this;
  }
  void quoted(std::string_view s);

  std::string& out_;
  bool comma_ = false;  // the next key or element needs a comma first
};

}  // namespace vh
