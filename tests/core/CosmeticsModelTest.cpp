// The king and banner models on the shipped catalogues and on small broken
// ones: normalisation, the packed texts read back from good and bad input,
// prices, presets, accents, colour texts, the catalogue checks and the
// bounded cache the pictures are kept in.

#include <gtest/gtest.h>

#include <set>

#include "core/CosmeticCatalog.h"
#include "core/KingModel.h"
#include "core/LruCache.h"
#include "core/StandardModel.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {


using cosmetics::parse_color;
using cosmetics::Rgba8;
using testing_support::ScratchDir;

// The build supplies the folder as a macro that expands to a string literal. The text is set up
// before main runs, in time for the fixtures that add file names to it.
const std::string DATA = VH_SOURCE_DATA_DIR;

// GoogleTest builds a new fixture for each test, so both catalogues are loaded afresh and no test
// sees a model used by another.
class Cosmetics : public ::testing::Test {
 protected:
  const KingModel king{DATA + "/king_pieces.json"};
  const StandardModel standard{DATA + "/standard.json"};

  /// The default king with some keys changed.
  Value king_with(std::initializer_list<std::pair<const char*, const char*>> changes) const {
    // Sets the values as given, without asking the model whether they exist. That lets it build
    // the wrong input as well as the expected result.
    Value c = king.default_config();
    for (const auto& [k, v] : changes) c[k] = v;
    return c;
  }
  /// Every key at the last piece of its slot or the last colour of its family.
  Value last_of_everything() const {
    // The config is held in a local because items() merely refers to the object it walks, which
    // has to outlive the loop.
    const Value def = king.default_config();
    Value c = def;
    for (const auto& [key, v] : def.items()) {
      // Three keys are colours, and hair_color belongs to the family called "hair". The key "hair"
      // itself is a slot of pieces, so it must get an empty family here and not be matched by the
      // family's name.
      const std::string family = key == "skin" ? "skin" : key == "hair_color" ? "hair" : key == "outfit" ? "outfit" : "";
      const Value list = family.empty() ? king.pieces(key) : king.colors(family);
      // back() needs a list with at least one entry, so each key of the default must have a piece
      // or a colour in the shipped catalogue.
      c[key] = read_text(list.back(), "id");
    }
    return c;
  }
};

TEST_F(Cosmetics, ShippedCataloguesLoadWithoutProblems) {
  EXPECT_TRUE(king.ready());
  EXPECT_TRUE(standard.ready());
  // Comparing with an empty list, rather than testing for emptiness, prints the reported problems
  // when this fails.
  EXPECT_EQ(king.load_errors(), std::vector<std::string>{});
  EXPECT_EQ(standard.load_errors(), std::vector<std::string>{});
  // The keys of a king: three colours and the choosable slots; never the
  // layers that follow from the others.
  std::vector<std::string> keys;
  const Value def = king.default_config();
  for (const auto& [k, v] : def.items()) keys.push_back(k);
  // The order matters as well as the names: it is the order of the fields in a packed text. Adding
  // or moving a key shifts the fields of texts packed earlier.
  EXPECT_EQ(keys, (std::vector<std::string>{"skin", "hair_color", "outfit", "face", "eyes", "eyebrow", "nose",
                                            "mouth", "beard", "hair", "crown", "body", "marks", "accessory"}));
  // Fourteen keys give fourteen fields and thirteen separators. The text ends in two separators
  // because marks and accessory are empty by default.
  EXPECT_EQ(king.pack(king.default_config()),
            "clair~chatain~bleu~face_1~eyes_1~eyebrow_1~nose_1~mouth_1~beard_1~hair_4~crown_1~body_1~~");
  EXPECT_EQ(standard.pack(Value("")), "flag_1~bleu~pole_1~emblem_star");
}

TEST_F(Cosmetics, KingPackedTextsReadBackFromGoodAndBadInput) {
  const Value def = king.default_config();
  const std::string def_packed = king.pack(def);
  struct Case {
    const char* name;
    std::string packed;
    Value expected;
  };
  const Value last = last_of_everything();
  // Fields are read by position and each one falls back alone. In
  // "rouge~chatain~bleu~face_99~eyes_2" the unknown skin and face take their defaults while eyes_2
  // is kept. Fields that are absent take the default, and surplus ones are ignored. An empty field
  // is kept for beard, marks and accessory, which are optional, and replaced for the others. A
  // piece counts just in its own slot, so hair_1 in the place of the face gives the default face.
  const std::vector<Case> cases = {
      {"the empty text", "", def},
      {"the default", def_packed, def},
      {"every slot at its last piece", king.pack(last), last},
      {"a preset", king.pack(king.preset("king_dread")), king.preset("king_dread")},
      {"an unknown face and colour", "rouge~chatain~bleu~face_99~eyes_2", king_with({{"eyes", "eyes_2"}})},
      {"truncated after the hair colour", "hale~roux", king_with({{"skin", "hale"}, {"hair_color", "roux"}})},
      {"one field too many", def_packed + "~acc_1", def},
      {"many surplus fields", def_packed + std::string(5000, '~') + "x", def},
      {"an empty required field", "~chatain~bleu~", def},
      {"the optional beard left empty", "clair~chatain~bleu~face_1~eyes_1~eyebrow_1~nose_1~mouth_1~~hair_4",
       king_with({{"beard", ""}})},
      {"only separators", "~~~~~~~~~~~~~~~~~~~~", king_with({{"beard", ""}, {"marks", ""}, {"accessory", ""}})},
      {"another form of text", "v2|face_2|hair_1~", def},
      {"a path in place of a piece", "clair~chatain~bleu~../../../etc/passwd~eyes_1", def},
      {"a piece of another slot", "clair~chatain~bleu~hair_1~eyes_1", def},
      {"bytes that are no text", std::string("clair~") + "\xff\xfe" + "~bleu~face_2", king_with({{"face", "face_2"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value got = king.unpack(c.packed);
    EXPECT_TRUE(same_value(got, c.expected)) << got.dump() << "\nexpected " << c.expected.dump();
    // What comes out is always complete and packs to a text that reads back to itself.
    EXPECT_EQ(got.size(), def.size());
    EXPECT_TRUE(same_value(king.unpack(king.pack(got)), got));
  }
}

TEST_F(Cosmetics, KingSourcesAndNormalisation) {
  const Value def = king.default_config();
  // A source may be a text or another kind of value. An empty text, an unknown name, null and a
  // number each end at the default instead of failing.
  EXPECT_TRUE(same_value(king.config_of(Value("")), def));
  EXPECT_TRUE(same_value(king.config_of(Value("king_nobody")), def));
  EXPECT_TRUE(same_value(king.config_of(Value()), def));
  EXPECT_TRUE(same_value(king.config_of(Value(42)), def));
  // Walks the presets found in the catalogue itself, so one added there is tested without a change
  // here. The id, the packed text and the full config must lead to the same king.
  for (const auto& [id, stored] : object_at(king.catalog().root(), "presets").items()) {
    SCOPED_TRACE(id);
    const Value preset = king.preset(id);
    EXPECT_EQ(preset.size(), def.size());
    EXPECT_TRUE(same_value(king.unpack(king.pack(preset)), preset));
    EXPECT_TRUE(same_value(king.config_of(Value(id)), preset));
    EXPECT_TRUE(same_value(king.config_of(Value(king.pack(preset))), preset));
    EXPECT_TRUE(same_value(king.config_of(preset), preset));
    // With an alpha of 0 the accent would be invisible.
    EXPECT_GT(king.accent(preset).a, 0);
  }
  struct Case {
    const char* name;
    Value input;
    Value expected;
  };
  // "ears" names a layer that is derived from other keys and "wings" names no slot, so normalising
  // must drop both.
  Value extra = def;
  extra["ears"] = "ears_1";
  extra["wings"] = "big";
  Value typed = def;
  typed["face"] = 3;
  // The array holds a valid id, but it is not unwrapped: a value that is not a text gives way to
  // the default.
  typed["eyes"] = Value::array({"eyes_2"});
  // An empty text means "none" for the optional beard and is kept. A colour has no such choice, so
  // an empty skin or outfit becomes the default again.
  const std::vector<Case> cases = {
      {"no beard stays beardless", king_with({{"beard", ""}}), king_with({{"beard", ""}})},
      {"an unknown hair", king_with({{"hair", "hair_77"}}), def},
      {"an empty colour", king_with({{"skin", ""}, {"outfit", ""}}), def},
      {"an unknown colour", king_with({{"hair_color", "vert"}}), def},
      {"not a dictionary", Value::array({1, 2}), def},
      {"extra keys", extra, def},
      {"values that are not texts", typed, def},
      {"missing keys", Value{{"crown", "crown_4"}}, king_with({{"crown", "crown_4"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(same_value(king.normalize(c.input), c.expected)) << king.normalize(c.input).dump();
  }
  // A handed-out config is the caller's own.
  Value mine = king.default_config();
  mine["face"] = "face_4";
  EXPECT_EQ(read_text(king.default_config(), "face"), "face_1");
}

TEST_F(Cosmetics, KingPricesVariantsAndColourKeys) {
  // The default hair is hair_4, hence its price of 0. Unknown pieces and unknown slots also answer
  // 0, so a price of 0 alone does not prove that a piece exists.
  EXPECT_EQ(king.price("hair", "hair_4"), 0);
  EXPECT_GT(king.price("hair", "hair_1"), 0);
  EXPECT_EQ(king.price("hair", "hair_99"), 0);
  EXPECT_EQ(king.price("wings", "hair_1"), 0);
  const Value def = king.default_config();
  for (const auto& [key, piece] : def.items()) {
    const std::string id = piece.get<std::string>();
    // Colours are not pieces of a slot, and an empty id means that an optional slot is unused, so
    // neither has a price to look up.
    if (key == "skin" || key == "hair_color" || key == "outfit" || id.empty()) continue;
    EXPECT_EQ(king.price(key, id), 0) << key << " of the default king is free";
  }
  // color_key names the key of the config that colours a layer, while color_family names the list
  // of colours in the catalogue. For hair these differ: "hair_color" is the key and "hair" the
  // family. A layer without a colour, such as the crown, answers an empty text.
  EXPECT_EQ(king.color_key("ears"), "skin");
  EXPECT_EQ(king.color_key("hair_back"), "hair_color");
  EXPECT_EQ(king.color_family("beard"), "hair");
  EXPECT_EQ(king.color_family("body"), "outfit");
  EXPECT_EQ(king.color_key("crown"), "");
  EXPECT_TRUE(king.optional("beard"));
  EXPECT_FALSE(king.optional("hair"));

  // Variant lookup: the colour's own, else the shared one; the layers that
  // follow from other keys.
  EXPECT_EQ(read_text(king.variant_of("face", "face_2", "brun"), "tex"), "king/face/face_2_brun.png");
  EXPECT_EQ(read_text(king.variant_of("crown", "crown_2", "brun"), "tex"), "king/crown/crown_2.png");
  EXPECT_TRUE(king.variant_of("face", "face_99", "brun").empty());
  const Value noble = king.preset("king_noble");  // long blond hair
  // This call takes the whole config, because the layer follows two other keys: the piece comes
  // from the hair and the colour from hair_color. The ears below follow the skin in the same way.
  // The default hair has no back layer, which gives an empty answer and not an error.
  EXPECT_EQ(read_text(king.variant("hair_back", noble), "tex"), "king/hair_back/hair_2_blond.png");
  EXPECT_TRUE(king.variant("hair_back", king.default_config()).empty());
  EXPECT_EQ(read_text(king.variant("ears", noble), "tex"), "king/ears/ears_1_rose.png");
  EXPECT_EQ(read_text(king.variant("beard", king_with({{"beard", "hairiness_1"}})), "tex"),
            "king/beard/hairiness_1.png");
  EXPECT_TRUE(king.variant("beard", noble).empty());
}

TEST_F(Cosmetics, BannerModel) {
  const Value def = standard.default_config();
  // Differs from the default in each of its four keys, so a field lost or swapped on the way
  // through pack and unpack would show.
  const Value skull{{"flag", "flag_3"}, {"cloth", "or"}, {"pole", "pole_2"}, {"emblem", "emblem_skull"}};
  EXPECT_TRUE(same_value(standard.unpack(standard.pack(skull)), skull));
  EXPECT_TRUE(same_value(standard.config_of(Value(standard.pack(skull))), skull));
  EXPECT_TRUE(same_value(standard.config_of(Value("")), def));

  // Spells out the four keys, so each expected banner is complete.
  auto banner = [&](const char* flag, const char* cloth, const char* pole, const char* emblem) {
    return Value{{"flag", flag}, {"cloth", cloth}, {"pole", pole}, {"emblem", emblem}};
  };
  // Read from the model so that the rows need not repeat the catalogue's defaults. The strings are
  // locals because the rows pass their c_str(), which is valid just while they live.
  const std::string d_flag = read_text(def, "flag"), d_cloth = read_text(def, "cloth"),
                    d_emblem = read_text(def, "emblem");
  struct Case {
    const char* name;
    Value source;
    Value expected;
  };
  // An absent field and an empty one differ. "flag_3~or~pole_2" has no fourth field and gets the
  // default emblem, while "flag_2~vert~pole_4~~flag_1~x" has an empty fourth field and keeps no
  // emblem; its last two fields are ignored. The cloth is not optional, so an empty one becomes
  // the default.
  const std::vector<Case> cases = {
      {"unknown flag and cloth", Value{{"flag", "flag_99"}, {"cloth", "rose"}, {"pole", "pole_2"}},
       banner(d_flag.c_str(), d_cloth.c_str(), "pole_2", d_emblem.c_str())},
      {"a plain cloth", Value{{"emblem", ""}}, banner(d_flag.c_str(), d_cloth.c_str(), "pole_1", "")},
      {"written before emblems", Value("flag_3~or~pole_2"), banner("flag_3", "or", "pole_2", d_emblem.c_str())},
      {"one field", Value("flag_5"), banner("flag_5", d_cloth.c_str(), "pole_1", d_emblem.c_str())},
      {"too many fields", Value("flag_2~vert~pole_4~~flag_1~x"), banner("flag_2", "vert", "pole_4", "")},
      {"an empty cloth", Value("flag_2~~pole_4"), banner("flag_2", d_cloth.c_str(), "pole_4", d_emblem.c_str())},
      {"every slot at its last piece", Value("flag_5~blanc~pole_4~emblem_sword"),
       banner("flag_5", "blanc", "pole_4", "emblem_sword")},
      {"a path for a pole", Value("flag_2~vert~/etc/passwd"), banner("flag_2", "vert", "pole_1", d_emblem.c_str())},
      {"not text", Value(7), def},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(same_value(standard.config_of(c.source), c.expected))
        << standard.config_of(c.source).dump();
  }

  // Prices: the starter flag and pole are free, every other one is not.
  for (const char* slot : {"flag", "pole"})
    for (const Value& p : standard.pieces(slot)) {
      const std::string id = read_text(p, "id");
      // The free piece is recognised by comparing with the default config, so a change of starter
      // in the catalogue must come with a change of prices.
      if (id == read_text(def, slot)) {
        EXPECT_EQ(standard.price(slot, id), 0) << id;
      } else {
        EXPECT_GT(standard.price(slot, id), 0) << id;
      }
    }
  EXPECT_GT(standard.accent(def).a, 0);
  EXPECT_EQ(standard.color_key("flag"), "cloth");
  EXPECT_EQ(standard.color_key("emblem"), "");
  // These are counts of the shipped catalogue and have to follow it when a colour or a group is
  // added.
  EXPECT_EQ(standard.colors().size(), 6u);
  EXPECT_EQ(standard.groups().size(), 4u);
}

TEST_F(Cosmetics, CatalogueProblemsAreNamedAndBadEntriesLeftOut) {
  ScratchDir dir;
  const Value broken = parse_json(R"({
    "slots": {
      "face": {"pieces": [
        {"id": "face_1", "variants": {"": {"tex": "king/face.png"}}},
        {"id": "face_1", "price": 5, "variants": {"": {"tex": "king/other.png"}}},
        {"id": "bad~id", "variants": {"": {"tex": "king/x.png"}}},
        {"id": "face_3", "price": -4, "variants": {"": {"tex": "../../secret.png", "off": [1]}}}
      ]},
      "hair": {"pieces": "none"}
    },
    "colors": {"skin": [{"id": "clair", "accent": "not a colour"}, {"id": "clair"}]},
    "default": {"skin": "clair", "face": "face_9"},
    "order": ["skin", "skin", "wings"],
    "canvas": [0, 10]
  })");
  // The file name matters: each expected message begins with it.
  testing_support::write_json_file(dir.file("king_pieces.json"), broken);
  const KingModel broken_king(dir.file("king_pieces.json"));
  const std::vector<std::string> errors = broken_king.load_errors();
  // The whole list is compared, so the order of the checks counts too: slots, colours, default,
  // order, canvas. One entry can give several messages, as face_3 does for its price, its path and
  // its offset. The order list names skin twice, has the unknown wings and lacks face, which makes
  // three messages. The canvas fails because its width of 0 is below 1.
  const std::vector<std::string> expected = {
      "king_pieces.json: slots.face.pieces[1]: duplicate id \"face_1\"",
      "king_pieces.json: slots.face.pieces[2]: id \"bad~id\" contains \"~\"",
      "king_pieces.json: slots.face.pieces[3]: \"price\" is not a whole number of at least 0",
      "king_pieces.json: slots.face.pieces[3].variants.\"\": \"tex\" is not a relative asset path",
      "king_pieces.json: slots.face.pieces[3].variants.\"\": \"off\" is not [x, y] in whole numbers",
      "king_pieces.json: slots.hair: no \"pieces\" array",
      "king_pieces.json: colors.skin[0]: \"accent\" is not a colour",
      "king_pieces.json: colors.skin[1]: duplicate id \"clair\"",
      "king_pieces.json: colors: no family \"hair\"",
      "king_pieces.json: colors: no family \"outfit\"",
      "king_pieces.json: default.face: value \"face_9\" is not valid for the key",
      "king_pieces.json: order: key \"skin\" listed twice",
      "king_pieces.json: order: entry \"wings\" is no key of the default",
      "king_pieces.json: order: key \"face\" missing",
      "king_pieces.json: canvas: not [width, height] in whole numbers from 1 to 4096",
  };
  EXPECT_EQ(errors, expected);
  // What is usable stays usable: the first face_1 answers, the price of a
  // bad one reads as 0.
  EXPECT_TRUE(broken_king.ready());
  EXPECT_EQ(read_text(broken_king.variant_of("face", "face_1", ""), "tex"), "king/face.png");
  EXPECT_EQ(broken_king.price("face", "face_3"), 0);
}

TEST_F(Cosmetics, MissingOrUnreadableCatalogueGivesEmptyAnswers) {
  ScratchDir dir;
  // The empty text stands for a missing file. The last text is valid JSON but a list, which must
  // be treated like an unreadable catalogue.
  for (const std::string& text : {std::string(), std::string("{ not json"), std::string("[1, 2]")}) {
    SCOPED_TRACE(text.empty() ? "missing" : text);
    const std::string path = dir.file("standard.json");
    // The rounds share one path, so the file of the previous round is removed first. Removing a
    // file that is not there is no error.
    std::filesystem::remove(path);
    if (!text.empty()) testing_support::write_text_file(path, text);
    const StandardModel banner(path);
    EXPECT_FALSE(banner.ready());
    EXPECT_TRUE(banner.default_config().empty());
    // Without a catalogue the model knows no keys, so even a config with a flag packs to an empty
    // text.
    EXPECT_EQ(banner.pack(Value{{"flag", "flag_2"}}), "");
    EXPECT_TRUE(banner.unpack("flag_2~or").empty());
    EXPECT_EQ(banner.accent(Value()), Rgba8{});
    EXPECT_TRUE(banner.pieces("flag").empty());
  }
  // The file is tried again while the catalogue is empty.
  const StandardModel banner(dir.file("standard.json"));
  EXPECT_FALSE(banner.ready());
  // About the smallest usable catalogue: one key, no slots. Its empty default is accepted because
  // flag is listed as optional.
  testing_support::write_text_file(dir.file("standard.json"), R"({"default": {"flag": ""}, "optional": ["flag"]})");
  // The model was built before the file existed and is const, yet it picks up the catalogue
  // without being rebuilt.
  EXPECT_TRUE(banner.ready());
  // One key means one field and no separator, and that field is empty.
  EXPECT_EQ(banner.pack(Value()), "");
}

TEST(CosmeticColours, HexCodesAndNames) {
  struct Case {
    const char* text;
    std::optional<Rgba8> expected;
  };
  // Codes have 3, 4, 6 or 8 hex digits, with the alpha last and 255 when absent. In the short
  // forms each digit is doubled: "#fa38" reads as ff, aa, 33, 88, which is 255, 170, 51, 136. Five
  // digits fit no form. Names ignore case and surrounding spaces, but a leading "#" demands hex
  // digits, so "#red" is refused.
  const std::vector<Case> cases = {
      {"#ff4a3d", Rgba8{255, 74, 61, 255}}, {"ff4a3d", Rgba8{255, 74, 61, 255}},
      {"#ff4a3d80", Rgba8{255, 74, 61, 128}}, {"#fa3", Rgba8{255, 170, 51, 255}},
      {"#fa38", Rgba8{255, 170, 51, 136}},  {"Gold", Rgba8{255, 215, 0, 255}},
      {" red ", Rgba8{255, 0, 0, 255}},     {"transparent", Rgba8{0, 0, 0, 0}},
      {"#ff4a3", std::nullopt},             {"#gg0000", std::nullopt},
      {"", std::nullopt},                   {"#red", std::nullopt},
      {"rouge", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_color(c.text), c.expected) << c.text;
}

TEST(CosmeticCache, KeepsTheSameObjectWithinTheBoundAndDropsTheLeastRecentlyUsed) {
  LruCache<std::shared_ptr<int>> cache(2);
  auto a = cache.put("a", std::make_shared<int>(1));
  auto b = cache.put("b", std::make_shared<int>(2));
  ASSERT_NE(cache.find("a"), nullptr);  // "a" is now the most recently used
  // Compares the shared pointers, so the cache must hand back the very object that was put in and
  // not an equal copy.
  EXPECT_EQ(*cache.find("a"), a);
  cache.put("c", std::make_shared<int>(3));  // drops "b"
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_FALSE(cache.contains("b"));
  ASSERT_TRUE(cache.find("a"));
  EXPECT_EQ(*cache.find("a"), a);
  EXPECT_TRUE(cache.contains("c"));
  // Replacing a key keeps one entry; lowering the bound drops the oldest.
  cache.put("c", std::make_shared<int>(4));
  // find gives a pointer to the stored shared_ptr, or null when the key is absent, hence the two
  // dereferences.
  EXPECT_EQ(**cache.find("c"), 4);
  // Lowering the bound evicts at once, without waiting for the next put. "c" was put and looked up
  // after the last use of "a", so "a" is the one that goes.
  cache.set_bound(1);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_TRUE(cache.contains("c"));
  cache.clear();
  EXPECT_EQ(cache.find("c"), nullptr);
}

}  // namespace
}  // namespace vh
