#include "net/Cbor.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <algorithm>

#include "core/Utf8.h"

namespace vh {

namespace {

// Makes room for `k` more bytes at the end of `out` and gives where they go.
char* grow(std::string& out, size_t k) {
  const size_t old = out.size();
  out.resize(old + k);
  return out.data() + old;
}

// The initial byte `first` followed by the low `len` bytes of `v`, most
// significant first.
void put_be(std::string& out, char first, uint64_t v, int len) {
  char* b = grow(out, static_cast<size_t>(len) + 1);
  b[0] = first;
  for (int i = 0; i < len; ++i) b[1 + i] = static_cast<char>(v >> (8 * (len - 1 - i)));
}

}  // namespace

void CborWriter::head(int major, uint64_t n) {
  const char m = static_cast<char>(major << 5);
  if (n < 24)
    out.push_back(static_cast<char>(m | static_cast<char>(n)));
  else if (n <= 0xFF)
    put_be(out, static_cast<char>(m | 24), n, 1);
  else if (n <= 0xFFFF)
    put_be(out, static_cast<char>(m | 25), n, 2);
  else if (n <= 0xFFFFFFFFull)
    put_be(out, static_cast<char>(m | 26), n, 4);
  else
    put_be(out, static_cast<char>(m | 27), n, 8);
}

void CborWriter::text(std::string_view s) {
  if (s.size() < 24) {
    char* b = grow(out, s.size() + 1);
    b[0] = static_cast<char>(0x60 | static_cast<char>(s.size()));
    if (!s.empty()) std::memcpy(b + 1, s.data(), s.size());
    return;
  }
  head(3, s.size());
  out.append(s.data(), s.size());
}

void CborWriter::whole(int64_t v) {
  if (v >= 0)
    head(0, static_cast<uint64_t>(v));
  else
    head(1, static_cast<uint64_t>(-(v + 1)));
}

void CborWriter::real(double d) {
  auto put = [&](const unsigned char* b, size_t n) { out.append(reinterpret_cast<const char*>(b), n); };
  if (std::isnan(d)) {
    const unsigned char b[] = {0xF9, 0x7E, 0x00};
    put(b, 3);
    return;
  }
  if (std::isinf(d)) {
    const unsigned char b[] = {0xF9, static_cast<unsigned char>(d > 0 ? 0x7C : 0xFC), 0x00};
    put(b, 3);
    return;
  }
  if (d >= static_cast<double>(std::numeric_limits<float>::lowest()) &&
      d <= static_cast<double>(std::numeric_limits<float>::max()) &&
      static_cast<double>(static_cast<float>(d)) == d) {
    const float f = static_cast<float>(d);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    put_be(out, static_cast<char>(0xFA), bits, 4);
    return;
  }
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  put_be(out, static_cast<char>(0xFB), bits, 8);
}

void CborWriter::value(const Value& v) {
  switch (v.type()) {
    case Value::value_t::object:
      begin_map(v.size());
      for (auto it = v.begin(); it != v.end(); ++it) {
        key(it.key());
        value(it.value());
      }
      return;
    case Value::value_t::array:
      begin_array(v.size());
      for (const Value& e : v) value(e);
      return;
    case Value::value_t::string:
      text(v.get_ref<const std::string&>());
      return;
    case Value::value_t::boolean:
      boolean(v.get<bool>());
      return;
    case Value::value_t::number_integer:
      whole(v.get<int64_t>());
      return;
    case Value::value_t::number_unsigned:
      head(0, v.get<uint64_t>());
      return;
    case Value::value_t::number_float:
      real(v.get<double>());
      return;
    case Value::value_t::binary: {
      const auto& bin = v.get_binary();
      head(2, bin.size());
      out.append(reinterpret_cast<const char*>(bin.data()), bin.size());
      return;
    }
    case Value::value_t::null:
    case Value::value_t::discarded:
      null();
      return;
  }
}

// --- building Values ------------------------------------------------------------------

using Members = std::vector<std::pair<const std::string, Value>>;

Value* ValueBuilder::add(Value v) {
  if (stack_.empty()) {
    root = std::move(v);
    return &root;
  }
  Value& top = *stack_.back();
  if (top.is_object()) {
    auto& members = static_cast<Members&>(top.get_ref<Value::object_t&>());
    members.emplace_back(std::move(key_), std::move(v));
    key_.clear();
    return &members.back().second;
  }
  auto& items = top.get_ref<Value::array_t&>();
  items.push_back(std::move(v));
  return &items.back();
}

void ValueBuilder::begin_map(size_t n) {
  Value* v = add(Value::object());
  v->get_ref<Value::object_t&>().reserve(n);
  stack_.push_back(v);
}

void ValueBuilder::begin_array(size_t n) {
  Value* v = add(Value::array());
  v->get_ref<Value::array_t&>().reserve(n);
  stack_.push_back(v);
}

void ValueBuilder::end() { stack_.pop_back(); }

}  // namespace vh

// --- reading --------------------------------------------------------------------------

namespace vh {

namespace {

double half_to_double(uint16_t h) {
  const int exp = (h >> 10) & 0x1F;
  const int mant = h & 0x3FF;
  double v;
  if (exp == 0)
    v = std::ldexp(static_cast<double>(mant), -24);
  else if (exp != 31)
    v = std::ldexp(static_cast<double>(mant + 1024), exp - 25);
  else
    v = mant == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
  return (h & 0x8000) ? -v : v;
}

using Members = std::vector<std::pair<const std::string, Value>>;

// One open array or map while reading.
struct Open {
  Value* container;
  bool is_map;
  bool indefinite;
  uint64_t remaining;   // items (keys and values counted apart) left in a definite container
  size_t index;         // position of the next element (arrays) or member (maps)
  Value* value_slot;    // maps: where the value of the key just read goes; null while a key is due
  bool check_keys;      // maps: some key differs from the one held at its place before
};

// Whether a map holds a key twice: a scan for small maps, sorted views once
// a map is big, so a hostile packet cannot make this quadratic.
bool has_repeated_key(const Members& members) {
  const size_t n = members.size();
  if (n < 32) {
    for (size_t i = 1; i < n; ++i)
      for (size_t j = 0; j < i; ++j)
        if (members[i].first == members[j].first) return true;
    return false;
  }
  std::vector<std::string_view> keys;
  keys.reserve(n);
  for (const auto& kv : members) keys.emplace_back(kv.first);
  std::sort(keys.begin(), keys.end());
  return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

void set_whole(Value& slot, int64_t v) {
  if (slot.is_number_integer())
    slot.get_ref<Value::number_integer_t&>() = v;
  else
    slot = v;
}

void set_real(Value& slot, double d) {
  if (slot.is_number_float())
    slot.get_ref<Value::number_float_t&>() = d;
  else
    slot = d;
}

// Whether two byte ranges of length n are equal; inline, for the short keys
// and texts of the wire.
bool same_bytes(const char* a, const char* b, size_t n) {
  for (; n >= 8; n -= 8, a += 8, b += 8) {
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return false;
  }
  for (; n > 0; --n, ++a, ++b)
    if (*a != *b) return false;
  return true;
}

bool same_text(const std::string& held, std::string_view s) {
  return held.size() == s.size() && same_bytes(held.data(), s.data(), s.size());
}

// The slot's text, emptied, made a text first when it held something else.
std::string& text_slot(Value& slot) {
  if (!slot.is_string()) slot = std::string();
  std::string& s = slot.get_ref<std::string&>();
  s.clear();
  return s;
}

// Sets the slot to the text, leaving a text that already holds it as it is
// (most texts of a snapshot are those of the one before).
void set_text(Value& slot, std::string_view s) {
  if (slot.is_string()) {
    std::string& held = slot.get_ref<std::string&>();
    if (!same_text(held, s)) held.assign(s.data(), s.size());
    return;
  }
  slot = std::string(s);
}

// The decoding proper. Items are written over what `out` already holds:
// an array or map read where one of the same kind stood keeps its storage,
// elements are overwritten in order and the surplus is dropped, a member
// whose key is the one held at its place keeps it, and texts are assigned
// into the existing strings. The outcome is the same value as reading into
// an empty one; only the allocations differ.
constexpr size_t MAX_OPEN = 64;

bool decode_into(std::string_view bytes, Value& out, bool check_texts) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t pos = 0;
  // The open containers; one past the limit is pushed before it is refused.
  Open stack_items[MAX_OPEN + 1];
  size_t depth = 0;
  bool have_root = false;
  auto top_open = [&]() -> Open& { return stack_items[depth - 1]; };
  auto view_at = [&](size_t len) { return std::string_view(reinterpret_cast<const char*>(p + pos), len); };

  auto read_arg = [&](int info, uint64_t& arg) -> bool {
    if (info < 24) {
      arg = static_cast<uint64_t>(info);
      return true;
    }
    if (info > 27) return false;
    const size_t len = size_t{1} << (info - 24);
    if (len > n - pos) return false;
    arg = 0;
    for (size_t k = 0; k < len; ++k) arg = (arg << 8) | p[pos + k];
    pos += len;
    return true;
  };
  // Reads the chunks of an indefinite text or byte string, up to its "break".
  auto read_chunks = [&](int major, std::string& s) -> bool {
    while (true) {
      if (pos >= n) return false;
      const unsigned char cb = p[pos++];
      if (cb == 0xFF) return true;
      if ((cb >> 5) != major || (cb & 31) == 31) return false;
      uint64_t len = 0;
      if (!read_arg(cb & 31, len) || len > n - pos) return false;
      if (major == 3 && check_texts && !utf8::valid(view_at(static_cast<size_t>(len)))) return false;
      s.append(reinterpret_cast<const char*>(p + pos), static_cast<size_t>(len));
      pos += static_cast<size_t>(len);
    }
  };
  // Drops the elements or members past the last one read.
  auto finish = [&](Open& o) -> bool {
    if (o.is_map) {
      auto& members = static_cast<Members&>(o.container->get_ref<Value::object_t&>());
      while (members.size() > o.index) members.pop_back();
      return !(o.check_keys && has_repeated_key(members));
    }
    auto& items = o.container->get_ref<Value::array_t&>();
    if (o.index < items.size()) items.erase(items.begin() + static_cast<std::ptrdiff_t>(o.index), items.end());
    return true;
  };
  std::string key_buf;

  while (true) {
    while (depth > 0 && !top_open().indefinite && top_open().remaining == 0) {
      if (!finish(top_open())) return false;
      --depth;
    }
    if (have_root && depth == 0) return pos == n;
    if (pos >= n) return false;
    const unsigned char ib = p[pos++];
    const int major = ib >> 5, info = ib & 31;
    if (ib == 0xFF) {
      if (depth == 0 || !top_open().indefinite) return false;
      if (top_open().is_map && top_open().value_slot) return false;  // a key without value
      if (!finish(top_open())) return false;
      --depth;
      continue;
    }
    uint64_t arg = 0;
    const bool indefinite = info == 31;
    if (!indefinite && !read_arg(info, arg)) return false;

    // Where this item goes.
    Value* slot;
    if (depth == 0) {
      slot = &out;
      have_root = true;
    } else {
      Open& top = top_open();
      if (!top.indefinite) --top.remaining;
      if (top.is_map && !top.value_slot) {
        // A key: a text, compared with the key held at this place.
        if (major != 3) return false;
        std::string_view key;
        if (!indefinite) {
          if (arg > n - pos) return false;
          key = view_at(static_cast<size_t>(arg));
          if (check_texts && !utf8::valid(key)) return false;
          pos += static_cast<size_t>(arg);
        } else {
          key_buf.clear();
          if (!read_chunks(3, key_buf)) return false;
          key = key_buf;
        }
        auto& members = static_cast<Members&>(top.container->get_ref<Value::object_t&>());
        if (top.index < members.size() && same_text(members[top.index].first, key)) {
          top.value_slot = &members[top.index].second;
        } else {
          while (members.size() > top.index) members.pop_back();
          members.emplace_back(std::string(key), Value());
          top.value_slot = &members.back().second;
          top.check_keys = true;
        }
        ++top.index;
        continue;
      }
      if (top.is_map) {
        slot = top.value_slot;
        top.value_slot = nullptr;
      } else {
        auto& items = top.container->get_ref<Value::array_t&>();
        if (top.index < items.size()) {
          slot = &items[top.index];
        } else {
          items.emplace_back();
          slot = &items.back();
        }
        ++top.index;
      }
    }

    switch (major) {
      case 0:
        if (indefinite || arg > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        set_whole(*slot, static_cast<int64_t>(arg));
        break;
      case 1:
        if (indefinite || arg > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        set_whole(*slot, -1 - static_cast<int64_t>(arg));
        break;
      case 2: {
        std::string s;
        if (!indefinite) {
          if (arg > n - pos) return false;
          s.assign(reinterpret_cast<const char*>(p + pos), static_cast<size_t>(arg));
          pos += static_cast<size_t>(arg);
        } else if (!read_chunks(2, s)) {
          return false;
        }
        *slot = Value::binary(std::vector<std::uint8_t>(s.begin(), s.end()));
        break;
      }
      case 3:
        if (!indefinite) {
          if (arg > n - pos) return false;
          if (check_texts && !utf8::valid(view_at(static_cast<size_t>(arg)))) return false;
          set_text(*slot, view_at(static_cast<size_t>(arg)));
          pos += static_cast<size_t>(arg);
        } else if (!read_chunks(3, text_slot(*slot))) {
          return false;
        }
        break;
      case 4:
      case 5: {
        if (!indefinite && arg > n - pos) return false;
        if (major == 4) {
          if (!slot->is_array()) *slot = Value::array();
          if (!indefinite) slot->get_ref<Value::array_t&>().reserve(static_cast<size_t>(arg));
        } else {
          if (!slot->is_object()) *slot = Value::object();
          if (!indefinite) slot->get_ref<Value::object_t&>().reserve(static_cast<size_t>(arg));
        }
        stack_items[depth++] = Open{slot, major == 5, indefinite, major == 5 ? arg * 2 : arg, 0, nullptr, false};
        if (depth > MAX_OPEN) return false;
        break;
      }
      case 7: {
        if (indefinite) return false;
        if (info == 20 || info == 21) {
          *slot = info == 21;
        } else if (info == 22) {
          *slot = nullptr;
        } else if (info == 25) {
          set_real(*slot, half_to_double(static_cast<uint16_t>(arg)));
        } else if (info == 26) {
          uint32_t bits = static_cast<uint32_t>(arg);
          float f;
          std::memcpy(&f, &bits, sizeof f);
          set_real(*slot, static_cast<double>(f));
        } else if (info == 27) {
          double d;
          std::memcpy(&d, &arg, sizeof d);
          set_real(*slot, d);
        } else {
          return false;
        }
        break;
      }
      default:
        return false;  // tags
    }
  }
}

}  // namespace

bool decode_cbor_into(std::string_view bytes, Value& out, bool check_texts) {
  if (decode_into(bytes, out, check_texts)) return true;
  // What is left may be half written (a map may even hold a key twice);
  // the next read must not build on it.
  out = Value();
  return false;
}

Value decode_cbor(std::string_view bytes) {
  Value v;
  if (!decode_cbor_into(bytes, v)) return Value(Value::value_t::discarded);
  return v;
}

}  // namespace vh
