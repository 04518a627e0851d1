#pragma once
// A cosmetic catalogue (the king's pieces or the banner's) as read from its
// data file: slots of pieces with prices and per-colour variants, colour
// families, the default config and its keys, the field order of the packed
// text, the optional slots, named presets and the composition's canvas,
// layer order and head region; plus the one validity rule that turns any
// input into a complete valid config.
//
// Pure C++ over the tree's Value type, with no pictures, so the backend's
// shop and saves can link the same catalogue and rules. Readers never throw:
// a missing or bad value reads as the default, and the problems of a file
// are listed as texts when it is read.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Value.h"

namespace vh::cosmetics {

/// An 8-bit colour with straight alpha.
struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(Rgba8, Rgba8) = default;
};

/// A colour text: "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa" (the '#' may be
/// left out), or a colour name ("red", "gold", "transparent"...); nothing
/// when the text is none of those.
std::optional<Rgba8> parse_color(std::string_view text);

/// One picture of a piece, for one colour (or for every colour: "").
struct Variant {
  std::string colour;
  std::string tex;
  std::string thumb;
  int off_x = 0, off_y = 0;
  std::optional<int> crown_y;
  Value raw;  // the entry as written in the file
};

struct Piece {
  std::string id;
  int64_t price = 0;
  std::vector<Variant> variants;
  Value raw;
};

/// What differs between the king's rules and the banner's.
struct CatalogRules {
  std::string file_name;  // named in every problem found
  /// Colour keys of a config and the colour family each one names.
  std::vector<std::pair<std::string, std::string>> colour_keys;
  /// Slots drawn in a colour, and the config's colour key that gives it.
  std::vector<std::pair<std::string, std::string>> slot_colour_keys;
  /// The empty value is valid for an optional key before any other test
  /// (the banner's rule); otherwise colour keys never take the empty value.
  bool optional_empty_first = false;
  std::array<int, 2> default_canvas{600, 800};
  bool reads_presets = true;
  bool reads_head = true;
};

/// A config in the catalogue's key order: one value for each key of the
/// default config. Every value is valid for its key.
using Normalized = std::vector<std::string>;

/// The integer pixel rectangle of the head region.
struct Region {
  int x = 0, y = 0, w = 0, h = 0;
};

class CosmeticCatalog {
 public:
  /// An empty catalogue: every lookup gives its empty answer.
  CosmeticCatalog() = default;
  // Lookups keep pointers into the catalogue's own tables: move it, never copy it.
  CosmeticCatalog(CosmeticCatalog&&) = default;
  CosmeticCatalog& operator=(CosmeticCatalog&&) = default;
  CosmeticCatalog(const CosmeticCatalog&) = delete;
  CosmeticCatalog& operator=(const CosmeticCatalog&) = delete;

  /// Reads a catalogue from a parsed file. Every problem found is appended
  /// to `errors` as "<file>: <where>: <what>"; entries with problems are
  /// left out or replaced by their defaults, the rest is kept.
  static CosmeticCatalog read(const Value& root, const CatalogRules& rules, std::vector<std::string>& errors);

  /// True when the file held anything.
  bool loaded() const { return loaded_; }
  const Value& root() const { return root_; }

  // --- pieces and colours ------------------------------------------------------------------
  /// The slot's pieces in file order; null for a slot the catalogue lacks.
  const std::vector<Piece>* slot(std::string_view name) const;
  const Piece* piece(std::string_view slot, std::string_view id) const;
  /// The raw piece entries of a slot ([] when it lacks the slot).
  Value pieces(std::string_view slot) const;
  /// The raw colour entries of a family ([] when it lacks the family).
  Value colors(std::string_view family) const;
  bool optional(std::string_view slot) const;
  /// The config's colour key that colours a slot ("" for none).
  std::string color_key(std::string_view slot) const;
  /// The colour family of a slot ("" for none).
  std::string color_family(std::string_view slot) const;
  /// The variant of a piece for a colour: that colour's, else the shared
  /// one (""), else the first; null when the slot holds no such piece.
  const Variant* variant_of(std::string_view slot, std::string_view piece_id, std::string_view colour) const;
  /// The piece's price; 0 when it has none or is unknown.
  int64_t price(std::string_view slot, std::string_view piece_id) const;
  /// The parsed accent of a colour of a family; transparent when it has none.
  Rgba8 accent(std::string_view family, std::string_view colour_id) const;

  // --- configs -------------------------------------------------------------------------------
  /// Keys of the default config, in file order.
  const std::vector<std::string>& keys() const { return keys_; }
  /// Index of a key in `keys()`; -1 when it is no key.
  int key_index(std::string_view key) const;
  /// Whether `value` may stand under `key`.
  bool valid(std::string_view key, std::string_view value) const;
  /// The default config.
  const Normalized& defaults() const { return defaults_; }
  /// Any value read as a config: each key of the default takes the input's
  /// text under that key when it is valid, else the default's value.
  Normalized normalized(const Value& config) const;
  /// A packed text read field by field in the `order` of the file; missing,
  /// surplus and invalid fields leave the default's values.
  Normalized unpacked(std::string_view packed) const;
  /// The values in `order`, joined by "~".
  std::string packed(const Normalized& config) const;
  /// The config as a dictionary in key order.
  Value to_value(const Normalized& config) const;
  /// Keys in ascending text order, each "key=value", joined by "|": equal
  /// for configs that normalise alike, so it keys the picture caches.
  std::string key_text(const Normalized& config) const;
  /// Appends `key_text(config)` to `out`.
  void append_key_text(const Normalized& config, std::string& out) const;
  /// A value of a config by key ("" when it is no key).
  const std::string& value(const Normalized& config, std::string_view key) const;

  /// The preset exactly as written; null when there is no such preset.
  const Value* preset(std::string_view id) const;
  /// The preset normalised; null when there is no such preset.
  const Normalized* preset_normalized(std::string_view id) const;

  // --- composition -------------------------------------------------------------------------
  std::array<int, 2> canvas() const { return canvas_; }
  Region head() const { return head_; }
  const std::vector<std::string>& layers() const { return layers_; }

 private:
  struct SlotData {
    std::vector<Piece> pieces;
    std::unordered_map<std::string, size_t, IdHash, std::equal_to<>> by_id;  // first piece of each id
  };
  struct FamilyData {
    std::vector<std::string> ids;
    std::unordered_map<std::string, Rgba8, IdHash, std::equal_to<>> accents;
  };
  struct KeyData {
    std::string family;  // colour family for a colour key, else ""
    bool optional = false;
    const SlotData* slot = nullptr;      // the slot of a piece key
    const FamilyData* colours = nullptr;  // the family of a colour key
  };

  bool loaded_ = false;
  Value root_;
  CatalogRules rules_;
  std::unordered_map<std::string, SlotData, IdHash, std::equal_to<>> slots_;
  std::unordered_map<std::string, FamilyData, IdHash, std::equal_to<>> families_;
  std::vector<std::string> optional_;
  std::vector<std::string> keys_;
  std::vector<KeyData> key_data_;
  std::unordered_map<std::string, int, IdHash, std::equal_to<>> key_index_;
  bool valid_at(size_t key, std::string_view value) const;

  std::unordered_map<std::string, Normalized, IdHash, std::equal_to<>> presets_;
  std::vector<int> order_;         // key index per field of the packed text (-1: no key)
  std::vector<int> sorted_keys_;   // key indices in ascending key order
  Normalized defaults_;
  std::array<int, 2> canvas_{600, 800};
  Region head_{0, 0, 400, 400};
  std::vector<std::string> layers_;
};

/// One catalogue file loaded on first use and kept by its owner: while
/// the catalogue is empty every call tries the file again; a missing file is
/// reported once with `missing_warning`.
class CatalogStore {
 public:
  CatalogStore(CatalogRules rules, std::string file_name, std::string missing_warning);
  /// The catalogue, loading it first when it is still empty.
  const CosmeticCatalog& get();
  /// Reads another file from now on; forgets the catalogue and the
  /// warning. An empty path goes back to the packaged data folder.
  void set_path(std::string path);
  /// Problems found in the file last read (parse errors included).
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  CatalogRules rules_;
  std::string file_name_, missing_warning_, path_;
  bool warned_ = false;
  CosmeticCatalog catalog_;
  std::vector<std::string> errors_;
};

}  // namespace vh::cosmetics
