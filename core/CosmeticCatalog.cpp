/*
 * Reads a JSON catalog of cosmetic pieces, colours and presets into indexed tables, then checks,
 * completes and packs configs against them. The reader takes the sections in a fixed order,
 * because later ones are checked against tables filled by earlier ones, and it collects problems
 * as texts while keeping what it can use. A normalized config is a list of values, one per key of
 * the default object, and the defaults, the packing order and the sorted keys all use those same
 * positions. The store at the end loads the file on demand and keeps the catalog until its path is
 * changed.
 */
#include "core/CosmeticCatalog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/Bits.h"
#include "core/ProgramPaths.h"
#include "core/WholeFile.h"

namespace vh::cosmetics {

namespace {

struct NamedColor {
  const char* name;
  Rgba8 c;
};
// Names must be in lower case, because parse_color lowers its text before comparing. The values
// are those of the CSS names, which is why "green" is 128 and "lime" is the full 255.
constexpr NamedColor NAMED[] = {
    {"transparent", {0, 0, 0, 0}},     {"white", {255, 255, 255, 255}},  {"black", {0, 0, 0, 255}},
    {"red", {255, 0, 0, 255}},         {"green", {0, 128, 0, 255}},      {"lime", {0, 255, 0, 255}},
    {"blue", {0, 0, 255, 255}},        {"yellow", {255, 255, 0, 255}},   {"orange", {255, 165, 0, 255}},
    {"purple", {128, 0, 128, 255}},    {"violet", {238, 130, 238, 255}}, {"pink", {255, 192, 203, 255}},
    {"gold", {255, 215, 0, 255}},      {"silver", {192, 192, 192, 255}}, {"gray", {128, 128, 128, 255}},
    {"grey", {128, 128, 128, 255}},    {"brown", {165, 42, 42, 255}},    {"cyan", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}},   {"navy", {0, 0, 128, 255}},       {"teal", {0, 128, 128, 255}},
    {"maroon", {128, 0, 0, 255}},      {"olive", {128, 128, 0, 255}},    {"crimson", {220, 20, 60, 255}},
};

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters: std::tolower is undefined for a negative char, which bytes above 127 can be.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

/// An asset path that stays inside the assets folder.
bool plain_asset_path(const std::string& p) {
  // The backslash is refused outright because some systems read it as a separator, which the split
  // on "/" below would not see.
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string::npos) return false;
  std::string_view rest = p;
  // Looks at the parts between slashes: "a/../b.png" fails on "..", and "a//b.png" on its empty
  // part.
  while (!rest.empty()) {
    size_t cut = rest.find('/');
    std::string_view part = rest.substr(0, cut);
    if (part.empty() || part == "." || part == "..") return false;
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return true;
}

/// Collects problems under one file name.
struct Problems {
  // Both members are references, so an instance must not outlive the file name and the list it was
  // built over.
  const std::string& file;
  std::vector<std::string>& out;
  void add(const std::string& where, const std::string& what) { out.push_back(file + ": " + where + ": " + what); }
};

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// A lookup that returns a reference needs an empty text that outlives the call.
const std::string& empty_text() {
  static const std::string e;
  return e;
}

/// A whole number in range read from a value, or nothing.
std::optional<int> whole_in(const Value& v, int lo, int hi) {
  if (!is_whole_number(v)) return std::nullopt;
  const int64_t n = whole_of(v, 0);
  // The range is tested on the 64-bit number, so the cast to int below cannot lose anything.
  if (n < lo || n > hi) return std::nullopt;
  return int(n);
}

}  // namespace

// Tries hexadecimal digits first, with or without "#", then the names. "#f80" gives 255, 136, 0
// with alpha 255, and "ff880080" gives 255, 136, 0 with alpha 128. No name in the table consists
// of hexadecimal digits alone, so the order hides none of them.
std::optional<Rgba8> parse_color(std::string_view text) {
  std::string_view s = text;
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  const bool hashed = s.front() == '#';
  std::string_view hex = hashed ? s.substr(1) : s;
  const bool all_hex =
      !hex.empty() && std::all_of(hex.begin(), hex.end(), [](char c) { return hex_digit(c) >= 0; });
  if (all_hex && (hex.size() == 3 || hex.size() == 4 || hex.size() == 6 || hex.size() == 8)) {
    // Alpha starts at 255, so the forms with three or six digits come out opaque.
    uint8_t ch[4] = {0, 0, 0, 255};
    const bool short_form = hex.size() <= 4;
    const size_t n = short_form ? hex.size() : hex.size() / 2;
    for (size_t i = 0; i < n; ++i) {
      if (short_form) {
        const int d = hex_digit(hex[i]);
        // Times 17 repeats the digit: 8 becomes 0x88, which is 136.
        ch[i] = uint8_t(d * 17);
      } else {
        ch[i] = uint8_t(hex_digit(hex[2 * i]) * 16 + hex_digit(hex[2 * i + 1]));
      }
    }
    return Rgba8{ch[0], ch[1], ch[2], ch[3]};
  }
  // After "#" only digits count, so "#red" does not fall back to the name.
  if (hashed) return std::nullopt;
  const std::string name = lower(s);
  for (const NamedColor& n : NAMED)
    if (name == n.name) return n.c;
  return std::nullopt;
}

// --- reading ---------------------------------------------------------------------------------

CosmeticCatalog CosmeticCatalog::read(const Value& root, const CatalogRules& rules, std::vector<std::string>& errors) {
  CosmeticCatalog cat;
  cat.rules_ = rules;
  Problems bad{rules.file_name, errors};
  if (!root.is_object()) {
    bad.add("top level", "not a JSON object");
    return cat;
  }
  // The document itself is kept too, because pieces, colors and preset answer from it.
  cat.root_ = root;
  // An empty object yields a catalog that does not count as loaded, which also silences the check
  // for missing families below.
  cat.loaded_ = !root.empty();

  // Slots and their pieces.
  const Value& slots = member(root, "slots");
  if (!slots.is_null() && !slots.is_object()) bad.add("slots", "not an object");
  for (const auto& [slot_name, slot_v] : object_at(root, "slots").items()) {
    const std::string where = "slots." + slot_name;
    const Value& list = member(slot_v, "pieces");
    if (!list.is_array()) {
      bad.add(where, "no \"pieces\" array");
      continue;
    }
    // Created only once the array is known to exist, so a slot without one stays unknown to the
    // lookups and to the checks of "default" and "layers".
    SlotData& sd = cat.slots_[slot_name];
    for (size_t i = 0; i < list.size(); ++i) {
      const Value& pv = list[i];
      const std::string pw = where + ".pieces[" + std::to_string(i) + "]";
      Piece p;
      p.raw = pv;
      p.id = read_text(pv, "id");
      // A piece without a usable id is left out. The other problems of a piece are reported and
      // the piece is still kept.
      if (!member(pv, "id").is_string() || p.id.empty()) {
        bad.add(pw, "no text \"id\"");
        continue;
      }
      // "~" separates the fields of a packed config, so an id containing it would be cut in two on
      // unpacking.
      if (p.id.find('~') != std::string::npos) bad.add(pw, "id " + in_quotes(p.id) + " contains \"~\"");
      const Value& price = member(pv, "price");
      if (!price.is_null() && !(is_whole_number(price) && whole_of(price, -1) >= 0))
        bad.add(pw, "\"price\" is not a whole number of at least 0");
      // A negative price, reported above, is stored as 0.
      p.price = std::max<int64_t>(0, read_whole(pv, "price", 0));
      const Value& variants = member(pv, "variants");
      if (!variants.is_object() || variants.empty()) bad.add(pw, "no \"variants\" object");
      for (const auto& [colour, vv] : object_at(pv, "variants").items()) {
        const std::string vw = pw + ".variants." + (colour.empty() ? "\"\"" : colour);
        if (!vv.is_object()) {
          bad.add(vw, "not an object");
          continue;
        }
        Variant var;
        var.colour = colour;
        var.raw = vv;
        var.tex = read_text(vv, "tex");
        var.thumb = read_text(vv, "thumb");
        if (!plain_asset_path(var.tex)) bad.add(vw, "\"tex\" is not a relative asset path");
        if (has_key(vv, "thumb") && !plain_asset_path(var.thumb))
          bad.add(vw, "\"thumb\" is not a relative asset path");
        const Value& off = member(vv, "off");
        if (!off.is_null()) {
          std::optional<int> x, y;
          // The comma keeps both assignments under the one condition. If either number is bad,
          // neither offset is changed.
          if (off.is_array() && off.size() == 2) x = whole_in(off[0], -100000, 100000), y = whole_in(off[1], -100000, 100000);
          if (x && y) {
            var.off_x = *x, var.off_y = *y;
          } else {
            bad.add(vw, "\"off\" is not [x, y] in whole numbers");
          }
        }
        const Value& cy = member(vv, "crown_y");
        if (!cy.is_null()) {
          var.crown_y = whole_in(cy, -100000, 100000);
          if (!var.crown_y) bad.add(vw, "\"crown_y\" is not a whole number");
        }
        p.variants.push_back(std::move(var));
      }
      // The first piece with an id owns the index entry, so piece and price answer with that one.
      // A duplicate still joins the list, where variant_of can reach it if the first has no
      // variants.
      if (sd.by_id.count(p.id)) {
        bad.add(pw, "duplicate id " + in_quotes(p.id));
      } else {
        // The size before the push_back below is the position the piece will take. A position
        // stays right when the vector grows, where a pointer would not.
        sd.by_id.emplace(p.id, sd.pieces.size());
      }
      sd.pieces.push_back(std::move(p));
    }
  }

  // Colour families.
  const Value& colors = member(root, "colors");
  if (!colors.is_null() && !colors.is_object()) bad.add("colors", "not an object");
  for (const auto& [family, list] : object_at(root, "colors").items()) {
    // Created before the kind is checked, so a family that is not an array exists without ids and
    // is not reported a second time as missing.
    FamilyData& fd = cat.families_[family];
    if (!list.is_array()) {
      bad.add("colors." + family, "not an array");
      continue;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string cw = "colors." + family + "[" + std::to_string(i) + "]";
      const std::string id = read_text(list[i], "id");
      if (id.empty()) {
        bad.add(cw, "no text \"id\"");
        continue;
      }
      if (id.find('~') != std::string::npos) bad.add(cw, "id " + in_quotes(id) + " contains \"~\"");
      // The first entry with an id wins; a repeated one is dropped together with its accent.
      if (std::find(fd.ids.begin(), fd.ids.end(), id) != fd.ids.end()) {
        bad.add(cw, "duplicate id " + in_quotes(id));
        continue;
      }
      fd.ids.push_back(id);
      if (has_key(list[i], "accent")) {
        auto c = parse_color(read_text(list[i], "accent"));
        if (c) {
          fd.accents.emplace(id, *c);
        } else {
          bad.add(cw, "\"accent\" is not a colour");
        }
      }
    }
  }
  for (const auto& [key, family] : rules.colour_keys)
    if (!cat.families_.count(family) && cat.loaded_) bad.add("colors", "no family " + in_quotes(family));

  // Optional slots.
  for (const Value& v : member(root, "optional").is_array() ? member(root, "optional") : Value::array()) {
    if (!v.is_string()) {
      bad.add("optional", "an entry is not a text");
      continue;
    }
    cat.optional_.push_back(v.get<std::string>());
  }

  // The default config gives the keys of every config.
  const Value& def = member(root, "default");
  if (!def.is_null() && !def.is_object()) bad.add("default", "not an object");
  for (const auto& [key, v] : object_at(root, "default").items()) {
    KeyData kd;
    // The rules decide the kind of key: one listed there takes a colour id from a family, any
    // other takes a piece id from the slot of the same name.
    for (const auto& [ck, fam] : rules.colour_keys)
      if (ck == key) kd.family = fam;
    kd.optional = std::find(cat.optional_.begin(), cat.optional_.end(), key) != cat.optional_.end();
    // These pointers refer to entries inside families_ and slots_. Both must be filled by now, and
    // the entries must stay in place for as long as valid_at uses them.
    if (auto f = cat.families_.find(kd.family); !kd.family.empty() && f != cat.families_.end()) kd.colours = &f->second;
    if (auto sl = cat.slots_.find(key); kd.family.empty() && sl != cat.slots_.end()) kd.slot = &sl->second;
    // The position is taken before the pushes below. keys_, key_data_ and defaults_ grow together,
    // so one index serves all three.
    cat.key_index_.emplace(key, int(cat.keys_.size()));
    cat.keys_.push_back(key);
    cat.key_data_.push_back(kd);
    cat.defaults_.push_back(v.is_string() ? v.get<std::string>() : std::string());
    if (kd.family.empty() && !cat.slots_.count(key)) bad.add("default." + key, "no slot of that name");
  }
  // normalized starts from these values, so a bad default would show up in any config that does
  // not override it.
  for (size_t i = 0; i < cat.keys_.size(); ++i) {
    if (!cat.valid(cat.keys_[i], cat.defaults_[i]))
      bad.add("default." + cat.keys_[i], "value " + in_quotes(cat.defaults_[i]) + " is not valid for the key");
  }
  // Holds positions ordered by key name: with the default keys "hat" and "body" it becomes 1, 0.
  // This makes key_text independent of the order of the default object.
  cat.sorted_keys_.resize(cat.keys_.size());
  for (size_t i = 0; i < cat.keys_.size(); ++i) cat.sorted_keys_[i] = int(i);
  std::sort(cat.sorted_keys_.begin(), cat.sorted_keys_.end(),
            [&](int a, int b) { return cat.keys_[size_t(a)] < cat.keys_[size_t(b)]; });

  // The field order of the packed text: every key once, so that unpacking a
  // packed config gives the config back.
  std::vector<bool> seen(cat.keys_.size(), false);
  for (const Value& v : member(root, "order").is_array() ? member(root, "order") : Value::array()) {
    const int k = v.is_string() ? cat.key_index(v.get_ref<const std::string&>()) : -1;
    if (k < 0) {
      bad.add("order", "entry " + v.dump() + " is no key of the default");
    } else if (seen[size_t(k)]) {
      bad.add("order", "key " + in_quotes(cat.keys_[size_t(k)]) + " listed twice");
    } else {
      seen[size_t(k)] = true;
    }
    // An unknown entry is stored as -1 to hold its place. packed writes an empty field for it and
    // unpacked passes over one, so the fields after it keep their positions.
    cat.order_.push_back(k);
  }
  // A key missing from the order would not be written by packed and would come back as its
  // default.
  for (size_t k = 0; k < seen.size(); ++k)
    if (!seen[k]) bad.add("order", "key " + in_quotes(cat.keys_[k]) + " missing");

  // Presets: complete, valid configs.
  if (rules.reads_presets) {
    for (const auto& [id, pv] : object_at(root, "presets").items()) {
      const std::string pw = "presets." + id;
      if (!pv.is_object()) {
        bad.add(pw, "not an object");
        continue;
      }
      if (id.find('~') != std::string::npos) bad.add(pw, "id contains \"~\"");
      for (size_t i = 0; i < cat.keys_.size(); ++i) {
        const Value& v = member(pv, cat.keys_[i]);
        if (!v.is_string()) {
          bad.add(pw, "key " + in_quotes(cat.keys_[i]) + " missing");
        } else if (!cat.valid(cat.keys_[i], v.get_ref<const std::string&>())) {
          bad.add(pw + "." + cat.keys_[i], "value " + in_quotes(v.get_ref<const std::string&>()) + " is not valid");
        }
      }
      for (const auto& [key, v] : pv.items())
        if (cat.key_index(key) < 0) bad.add(pw, "key " + in_quotes(key) + " is no key of the default");
      // Missing or invalid values are replaced by the defaults here, so the stored preset has a
      // value for each key even when problems were reported above.
      cat.presets_.emplace(id, cat.normalized(pv));
    }
  }

  // Composition.
  cat.canvas_ = rules.default_canvas;
  if (has_key(root, "canvas")) {
    const Value& c = member(root, "canvas");
    std::optional<int> w, h;
    if (c.is_array() && c.size() == 2) w = whole_in(c[0], 1, 4096), h = whole_in(c[1], 1, 4096);
    if (w && h) {
      cat.canvas_ = {*w, *h};
    } else {
      bad.add("canvas", "not [width, height] in whole numbers from 1 to 4096");
    }
  }
  if (rules.reads_head) {
    cat.head_ = {0, 0, 400, 400};
    if (has_key(root, "head")) {
      const Value& r = member(root, "head");
      std::optional<int> x, y, w, h;
      if (r.is_array() && r.size() == 4)
        x = whole_in(r[0], -4096, 4096), y = whole_in(r[1], -4096, 4096), w = whole_in(r[2], 1, 4096),
        h = whole_in(r[3], 1, 4096);
      if (x && y && w && h) {
        cat.head_ = {*x, *y, *w, *h};
      } else {
        bad.add("head", "not [x, y, width, height] in whole numbers, the size from 1 to 4096");
      }
    }
  }
  for (const Value& v : member(root, "layers").is_array() ? member(root, "layers") : Value::array()) {
    // A bad layer is dropped, not given a placeholder as a bad entry of "order" is. The test needs
    // the slots already read.
    if (!v.is_string() || !cat.slots_.count(v.get_ref<const std::string&>())) {
      bad.add("layers", "entry " + v.dump() + " is no slot");
      continue;
    }
    cat.layers_.push_back(v.get<std::string>());
  }
  return cat;
}

// --- lookups ---------------------------------------------------------------------------------

const std::vector<Piece>* CosmeticCatalog::slot(std::string_view name) const {
  // The pointer leads into this catalog and must not be used once the catalog is replaced. Null
  // means an unknown slot, while a known slot without usable pieces gives an empty list.
  auto it = slots_.find(name);
  return it == slots_.end() ? nullptr : &it->second.pieces;
}

// Goes through the id index, so of several pieces with one id it gives the first.
const Piece* CosmeticCatalog::piece(std::string_view slot, std::string_view id) const {
  auto it = slots_.find(slot);
  if (it == slots_.end()) return nullptr;
  auto p = it->second.by_id.find(id);
  return p == it->second.by_id.end() ? nullptr : &it->second.pieces[p->second];
}

// Answers from the document as written, so it also lists entries that read left out; slot gives
// the parsed pieces.
Value CosmeticCatalog::pieces(std::string_view slot) const {
  const Value& list = member(object_at(object_at(root_, "slots"), slot), "pieces");
  return list.is_array() ? list : Value::array();
}

Value CosmeticCatalog::colors(std::string_view family) const {
  const Value& list = member(object_at(root_, "colors"), family);
  return list.is_array() ? list : Value::array();
}

bool CosmeticCatalog::optional(std::string_view slot) const {
  return std::find(optional_.begin(), optional_.end(), slot) != optional_.end();
}

std::string CosmeticCatalog::color_key(std::string_view slot) const {
  for (const auto& [s, key] : rules_.slot_colour_keys)
    if (s == slot) return key;
  return "";
}

// Follows two tables of the rules, from slot to colour key and from that key to its family. The
// text is empty when no family is found.
std::string CosmeticCatalog::color_family(std::string_view slot) const {
  const std::string key = color_key(slot);
  for (const auto& [k, family] : rules_.colour_keys)
    if (k == key) return family;
  return "";
}

const Variant* CosmeticCatalog::variant_of(std::string_view slot, std::string_view piece_id,
                                            std::string_view colour) const {
  auto it = slots_.find(slot);
  if (it == slots_.end()) return nullptr;
  // Pieces of that id in file order; one without variants is passed over.
  for (const Piece& p : it->second.pieces) {
    if (p.id != piece_id || p.variants.empty()) continue;
    // The exact colour wins, then the variant with an empty colour name, then the first variant.
    // Asked for "blue", a piece with "red" and "" gives the "" one, and a piece with "red" alone
    // gives "red".
    const Variant* shared = nullptr;
    for (const Variant& v : p.variants) {
      if (v.colour == colour) return &v;
      if (v.colour.empty() && !shared) shared = &v;
    }
    return shared ? shared : &p.variants.front();
  }
  return nullptr;
}

int64_t CosmeticCatalog::price(std::string_view slot, std::string_view piece_id) const {
  const Piece* p = piece(slot, piece_id);
  // An unknown piece costs 0, just like a free one; a caller that must tell them apart asks piece
  // first.
  return p ? p->price : 0;
}

Rgba8 CosmeticCatalog::accent(std::string_view family, std::string_view colour_id) const {
  auto f = families_.find(family);
  if (f == families_.end()) return {};
  auto a = f->second.accents.find(colour_id);
  // A colour without an accent gives the same default value as an unknown family or colour.
  return a == f->second.accents.end() ? Rgba8{} : a->second;
}

// --- configs ---------------------------------------------------------------------------------

int CosmeticCatalog::key_index(std::string_view key) const {
  auto it = key_index_.find(key);
  return it == key_index_.end() ? -1 : it->second;
}

// Applies the rule of one key to one value. It shares its logic with valid_at, which works on data
// resolved by read, so a change to the rule belongs in both.
bool CosmeticCatalog::valid(std::string_view key, std::string_view value) const {
  const int k = key_index(key);
  if (k >= 0) return valid_at(size_t(k), value);
  // A key the default lacks: the same rule by its name.
  const bool is_optional = optional(key);
  if (rules_.optional_empty_first && value.empty() && is_optional) return true;
  for (const auto& [ck, fam] : rules_.colour_keys)
    if (ck == key) {
      auto f = families_.find(fam);
      return f != families_.end() && !value.empty() &&
             std::find(f->second.ids.begin(), f->second.ids.end(), value) != f->second.ids.end();
    }
  if (value.empty()) return is_optional;
  return piece(key, value) != nullptr;
}

// k must be a position from key_index, as it is not checked here.
bool CosmeticCatalog::valid_at(size_t k, std::string_view value) const {
  const KeyData& kd = key_data_[k];
  // This matters for optional colour keys: with the flag an empty value passes, without it the
  // colour branch below refuses it. A slot key gives the same answer either way.
  if (rules_.optional_empty_first && value.empty() && kd.optional) return true;
  if (!kd.family.empty()) {
    // A null pointer means the catalog lacks the family, so no value is valid for the key.
    if (!kd.colours || value.empty()) return false;
    return std::find(kd.colours->ids.begin(), kd.colours->ids.end(), value) != kd.colours->ids.end();
  }
  if (value.empty()) return kd.optional;
  return kd.slot && kd.slot->by_id.find(value) != kd.slot->by_id.end();
}

// Starts from the defaults and overrides only known keys with valid texts, so the result has one
// value per key whatever the input, even one that is not an object.
Normalized CosmeticCatalog::normalized(const Value& config) const {
  Normalized out = defaults_;
  if (!config.is_object()) return out;
  for (const auto& [key, v] : config.items()) {
    const int k = key_index(key);
    if (k < 0 || !v.is_string()) continue;
    const std::string& s = v.get_ref<const std::string&>();
    if (valid_at(size_t(k), s)) out[size_t(k)] = s;
  }
  return out;
}

// Matches fields to keys by their position in order_. With the order hat, cape, the text "h1~"
// offers "h1" to hat and an empty text to cape, and each is taken only if valid. A short text
// leaves the remaining keys at their defaults, and fields beyond the order are ignored.
Normalized CosmeticCatalog::unpacked(std::string_view packed) const {
  Normalized out = defaults_;
  size_t index = 0, start = 0;
  while (index < order_.size()) {
    const size_t cut = packed.find('~', start);
    const std::string_view field = packed.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
    const int k = order_[index];
    if (k >= 0 && valid_at(size_t(k), field)) out[size_t(k)] = field;
    ++index;
    // Checked after the field is used, so the last one counts, and an empty text still offers one
    // empty field to the first key.
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  return out;
}

std::string CosmeticCatalog::packed(const Normalized& config) const {
  std::string out;
  for (size_t i = 0; i < order_.size(); ++i) {
    // The separator is written even around empty fields, because unpacking relies on counting
    // them.
    if (i) out += '~';
    const int k = order_[i];
    if (k >= 0 && size_t(k) < config.size()) out += config[size_t(k)];
  }
  return out;
}

Value CosmeticCatalog::to_value(const Normalized& config) const {
  Value out = Value::object();
  for (size_t i = 0; i < keys_.size() && i < config.size(); ++i) out[keys_[i]] = config[i];
  return out;
}

std::string CosmeticCatalog::key_text(const Normalized& config) const {
  std::string out;
  append_key_text(config, out);
  return out;
}

// Appends to the caller's text, so the config can follow something already there. The form is
// "body=b1|hat=h2", in key order, so equal configs give equal texts.
void CosmeticCatalog::append_key_text(const Normalized& config, std::string& out) const {
  // Only an estimate to save reallocations; longer values still fit.
  out.reserve(out.size() + 20 * keys_.size());
  bool first = true;
  for (int k : sorted_keys_) {
    if (!first) out += '|';
    first = false;
    out += keys_[size_t(k)];
    out += '=';
    if (size_t(k) < config.size()) out += config[size_t(k)];
  }
}

// The result refers into the given config, or to the shared empty text when the key is unknown or
// the config too short, so the config must outlive its use.
const std::string& CosmeticCatalog::value(const Normalized& config, std::string_view key) const {
  const int k = key_index(key);
  return k >= 0 && size_t(k) < config.size() ? config[size_t(k)] : empty_text();
}

// Gives the preset as the document has it, possibly with keys missing; preset_normalized gives the
// completed form.
const Value* CosmeticCatalog::preset(std::string_view id) const {
  if (!rules_.reads_presets) return nullptr;
  const Value& p = member(object_at(root_, "presets"), id);
  return p.is_object() ? &p : nullptr;
}

const Normalized* CosmeticCatalog::preset_normalized(std::string_view id) const {
  auto it = presets_.find(id);
  return it == presets_.end() ? nullptr : &it->second;
}

// --- the store -------------------------------------------------------------------------------

CatalogStore::CatalogStore(CatalogRules rules, std::string file_name, std::string missing_warning)
    : rules_(std::move(rules)), file_name_(std::move(file_name)), missing_warning_(std::move(missing_warning)) {}

// Returns the kept catalog once one is loaded. Until then each call tries the file again, so a
// file that appears later is picked up without a restart.
const CosmeticCatalog& CatalogStore::get() {
  if (catalog_.loaded()) return catalog_;
  // An empty path means the named file in the packaged data folder.
  const std::string path = path_.empty() ? packaged_data_dir() + "/" + file_name_ : path_;
  const std::optional<std::string> text = read_whole_file(path);
  if (!text) {
    // Since failed loads are retried on each call, the flag limits the warning to one until
    // set_path clears it.
    if (!warned_) std::fprintf(stderr, "%s\n", missing_warning_.c_str());
    warned_ = true;
    return catalog_;
  }
  // Cleared so that a repeated attempt does not pile up the problems of earlier ones.
  errors_.clear();
  const Value root = parse_json(*text);
  if (root.is_discarded()) {
    errors_.push_back(file_name_ + ": not valid JSON");
    return catalog_;
  }
  if (!root.is_object()) {
    errors_.push_back(file_name_ + ": top level: not a JSON object");
    return catalog_;
  }
  CosmeticCatalog read = CosmeticCatalog::read(root, rules_, errors_);
  for (const std::string& e : errors_) std::fprintf(stderr, "[cosmetics] %s\n", e.c_str());
  // Problems alone do not keep a catalog from being used. An empty object does, and the next call
  // then reads the file again.
  if (read.loaded()) catalog_ = std::move(read);
  return catalog_;
}

// Drops the old catalog at once and leaves loading to the next get. Pointers to its pieces,
// variants and presets must not be used after this.
void CatalogStore::set_path(std::string path) {
  path_ = std::move(path);
  warned_ = false;
  catalog_ = CosmeticCatalog();
  errors_.clear();
}

}  // namespace vh::cosmetics
