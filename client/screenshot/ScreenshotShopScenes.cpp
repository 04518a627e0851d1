/*
 * Fills the shop page with a fixed catalogue, wallet and king, and opens one of its sections or
 * the chest window over it. Each scene runs the same path: the page and its catalogue first, then
 * the scene's own section or window, and the king last. The helper that opens the shop returns
 * null when there are no menus, and the steps after it accept that null, so a scene then does
 * nothing. The data functions build a new Value on each call and share no state.
 */
#include "client/screenshot/ScreenshotShopScenes.h"

#include "client/app/ClientMain.h"
#include "client/cosmetics/KingAvatar.h"
#include "client/screenshot/ScreenshotTool.h"

namespace vh::client {

namespace {


// The lines and prices are taken by value and moved into the result, so a caller's temporaries are
// not copied again. A pack is used up when bought reaches limit: sac_or.1 has 1 of 1, while
// coffre_bois.1 has 1 of 3 and two left.
Value pack(const char* id, const char* name, const char* art, Value lines, Value prices, int64_t limit,
           int64_t bought, bool fresh) {
  return Value{{"id", id},         {"name", name},     {"art", art},       {"lines", std::move(lines)},
               {"prices", std::move(prices)}, {"limit", limit}, {"bought", bought}, {"new", fresh}};
}

// The gold price decides for both currencies: at 0 the prices are an empty object and the trophy
// argument is dropped, as for king_base. An owned outfit with a gold price keeps its prices, as
// king_noble does with 900 gold and 40 trophies.
Value outfit(const char* id, const char* name, int64_t gold, int64_t trophy, bool owned, bool equipped) {
  Value prices = gold > 0 ? Value{{"gold", gold}, {"trophy", trophy}} : Value::object();
  return Value{{"id", id}, {"name", name}, {"prices", prices}, {"owned", owned}, {"equipped", equipped}};
}

/// The shop page on its packs, the catalogue shown over the logged-out
/// answer, then the staged king.
MenuScreens* staged_shop(ScreenshotTool& t) {
  // The null is passed on to the caller, which must test it before opening a section or a window.
  MenuScreens* m = t.menus();
  if (!m) return nullptr;
  m->show_page("shop");
  m->show_shop(staged_shop_catalog());
  return m;
}

// Accepts null, so the scenes can hand over the result of staged_shop without a test of their own.
void staged_king(MenuScreens* m) {
  if (m) m->show_king(m->context().kings->preset("king_valiant"), staged_king_pieces());
}

}  // namespace

Value staged_shop_catalog() {
  using A = Value;
  Value packs = Value::array({
      pack("coffre_bois.1", "Coffre de bois", "chest", A::array({"2 pièces de roi communes", "40 à 120 or"}),
           Value{{"gold", 250}}, 3, 1, false),
      pack("coffre_fer.1", "Coffre de fer", "chest", A::array({"2 pièces de roi rares", "3 diamants"}),
           Value{{"gems", 20}, {"gold", 900}}, 2, 0, true),
      pack("coffre_royal.1", "Coffre royal", "chest",
           A::array({"1 pièce épique", "1 pièce rare", "100 à 300 or"}), Value{{"gems", 45}}, 1, 0, true),
      pack("sac_or.1", "Sac d'or", "coin", A::array({"600 or"}), Value{{"gems", 25}}, 1, 1, false),
      pack("coffre_etendard.1", "Coffre du porte-étendard", "chest", A::array({"2 pièces d'étendard rares"}),
           Value{{"gems", 15}, {"gold", 700}}, 1, 0, false),
      pack("coffre_chene.1", "Coffre de chêne", "chest", A::array({"1 pièce de roi rare", "80 or"}),
           Value{{"gold", 500}}, 2, 0, false),
  });
  Value outfits = Value::array({
      outfit("king_base", "Le Roi", 0, 0, true, true),
      outfit("king_noble", "Le Noble", 900, 40, true, false),
      outfit("king_wise", "Le Sage", 1200, 60, false, false),
      outfit("king_valiant", "Le Vaillant", 1600, 80, false, false),
      outfit("king_sun", "Le Roi Soleil", 2500, 120, false, false),
      outfit("king_dread", "Le Redoutable", 3200, 150, false, false),
  });
  Value bundles = Value::array({
      Value{{"id", "gems_80"}, {"name", "Poignée de diamants"}, {"gems", 80}},
      Value{{"id", "gems_500"}, {"name", "Coffret de diamants"}, {"gems", 500}},
      Value{{"id", "gems_1200"}, {"name", "Trésor de diamants"}, {"gems", 1200}},
  });
  // The wallet sits between the prices: 1250 gold covers king_wise at 1200 but not king_valiant at
  // 1600, and 40 gems cover each gem-priced pack except coffre_royal.1 at 45. The countdown of
  // 19500 seconds is 5 hours and 25 minutes.
  return Value{{"balances", Value{{"gold", 1250}, {"gems", 40}, {"trophy", 312}}},
               {"expires_in", 19500},
               {"equipped_skin", "king_base"},
               {"packs", packs},
               {"outfits", outfits},
               {"gem_bundles", bundles}};
}

// An entry's type decides its keys: a piece names its family, slot, piece and rarity, while gold
// and gems carry an amount alone.
Value staged_chest_contents() {
  return Value::array({
      Value{{"type", "piece"}, {"family", "king"}, {"slot", "hair"}, {"piece", "hair_4"}, {"rarity", "common"},
            {"amount", 1}},
      Value{{"type", "piece"}, {"family", "king"}, {"slot", "beard"}, {"piece", "beard_2"}, {"rarity", "common"},
            {"amount", 1}},
      Value{{"type", "piece"}, {"family", "standard"}, {"slot", "flag"}, {"piece", "flag_4"}, {"rarity", "epic"},
            {"amount", 1}},
      Value{{"type", "gold"}, {"amount", 320}},
      Value{{"type", "gems"}, {"amount", 2}},
  });
}

// The keys are the slots of the king family, so the chest's banner flag has no place here. The
// chest's two king pieces, hair_4 and beard_2, are already in these lists.
Value staged_king_pieces() {
  return Value{{"hair", Value::array({"hair_4", "hair_1"})},     {"face", Value::array({"face_1", "face_2"})},
               {"beard", Value::array({"beard_1", "beard_2"})},  {"eyes", Value::array({"eyes_1", "eyes_2", "eyes_3"})},
               {"eyebrow", Value::array({"eyebrow_1"})},         {"nose", Value::array({"nose_1"})},
               {"mouth", Value::array({"mouth_1"})},             {"crown", Value::array({"crown_1", "crown_3"})},
               {"body", Value::array({"body_1", "body_2"})}};
}

void stage_shop(ScreenshotTool& t) { staged_king(staged_shop(t)); }

void stage_shopatelier(ScreenshotTool& t) {
  MenuScreens* m = staged_shop(t);
  // The section is opened once the catalogue is in place; staged_king stays outside the test
  // because it makes the same one itself.
  if (m) m->open_shop_section("workshop");
  staged_king(m);
}

void stage_shopgems(ScreenshotTool& t) {
  MenuScreens* m = staged_shop(t);
  if (m) m->open_shop_section("gems");
  staged_king(m);
}

void stage_shopreward(ScreenshotTool& t) {
  MenuScreens* m = staged_shop(t);
  // The id is that of a pack in the catalogue just shown, so renaming the pack there means
  // changing it here too.
  if (m) m->show_pack_reward("coffre_fer.1", staged_chest_contents());
  staged_king(m);
}

}  // namespace vh::client
