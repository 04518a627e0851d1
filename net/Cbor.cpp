#include "net/Cbor.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_set>

namespace vh {

void CborWriter::head(int major, uint64_t n) {
  const char m = static_cast<char>(major << 5);
  if (n < 24) {
    out.push_back(static_cast<char>(m | static_cast<char>(n)));
  } else if (n <= 0xFF) {
    out.push_back(static_cast<char>(m | 24));
    out.push_back(static_cast<char>(n));
  } else if (n <= 0xFFFF) {
    out.push_back(static_cast<char>(m | 25));
    for (int s = 8; s >= 0; s -= 8) out.push_back(static_cast<char>(n >> s));
  } else if (n <= 0xFFFFFFFFull) {
    out.push_back(static_cast<char>(m | 26));
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(n >> s));
  } else {
    out.push_back(static_cast<char>(m | 27));
    for (int s = 56; s >= 0; s -= 8) out.push_back(static_cast<char>(n >> s));
  }
}

void CborWriter::text(std::string_view s) {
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
    out.push_back(static_cast<char>(0xFA));
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(bits >> s));
    return;
  }
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  out.push_back(static_cast<char>(0xFB));
  for (int s = 56; s >= 0; s -= 8) out.push_back(static_cast<char>(bits >> s));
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

struct Open {
  Value* container;
  bool indefinite;
  uint64_t remaining;   // items (keys and values counted apart) left in a definite container
  bool want_key;        // maps: the next item is a key
  std::string key;      // maps: the key waiting for its value
  std::shared_ptr<std::unordered_set<std::string>> keys;  // big maps: their keys, for the repeat check
};

// Whether the open map already holds the key: a scan for small maps, a hash
// set once a map is big, so a hostile packet cannot make this quadratic.
bool has_member(Open& o, const std::string& key) {
  const auto& members = o.container->get_ref<const Value::object_t&>();
  if (!o.keys && members.size() >= 32) {
    o.keys = std::make_shared<std::unordered_set<std::string>>();
    for (const auto& kv : members) o.keys->insert(kv.first);
  }
  if (o.keys) return !o.keys->insert(key).second;
  for (const auto& kv : members)
    if (kv.first == key) return true;
  return false;
}

}  // namespace

Value decode_cbor(std::string_view bytes) {
  const Value bad(Value::value_t::discarded);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t pos = 0;
  Value root;
  std::vector<Open> stack;
  bool have_root = false;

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
  // Places a finished item into the open container (or as the root).
  auto place = [&](Value v) -> Value* {
    if (stack.empty()) {
      root = std::move(v);
      have_root = true;
      return &root;
    }
    Open& top = stack.back();
    if (!top.indefinite) --top.remaining;
    if (top.container->is_object()) {
      if (top.want_key) {
        if (!v.is_string()) return nullptr;
        top.key = std::move(v.get_ref<std::string&>());
        if (has_member(top, top.key)) return nullptr;
        top.want_key = false;
        return top.container;  // nothing stored yet
      }
      auto& members = static_cast<std::vector<std::pair<const std::string, Value>>&>(
          top.container->get_ref<Value::object_t&>());
      members.emplace_back(std::move(top.key), std::move(v));
      top.want_key = true;
      return &members.back().second;
    }
    auto& items = top.container->get_ref<Value::array_t&>();
    items.push_back(std::move(v));
    return &items.back();
  };
  auto close_done = [&]() {
    while (!stack.empty() && !stack.back().indefinite && stack.back().remaining == 0) stack.pop_back();
  };

  while (true) {
    close_done();
    if (have_root && stack.empty()) return pos == n ? root : bad;
    if (pos >= n) return bad;
    const unsigned char ib = p[pos++];
    const int major = ib >> 5, info = ib & 31;
    if (ib == 0xFF) {
      if (stack.empty() || !stack.back().indefinite) return bad;
      if (stack.back().container->is_object() && !stack.back().want_key) return bad;  // a key without value
      stack.pop_back();
      continue;
    }
    uint64_t arg = 0;
    const bool indefinite = info == 31;
    if (!indefinite && !read_arg(info, arg)) return bad;
    switch (major) {
      case 0:
        if (indefinite || arg > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return bad;
        if (!place(Value(static_cast<int64_t>(arg)))) return bad;
        break;
      case 1:
        if (indefinite || arg > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return bad;
        if (!place(Value(-1 - static_cast<int64_t>(arg)))) return bad;
        break;
      case 2:
      case 3: {
        std::string s;
        if (!indefinite) {
          if (arg > n - pos) return bad;
          s.assign(reinterpret_cast<const char*>(p + pos), static_cast<size_t>(arg));
          pos += static_cast<size_t>(arg);
        } else {
          while (true) {  // chunks of the same major type, then "break"
            if (pos >= n) return bad;
            const unsigned char cb = p[pos++];
            if (cb == 0xFF) break;
            if ((cb >> 5) != major || (cb & 31) == 31) return bad;
            uint64_t len = 0;
            if (!read_arg(cb & 31, len) || len > n - pos) return bad;
            s.append(reinterpret_cast<const char*>(p + pos), static_cast<size_t>(len));
            pos += static_cast<size_t>(len);
          }
        }
        Value v = major == 3 ? Value(std::move(s))
                             : Value::binary(std::vector<std::uint8_t>(s.begin(), s.end()));
        if (!place(std::move(v))) return bad;
        break;
      }
      case 4:
      case 5: {
        if (!indefinite && arg > n - pos) return bad;
        Value* c = place(major == 4 ? Value::array() : Value::object());
        if (!c) return bad;
        if (!indefinite) {
          if (major == 4)
            c->get_ref<Value::array_t&>().reserve(static_cast<size_t>(arg));
          else
            c->get_ref<Value::object_t&>().reserve(static_cast<size_t>(arg));
        }
        Open o{c, indefinite, major == 5 ? arg * 2 : arg, major == 5, {}, nullptr};
        stack.push_back(std::move(o));
        if (stack.size() > 64) return bad;
        break;
      }
      case 7: {
        if (indefinite) return bad;
        Value v;
        if (info == 20) v = false;
        else if (info == 21) v = true;
        else if (info == 22) v = nullptr;
        else if (info == 25) v = half_to_double(static_cast<uint16_t>(arg));
        else if (info == 26) {
          uint32_t bits = static_cast<uint32_t>(arg);
          float f;
          std::memcpy(&f, &bits, sizeof f);
          v = static_cast<double>(f);
        } else if (info == 27) {
          double d;
          std::memcpy(&d, &arg, sizeof d);
          v = d;
        } else {
          return bad;
        }
        if (!place(std::move(v))) return bad;
        break;
      }
      default:
        return bad;  // tags
    }
  }
}

}  // namespace vh
