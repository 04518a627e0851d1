// The screenshot tool's scenes of the skins page: the king editor on its
// first tab and on its hair tab, the banner editor, the unit skins and the
// building skins, each with its prepared data.
#include "client/app/ClientMain.h"
#include "client/cosmetics/KingAvatar.h"
#include "client/screenshot/ScreenshotTool.h"

namespace vh::client {

namespace {


Value staged_balances() { return Value{{"gold", 1850}, {"gems", 65}, {"trophy", 312}}; }

/// The shop's reply as far as the skins page shows it: the wallets.
Value staged_shop() {
  return Value{{"balances", staged_balances()},
               {"expires_in", 6 * 3600 + 1200},
               {"equipped_skin", "king_valiant"},
               {"packs", Value::array()},
               {"outfits", Value::array()},
               {"gems", Value::array()}};
}

/// A ready-made king with a few pieces of each slot owned, none of the
/// marks and accessories.
void with_staged_king(MenuScreens& m) {
  const Value owned{{"hair", {"hair_3", "hair_1"}},     {"face", {"face_3"}},   {"beard", {"beard_2", "beard_3"}},
                    {"eyes", {"eyes_3"}},               {"eyebrow", {"eyebrow_3"}}, {"nose", {"nose_3"}},
                    {"mouth", {"mouth_3"}},             {"crown", {"crown_4", "crown_3"}}, {"body", {"body_3"}}};
  m.show_king(m.context().kings->preset("king_valiant"), owned);
}

void show_skins(MenuScreens& m) {
  m.show_page("skins");
  m.set_wallet(staged_balances());
}

}  // namespace

void stage_skins(ScreenshotTool& t) {
  MenuScreens* m = t.menus();
  if (!m) return;
  show_skins(*m);
  m->show_shop(staged_shop());
  with_staged_king(*m);
}

void stage_kinghair(ScreenshotTool& t) {
  stage_skins(t);
  if (MenuScreens* m = t.menus(); m && m->king_editor) m->king_editor->select_tab("coupe");
}

void stage_standard(ScreenshotTool& t) {
  MenuScreens* m = t.menus();
  if (!m) return;
  show_skins(*m);
  m->_select_skins_tab("etendard", "ÉTENDARD");
  m->show_standard(Value{{"flag", "flag_3"}, {"cloth", "pourpre"}, {"pole", "pole_2"}},
                   Value{{"flag", {"flag_1", "flag_3"}}, {"pole", {"pole_1", "pole_2"}}});
}

void stage_unitskins(ScreenshotTool& t) {
  if (MenuScreens* m = t.menus()) {
    show_skins(*m);
    m->_select_skins_tab("armee", "UNITÉS");
  }
}

void stage_bldskins(ScreenshotTool& t) {
  if (MenuScreens* m = t.menus()) {
    show_skins(*m);
    m->_select_skins_tab("batiment", "BÂTIMENTS");
  }
}

}  // namespace vh::client
