// The home screen headless: the home frame (card, banners, badge, play
// block, page switches, wide and compact layouts), the account dialog's
// states, hints and submissions, the options kept in step between the home
// and the match, the in-match options, the news file, the level and grade
// rule, the player card, the home stage, the onboarding slides and the
// tutorial banner; every fixed text following a change of language.
#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <cmath>

#include "client/audio/GameAudio.h"
#include "client/cosmetics/KingAvatar.h"
#include "client/hud/CampPanel.h"
#include "client/hud/InfoWindow.h"
#include "client/hud/MatchHud.h"
#include "client/pages/HomeScene.h"
#include "client/pages/NewsDialog.h"
#include "client/pages/PlayerCard.h"
#include "client/screens/MenuScreens.h"
#include "client/services/ClientSettings.h"
#include "client/services/I18n.h"
#include "client/services/Progression.h"
#include "platform/Button.h"
#include "platform/CheckButton.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/LineEdit.h"
#include "platform/Theme.h"
#include "platform/UiScale.h"
#include "tests/ChildProcess.h"
#include "tests/ClientShellSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;

/// A started client on the home screen, with every action of the screen
/// host recorded.
class Home : public ::testing::Test {
 protected:
  // The recorder is connected after start() and one frame, so nothing emitted during start-up
  // lands in `out` and kinds() begins as an empty string in each test.
  void SetUp() override {
    h.start();
    h.frame();
    ui().action.connect([this](const std::string& k, const Value& a) { out.emplace_back(k, a); });
  }
  GameUi& ui() { return h.ui(); }
  HomePage& home() { return *ui().home(); }
  AccountDialog& dialog() { return *ui().account_dialog(); }
  // Joins the three amounts in the fixed order gold, gems, trophy, so that one string comparison
  // covers them all: 450 gold, 7 gems and 36 trophies read "450/7/36".
  std::string banners() {
    return home().banner_amount("gold") + "/" + home().banner_amount("gems") + "/" + home().banner_amount("trophy");
  }
  // Gives the recorded action names in the order they were emitted, separated by spaces and
  // without their arguments. `out` grows through the whole test, so a test that wants a fresh list
  // clears it first.
  std::string kinds() {
    std::string s;
    for (auto& [k, a] : out) s += (s.empty() ? "" : " ") + k;
    return s;
  }
  /// A visible viewport of `w` × `hgt` canvas units: the canvas itself at
  /// that size, in a window of as many pixels.
  void resize(int w, int hgt = 1080) {
    h.tree.window().set_pixel_size(w, hgt);
    h.tree.window().set_canvas_size({float(w), float(hgt)});
    // The new window size takes effect through an explicit layout pass, and the frame after it
    // lets positions settle before a test reads any rectangle.
    ui().layout_changed();
    h.frame();
  }

  ShellHarness h;
  // Action name and argument, oldest first. Tests that index into it first assert kinds(), since
  // too short a list would be read past its end.
  std::vector<std::pair<std::string, Value>> out;
};

// --- the home frame ---------------------------------------------------------------------------

TEST_F(Home, TheBannersShowTheAccountsBalancesAndClearingShowsThePlaceholders) {
  // Before any account is set the card and banners already hold placeholders, the same ones
  // clear_account() has to bring back at the end of this test.
  EXPECT_EQ(home().card()->pseudo_text(), "Joueur");
  EXPECT_EQ(home().card()->grade_text(), "NON CLASSÉ");
  EXPECT_EQ(banners(), "0/0/0");
  // `shown` is in the order of banners(). In the case with both sources, gold reads 5 from the
  // balances and not 90 from the top level, while gems and trophies, given nowhere, read 0.
  struct Case {
    const char* what;
    Value user;
    const char* shown;
  } cases[] = {
      {"balances", Value{{"pseudo", "Ana"}, {"balances", {{"gold", 450}, {"gems", 7}, {"trophy", 36}}}}, "450/7/36"},
      {"gold at the top level", Value{{"pseudo", "Ana"}, {"gold", 90}}, "90/0/0"},
      {"balances win over the top level", Value{{"pseudo", "Ana"}, {"gold", 90}, {"balances", {{"gold", 5}}}},
       "5/0/0"},
      {"fractions are cut", Value{{"pseudo", "Ana"}, {"balances", {{"gems", 7.9}}}}, "0/7/0"},
      {"neither", Value{{"pseudo", "Ana"}}, "0/0/0"},
  };
  // The cases share one client, so each also proves that nothing is left of the one before: after
  // "450/7/36", an account with only 90 gold must read "90/0/0".
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ui().set_account(k.user);
    EXPECT_EQ(banners(), k.shown);
    // The ribbons of the page host are separate widgets from the home banners; set_account() has
    // to feed both.
    for (WalletRibbon* r : ui().menus()->wallets())
      EXPECT_EQ(r->amount("gold") + "/" + r->amount("gems") + "/" + r->amount("trophy"), k.shown);
    EXPECT_EQ(home().card()->pseudo_text(), "Ana");
  }
  // A badge is put up first, otherwise the hidden badge checked after clear_account() would prove
  // nothing.
  ui().set_notifications(Value{{"total", 4}});
  ui().clear_account();
  EXPECT_EQ(home().card()->pseudo_text(), "Joueur");
  EXPECT_EQ(banners(), "0/0/0");
  EXPECT_FALSE(home().badge_visible());
  EXPECT_EQ(ui().menus()->wallets().front()->amount("trophy"), "0");
}

// Only `total` decides: a record with 5 messages but a total of 0 shows no badge. The limit lies
// between 9, shown as is, and 10, shown as "9+".
TEST_F(Home, TheSocialBadgeCountsToNinePlus) {
  struct Case {
    Value counts;
    bool shown;
    const char* text;
  } cases[] = {{Value{{"total", 3}}, true, "3"},   {Value{{"total", 9}}, true, "9"},
               {Value{{"total", 10}}, true, "9+"}, {Value{{"total", 42}}, true, "9+"},
               {Value::object(), false, ""},      {Value{{"total", 0}, {"messages", 5}}, false, ""}};
  // The hidden cases come last, so they start from a badge that is up and must take it down. The
  // text is compared only while the badge shows; what a hidden badge holds is left open.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.counts.dump());
    ui().set_notifications(k.counts);
    EXPECT_EQ(home().badge_visible(), k.shown);
    if (k.shown) {
      EXPECT_EQ(home().badge_text(), k.text);
    }
  }
}

TEST_F(Home, TheKingBannerAndHeroOfTheRecordDressTheStageAndThePageHost) {
  // Stops at once when the game data holds no hero, instead of failing in each of the hero checks
  // below.
  ASSERT_FALSE(h.root->data().heroes.empty());
  ui().set_account(Value{{"pseudo", "Ana"}, {"hero", "ranged"}});
  EXPECT_EQ(home().scene()->hero_shown(), "ranged");
  EXPECT_EQ(ui().menus()->hero_choice(), "ranged");
  EXPECT_EQ(ui().menus()->play_page()->hero_choice(), "ranged");
  // The same record without a hero has two outcomes: the stage goes back to its default figure,
  // while the page host keeps the choice made by the earlier account.
  ui().set_account(Value{{"pseudo", "Ana"}});
  EXPECT_EQ(home().scene()->hero_shown(), HomeScene::DEFAULT_HERO) << "no hero: the stage's default";
  EXPECT_EQ(ui().menus()->hero_choice(), "ranged") << "the page host's choice is not reset";
}

// One press on a tab has to reach several places that must agree: the screen's home_ranked(), the
// play page's own flag, the play art and the label's colour.
TEST_F(Home, ThePlayTabsSwitchTheArtTheLabelAndThePlayPage) {
  EXPECT_TRUE(ui().home_ranked());
  EXPECT_EQ(home().play_art(), "btn_play_ranked");
  home().normal_tab()->pressed.emit();
  EXPECT_FALSE(ui().home_ranked());
  EXPECT_FALSE(ui().menus()->play_page()->ranked());
  EXPECT_EQ(home().play_art(), "btn_play_full");
  EXPECT_EQ(home().normal_label()->color(), ui::kWhite);
  home().ranked_tab()->pressed.emit();
  EXPECT_TRUE(ui().menus()->play_page()->ranked());
  EXPECT_EQ(home().play_art(), "btn_play_ranked");
  // The normal label turns from white to dark blue once its tab is no longer the chosen one.
  EXPECT_EQ(home().normal_label()->color(), (ui::Color{0.16f, 0.24f, 0.62f, 1}));
  // The play page's ready button queues what the home page shows.
  home().normal_tab()->pressed.emit();
  ui().menus()->play_page()->ready_button()->pressed.emit();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().first, "play");
  EXPECT_TRUE(same_value(out.back().second, Value{{"mode", "1v1"}, {"ranked", false}}));
}

TEST_F(Home, EveryControlOpensItsPageOrEmitsItsAction) {
  MenuScreens& m = *ui().menus();
  // Calls logged during start-up are dropped, so that the list compared below holds only what
  // these presses caused.
  h.log.calls.clear();
  struct Page {
    ui::BaseButton* button;
    const char* page;
  } pages[] = {{home().sidebar_entry("skins"), "skins"}, {home().sidebar_entry("social"), "social"},
               {home().sidebar_entry("shop"), "shop"},   {home().hero_button(), "hero"},
               {home().start_area(), "lobby"}};
  // Each round starts at home and comes back by the page's own back flag, so it tests the way in
  // and the way out, and the next round starts from the same place.
  for (const Page& p : pages) {
    SCOPED_TRACE(p.page);
    ASSERT_NE(p.button, nullptr);
    m.show_page("home");
    p.button->pressed.emit();
    EXPECT_EQ(m.current_page, p.page);
    EXPECT_TRUE(m.page(p.page)->visible());
    EXPECT_FALSE(home().visible());
    m.back_flag(p.page)->pressed.emit();
    EXPECT_EQ(m.current_page, "home");
  }
  // Five pages are opened and five returns made, yet just four announcements come out.
  EXPECT_EQ(kinds(), "page_shown page_shown page_shown page_shown") << "nothing for lobby or home";
  // The log shows what the client made of those four announcements, in order. Three are passed on
  // as page_shown with the page's name; the social page leads to refresh_social() instead.
  EXPECT_EQ(h.log.calls, (std::vector<std::string>{"page_shown('skins')", "refresh_social()",
                                                   "page_shown('shop')", "page_shown('hero')"}));
  home().sidebar_entry("home")->pressed.emit();
  EXPECT_EQ(m.current_page, "home");
  // Emptied so that the positions used below count from the gear: 0 account, 1 profile, 2 ladder,
  // 3 shop.
  out.clear();
  home().gear()->pressed.emit();
  home().card_button()->pressed.emit();
  home().banner_button("trophy")->pressed.emit();
  home().banner_button("gems")->pressed.emit();
  EXPECT_EQ(home().banner_button("gold"), nullptr) << "the gold banner does nothing";
  // An assertion, not an expectation: the next lines read entries 2 and 3, which exist only if all
  // four actions came out.
  ASSERT_EQ(kinds(), "open_account open_profile open_ladder open_shop");
  EXPECT_EQ(out[2].second, Value("1v1"));
  EXPECT_EQ(out[3].second, Value("gems"));
  home().news_button()->pressed.emit();
  // Asserted because the next line goes through the pointer.
  ASSERT_NE(home().news_dialog(), nullptr);
  EXPECT_TRUE(home().news_dialog()->is_open());
  home().info_button()->pressed.emit();
  EXPECT_TRUE(ui().onboarding_open());
}

// The two widths sit on either side of the switch: 1499 is the last compact width and 1500 the
// first wide one, so moving the limit by one pixel fails this test.
TEST_F(Home, TheLayoutIsCompactBelowFifteenHundredPixels) {
  resize(1499);
  ASSERT_TRUE(home().compact_layout());
  // These rectangles are copies taken in the compact layout. `card` is used again after the window
  // widens, to show that it stays put; the others are measured anew.
  const ui::Rect2 card = home().card()->canvas_rect();
  const ui::Rect2 row = home().currency_row()->canvas_rect();
  const ui::Rect2 block = home().play_block()->canvas_rect();
  const ui::Rect2 hero = home().hero_button()->canvas_rect();
  EXPECT_GE(row.pos.y, card.pos.y + card.size.y) << "the banners move under the card";
  EXPECT_LT(row.pos.x, 400);
  // The centre of the block is compared with 1499 / 2 = 749.5, with one unit of tolerance for
  // rounding.
  EXPECT_NEAR(block.pos.x + block.size.x / 2, 1499 / 2.0, 1) << "the play block at the bottom centre";
  EXPECT_LE(hero.pos.y + hero.size.y, block.pos.y) << "the hero button above it";

  resize(1500);
  ASSERT_FALSE(home().compact_layout());
  const ui::Rect2 wide_row = home().currency_row()->canvas_rect();
  const ui::Rect2 wide_block = home().play_block()->canvas_rect();
  const ui::Rect2 column = home().right_column()->canvas_rect();
  EXPECT_LT(wide_row.pos.y, card.pos.y + card.size.y) << "the banners at the top";
  EXPECT_GT(wide_row.pos.x, 700) << "at the right";
  // The right edge of the block is expected 30 units inside the window, at 1470.
  EXPECT_NEAR(wide_block.pos.x + wide_block.size.x, 1500 - 30, 1) << "the play block at the bottom right";
  EXPECT_GE(column.pos.y, wide_row.pos.y + wide_row.size.y) << "the gear and news under the banners";
  EXPECT_EQ(home().card()->canvas_rect().pos, card.pos) << "the card does not move";
  EXPECT_EQ(home().gear()->size(), home().news_button()->size());
}

TEST_F(Home, ThePageHostAnnouncesOnlyArrivalsAtItsFourAnnouncedPages) {
  MenuScreens& m = *ui().menus();
  EXPECT_EQ(MenuScreens::PAGES(), (std::vector<std::string>{"home", "shop", "skins", "social", "hero", "lobby"}));
  // The pages all exist from the start and are switched by visibility, so exactly one of them may
  // be visible at a time.
  for (const std::string& p : MenuScreens::PAGES()) EXPECT_EQ(m.page(p)->visible(), p == "home") << p;
  EXPECT_EQ(m.hero_choice(), "melee") << "the roster's default hero";
  h.log.calls.clear();
  // `act` runs on the shared page host and `page` is where it must end, which for an unknown name
  // is the page it was already on.
  struct Case {
    std::function<void()> act;
    const char* page;
    std::vector<std::string> calls;  // the announcement first, when there is one
  } cases[] = {
      {[&] { m.show_page("hero"); }, "hero", {"page_shown('hero')"}},
      {[&] { m.show_page("hero"); }, "hero", {}},
      {[&] { m.show_page("lobby"); }, "lobby", {}},
      // The social page's arrival comes before its own opening.
      {[&] { m.open_thread("Bea"); }, "social", {"refresh_social()", "open_thread('Bea')"}},
      {[&] { m.open_squad(3); }, "social", {"open_squad(3)"}},
      {[&] { m.open_party(); }, "lobby", {"party_poll()"}},
      {[&] { m.show_page("home"); }, "home", {}},
      {[&] { m.show_page("nowhere"); }, "home", {}},
  };
  // The order of the cases matters, as each starts on the page the previous one left. The second
  // "hero" announces nothing because that page is already up, and open_squad(3) logs no
  // refresh_social() because open_thread() has already brought the host to the social page.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.page);
    h.log.calls.clear();
    k.act();
    EXPECT_EQ(m.current_page, k.page);
    for (const std::string& p : MenuScreens::PAGES()) EXPECT_EQ(m.page(p)->visible(), p == k.page) << p;
    EXPECT_EQ(h.log.calls, k.calls);
  }
  // Gold is set to 3 first, so the 0 expected after the catalogue without balances shows that the
  // amount was really overwritten.
  m.set_wallet(Value{{"gold", 3}});
  m.show_heroes(Value::object());
  for (WalletRibbon* r : m.wallets()) EXPECT_EQ(r->amount("gold"), "0") << "a catalogue without balances shows 0";
  m.show_heroes(Value{{"balances", {{"gems", 12}}}});
  // Balances that arrive with the hero catalogue reach the ribbons of the pages and also the
  // banner of the home page, without a new set_account().
  EXPECT_EQ(m.wallets().back()->amount("gems"), "12");
  EXPECT_EQ(home().banner_amount("gems"), "12");
}

// --- the account dialog ------------------------------------------------------------------------

TEST_F(Home, TheAccountDialogFollowsTheAccountState) {
  EXPECT_FALSE(ui().account_open());
  ui().open_account();
  EXPECT_TRUE(ui().account_open());
  // `form` and `logout` are opposites: a guest or a signed-out player sees the credentials, a
  // secured one only the sign-out button. The who line is hidden for "anon", so its text is not
  // compared there.
  struct Case {
    const char* state;
    const char* pseudo;
    bool who;
    const char* who_text;
    bool form;
    bool logout;
  } cases[] = {{"guest", "Joueur123", true, "Invité : Joueur123", true, false},
               {"secured", "Ana", true, "Connecté : Ana", false, true},
               {"anon", "", false, "", true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.state);
    // A form left in login mode with a status comes back to save mode.
    dialog().set_mode("login");
    ui().set_cred_status("Échec : non");
    ui().set_account_state(k.state, k.pseudo);
    EXPECT_EQ(dialog().who_line()->visible(), k.who);
    if (k.who) {
      EXPECT_EQ(dialog().who_line()->text(), k.who_text);
    }
    EXPECT_EQ(dialog().credentials()->visible(), k.form);
    EXPECT_EQ(dialog().logout_button()->visible(), k.logout);
    // Mode and status are checked only where the form shows. For a secured account the test leaves
    // open what the hidden form holds.
    if (k.form) {
      EXPECT_EQ(dialog().mode(), "save");
      EXPECT_EQ(dialog().status_line()->text(), "");
      EXPECT_TRUE(dialog().pseudo_field()->visible());
      EXPECT_FALSE(dialog().forgot_button()->visible());
    }
  }
  // Signing out empties the password and masks it again; the e-mail stays,
  // and a guest's password survives a change of guest.
  for (const char* after : {"anon", "guest"}) {
    SCOPED_TRACE(after);
    // Each round starts again from a guest, since the previous one ended in the state named by
    // `after`.
    ui().set_account_state("guest", "Joueur123");
    dialog().email_field()->set_text("ana@exemple.fr");
    dialog().password_field()->set_text("Secret-Ana-2026");
    dialog().show_password()->set_on(true);
    // Going from one guest to another must not touch what is being typed, so the password is still
    // there.
    ui().set_account_state("guest", "Joueur124");
    EXPECT_EQ(dialog().password_field()->text(), "Secret-Ana-2026");
    ui().set_account_state("secured", "Ana");
    // The password is read only after both steps, guest to secured and then out of secured. The
    // result must be the same whether the player ends up signed out or as another guest.
    ui().set_account_state(after, "Joueur125");
    EXPECT_EQ(dialog().email_field()->text(), "ana@exemple.fr");
    EXPECT_EQ(dialog().password_field()->text(), "");
    // The password was put in clear above, so this check and the next show that both the switch
    // and the field itself went back to masked.
    EXPECT_FALSE(dialog().show_password()->is_on());
    EXPECT_TRUE(dialog().password_field()->secret());
  }
  ui().close_account();
  EXPECT_FALSE(ui().account_open());
  // Opened again so that the change of screen, and not the close_account() above, is what closes
  // it.
  ui().open_account();
  ui().show_screen("game");
  EXPECT_FALSE(ui().account_open()) << "leaving home closes it";
}

TEST_F(Home, TheFormsHintsAdviseAndItsButtonsEmitTheFieldsAsTyped) {
  // A bad text comes before a good one on the same field, so the good one also proves that the
  // hint goes away. "1234567" has 7 characters, one short of the 8 asked for, and an empty e-mail
  // gives no hint.
  struct Hint {
    ui::LineEdit* field;
    ui::Label* hint;
    const char* text;
    const char* shown;
  } hints[] = {{dialog().email_field(), dialog().email_hint(), "ana@exemple", "E-mail invalide"},
               {dialog().email_field(), dialog().email_hint(), "ana@exemple.fr", ""},
               {dialog().email_field(), dialog().email_hint(), "", ""},
               {dialog().password_field(), dialog().password_hint(), "1234567", "8 caractères minimum"},
               {dialog().password_field(), dialog().password_hint(), "12345678", ""},
               {dialog().pseudo_field(), dialog().pseudo_hint(), "a", "3 à 24 lettres, chiffres, - ou _"},
               {dialog().pseudo_field(), dialog().pseudo_hint(), "Ana_7", ""}};
  for (const Hint& k : hints) {
    SCOPED_TRACE(k.text);
    // As typed: the field's change signal.
    k.field->set_text(k.text);
    k.field->text_changed.emit(k.text);
    EXPECT_EQ(k.hint->text(), k.shown);
  }
  // Hints never block: the fields leave exactly as typed.
  dialog().email_field()->set_text(" ana@exemple ");
  // The three fields now all break their hint's rule, and the e-mail has spaces around it as well,
  // so any trimming or blocking by the dialog would show in the recorded values.
  dialog().pseudo_field()->set_text("a");
  dialog().password_field()->set_text("court");
  EXPECT_TRUE(dialog().password_field()->secret());
  dialog().show_password()->set_on(true);
  EXPECT_FALSE(dialog().password_field()->secret());
  dialog().show_password()->set_on(false);
  EXPECT_TRUE(dialog().password_field()->secret());
  // The same button emits "save" or "login" according to the mode. This press happens in save
  // mode, the one after the toggle in login mode.
  dialog().primary_button()->pressed.emit();
  dialog().mode_toggle()->pressed.emit();
  EXPECT_EQ(dialog().mode(), "login");
  EXPECT_FALSE(dialog().pseudo_field()->visible());
  EXPECT_TRUE(dialog().forgot_button()->visible());
  EXPECT_EQ(dialog().email_field()->text(), " ana@exemple ") << "fields survive a mode change";
  dialog().primary_button()->pressed.emit();
  dialog().forgot_button()->pressed.emit();
  // Asserted before entries 0 to 2 are read.
  ASSERT_EQ(kinds(), "save login forgot_password");
  // The keys sent depend on the action: a save carries e-mail, pseudo and password, a login leaves
  // out the pseudo although its field still holds "a", and a reset sends the e-mail alone.
  EXPECT_TRUE(same_value(out[0].second, Value{{"email", " ana@exemple "}, {"pseudo", "a"}, {"password", "court"}}));
  EXPECT_TRUE(same_value(out[1].second, Value{{"email", " ana@exemple "}, {"password", "court"}}));
  EXPECT_TRUE(same_value(out[2].second, Value{{"email", " ana@exemple "}}));
  ui().set_account_state("secured", "Ana");
  dialog().logout_button()->pressed.emit();
  EXPECT_EQ(out.back().first, "logout");
}

// --- options in step between the home and the match --------------------------------------------

TEST_F(Home, TheOptionsOfTheHomeAndOfTheMatchStayInStep) {
  // Two separate sets of widgets over the same settings: one in the account dialog, one in the
  // in-match options.
  OptionsBlock& home_block = *dialog().options();
  OptionsBlock& match_block = *ui().match_options()->options();
  // `change` acts on one block and `read` turns the matching control of either block into a
  // string, so one comparison serves sliders, switches and buttons alike.
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<std::string(OptionsBlock&)> read;
  } cases[] = {
      {"music from the home", [&] { home_block.music_slider()->set_value(0.35); },
       [](OptionsBlock& b) { return std::to_string(b.music_slider()->value()); }},
      {"effects from the match", [&] { match_block.sfx_slider()->set_value(0.2); },
       [](OptionsBlock& b) { return std::to_string(b.sfx_slider()->value()); }},
      {"fullscreen from the home", [&] { home_block.fullscreen_toggle()->set_on(true); },
       [](OptionsBlock& b) { return b.fullscreen_toggle()->text() + (b.fullscreen_toggle()->is_on() ? "+" : "-"); }},
      {"fullscreen back from the match", [&] { match_block.fullscreen_toggle()->set_on(false); },
       [](OptionsBlock& b) { return b.fullscreen_toggle()->text() + (b.fullscreen_toggle()->is_on() ? "+" : "-"); }},
      {"language from the home", [&] { home_block.language_button()->pressed.emit(); },
       [](OptionsBlock& b) { return b.language_button()->text(); }},
      {"language back from the match", [&] { match_block.language_button()->pressed.emit(); },
       [](OptionsBlock& b) { return b.language_button()->text(); }},
  };
  // The loop only proves that the two blocks agree; the actual values are checked after it,
  // because two blocks that are both wrong would also be equal.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    k.change();
    // Each dialog brings its block in line as it opens.
    ui().toggle_ig_options(true);
    ui().open_account();
    EXPECT_EQ(k.read(home_block), k.read(match_block));
    ui().toggle_ig_options(false);
    ui().close_account();
  }
  // The 0.35 comes from the first case, and none of the later ones touches the music, so it must
  // have survived them all, in the audio volume as well as in the stored settings.
  EXPECT_NEAR(GameAudio::volume(*h.root->context().settings, "music"), 0.35, 1e-9);
  EXPECT_NEAR(h.root->context().settings->value("music_volume").get<double>(), 0.35, 1e-9) << "stored at the change";
  EXPECT_NEAR(match_block.music_slider()->value(), 0.35, 1e-9);
  // Fullscreen was switched on and then off again, so the stored value has to be an explicit false
  // and not an unset key.
  EXPECT_EQ(h.root->context().settings->value("fullscreen"), Value(false));
  EXPECT_EQ(home_block.fullscreen_toggle()->text(), "Plein écran : NON");
  EXPECT_EQ(h.root->context().i18n->current(), "fr") << "two presses come back";
  EXPECT_EQ(home_block.language_button()->text(), "Français");
  // This time no dialog is opened between the press and the checks, so the match block cannot owe
  // its new texts to being refreshed on opening.
  home_block.language_button()->pressed.emit();
  EXPECT_EQ(match_block.language_button()->text(), "English") << "every language button relabels at once";
  EXPECT_EQ(match_block.fullscreen_toggle()->text(), "Fullscreen: OFF");
  // The state is set while the language is English, so the line is first written as "Guest: Ana";
  // the press after it must rebuild the line with the same name.
  ui().set_account_state("guest", "Ana");
  EXPECT_EQ(dialog().who_line()->text(), "Guest: Ana");
  home_block.language_button()->pressed.emit();
  EXPECT_EQ(dialog().who_line()->text(), "Invité : Ana") << "the who line follows the language";
}

TEST_F(Home, TheInMatchOptionsOpenOnlyInTheMatchAndQuitClosesThemFirst) {
  MatchOptions& o = *ui().match_options();
  EXPECT_FALSE(ui().ig_options_open());
  EXPECT_FALSE(o.replay_button()->visible());
  ui().show_screen("game");
  ui().toggle_ig_options(true);
  EXPECT_TRUE(ui().ig_options_open());
  ui().show_screen("home");
  EXPECT_FALSE(ui().ig_options_open()) << "leaving the match closes them";
  ui().show_screen("game");
  ui().set_tutorial_replayable(true);
  EXPECT_TRUE(o.replay_button()->visible());
  // Starts as true so that the check below also fails if the quit button never emits "home".
  bool open_when_quit = true;
  // A second listener on the same signal. It runs while the action is being emitted and so sees
  // whether the options were still open at that very moment, which a check after the press could
  // not tell.
  ui().action.connect([&](const std::string& k, const Value&) {
    if (k == "home") open_when_quit = ui().ig_options_open();
  });
  ui().toggle_ig_options(true);
  o.replay_button()->pressed.emit();
  EXPECT_FALSE(ui().ig_options_open());
  // The replay button has just closed the options, so they are opened again before quitting is
  // tried.
  ui().toggle_ig_options(true);
  o.quit_button()->pressed.emit();
  EXPECT_FALSE(open_when_quit) << "closed before the action leaves";
  EXPECT_EQ(kinds(), "tutorial_replay home");
  o.gear()->pressed.emit();
  EXPECT_TRUE(ui().ig_options_open());
  o.close_button()->pressed.emit();
  EXPECT_FALSE(ui().ig_options_open());
  ui().set_tutorial_replayable(false);
  EXPECT_FALSE(o.replay_button()->visible());
}

TEST_F(Home, TheInMatchOptionsStandAloneOverTheMatchPanels) {
  ui().show_screen("game");
  // This `h` is the match HUD and hides the fixture's harness of the same name for the rest of the
  // test; ui() still goes through the harness.
  MatchHud& h = *ui().hud();
  h.show_camp_panel(Value{{"node_id", "camp_1"}, {"name", "Camp 1"}, {"hp", 100.0}, {"hp_max", 100.0},
                          {"units", Value{{"fighter", 3}}}, {"building", Value::object()}, {"is_castle", false},
                          {"owned", true}});
  // Each panel is asserted open right after it is shown. Without that, the checks further down
  // that they are closed would pass even if nothing had ever opened.
  ASSERT_EQ(h.camp_panel()->camp_panel_node(), "camp_1");
  h.show_unit_window("fighter");
  ASSERT_TRUE(h.info_window()->visible());
  h.set_build_mode(true);
  ASSERT_TRUE(h.build_mode());
  ui().toggle_ig_options(true);
  EXPECT_TRUE(ui().ig_options_open());
  EXPECT_EQ(h.camp_panel()->camp_panel_node(), "");
  EXPECT_FALSE(h.info_window()->visible());
  EXPECT_FALSE(h.build_mode()) << "the build bar goes with build mode";
  // Drawn after every other in-match panel, so above them.
  EXPECT_EQ(h.child(h.child_count() - 1), ui().match_options());
}

// --- onboarding and the tutorial banner --------------------------------------------------------

TEST_F(Home, TheOnboardingWalksThreeSlidesAndRemembersItsClosing) {
  // The slides and dots below are addressed by number, which relies on there being exactly three.
  ASSERT_EQ(OnboardingSlides::SLIDES().size(), 3u);
  OnboardingSlides& s = *ui().onboarding();
  ui().open_onboarding();
  EXPECT_EQ(s.index(), 0);
  EXPECT_EQ(s.title_label()->text(), "JOUER");
  EXPECT_EQ(s.next_button()->text(), "SUIVANT");
  s.next_button()->pressed.emit();
  EXPECT_EQ(s.title_label()->text(), "PROGRESSER");
  // The dot of the current slide is fully opaque and the others stay at 0.6, so after one press
  // the first dot must have dimmed as the second lit up.
  EXPECT_EQ(s.dot(1)->modulate().a, 1.0f);
  EXPECT_EQ(s.dot(0)->modulate().a, 0.6f);
  s.next_button()->pressed.emit();
  EXPECT_EQ(s.next_button()->text(), "JOUER L'ENTRAÎNEMENT");
  // Reaching the last slide is not enough to set the key: it is written when the slides are closed
  // by a button.
  EXPECT_TRUE(h.root->context().settings->value(GameUi::ONBOARDING_KEY).is_null());
  // Leaving home only hides them: the key stays unset.
  ui().show_screen("wait");
  EXPECT_FALSE(ui().onboarding_open());
  EXPECT_TRUE(h.root->context().settings->value(GameUi::ONBOARDING_KEY).is_null());
  ui().show_screen("home");
  ui().open_onboarding();
  EXPECT_EQ(s.index(), 0) << "they open again from the first slide";
  s.later_button()->pressed.emit();
  EXPECT_FALSE(ui().onboarding_open());
  EXPECT_EQ(h.root->context().settings->value(GameUi::ONBOARDING_KEY), Value(true));
  EXPECT_EQ(kinds(), "") << "PLUS TARD emits nothing";
  ui().open_onboarding();
  // Starting from the first slide, two presses lead to the third and the third press closes the
  // slides and emits the training action.
  for (int i = 0; i < 3; ++i) s.next_button()->pressed.emit();
  EXPECT_FALSE(ui().onboarding_open());
  EXPECT_EQ(kinds(), "play_training");
  EXPECT_TRUE(out.back().second.is_null());
}

TEST_F(Home, TheTutorialBannerShowsWhatItIsHanded) {
  TutorialBanner& b = *ui().tutorial_banner();
  EXPECT_FALSE(ui().tutorial_visible());
  ui().show_tutorial(Value{{"title", "Les camps"}, {"text", "Prends un camp."}, {"progress", "1/4"}, {"clickable", true}});
  EXPECT_TRUE(ui().tutorial_visible());
  EXPECT_EQ(b.title_label()->text(), "Les camps");
  EXPECT_EQ(b.text_label()->text(), "Prends un camp.");
  EXPECT_EQ(b.progress_label()->text(), "1/4");
  EXPECT_TRUE(b.next_button()->visible());
  // A new step replaces the banner's content as a whole. The title of the step before must not
  // stay when the new one brings only a progress text.
  ui().show_tutorial(Value{{"progress", "2/4"}});
  EXPECT_FALSE(b.next_button()->visible()) << "missing keys: empty texts, no CONTINUER";
  EXPECT_EQ(b.title_label()->text(), "");
  // The button is hidden at this point, but emitting its signal directly still runs its handler,
  // so what it sends can be checked in any state.
  b.next_button()->pressed.emit();
  b.skip_button()->pressed.emit();
  EXPECT_EQ(kinds(), "tutorial_next tutorial_skip");
  // An empty object is the way to take the banner down; any step with content puts it up.
  ui().show_tutorial(Value::object());
  EXPECT_FALSE(ui().tutorial_visible());
}

// --- a language change ------------------------------------------------------------------------------

/// The catalogue's entries whose English differs from the French source.
std::vector<std::pair<std::string, std::string>> translated_pairs() {
  std::vector<std::pair<std::string, std::string>> out;
  const Value catalogue = parse_json(read_text_file(std::string(VH_SOURCE_DATA_DIR) + "/i18n/en.json"));
  // Keys that begin with "_" and values that are not strings are skipped. So are entries with the
  // same text on both sides, because such a text cannot tell which language it was drawn in.
  for (const auto& [fr, en] : catalogue.items())
    if (fr.rfind("_", 0) != 0 && en.is_string() && en.get<std::string>() != fr) out.emplace_back(fr, en);
  return out;
}

/// Every text the tree draws, with the path of its node: labels, buttons,
/// check buttons, field placeholders and tooltips (shown by a translating
/// label).
void drawn_texts(const ui::Node& n, const std::string& path, std::vector<std::pair<std::string, std::string>>& out) {
  // The path grows by one name at each level, so a failure message can point to the exact widget.
  const std::string here = path + "/" + n.name();
  // These are separate tests and not a chain, because one node may add several texts, such as a
  // button with a tooltip. Labels and buttons report what they show; for the others the source
  // text is put through the translation here.
  if (auto* l = dynamic_cast<const ui::Label*>(&n)) out.emplace_back(here, l->shown_text());
  if (auto* b = dynamic_cast<const ui::Button*>(&n)) out.emplace_back(here, b->shown_text());
  if (auto* c = dynamic_cast<const ui::CheckButton*>(&n)) out.emplace_back(here, ui::Theme::translate(c->text()));
  if (auto* e = dynamic_cast<const ui::LineEdit*>(&n)) out.emplace_back(here, ui::Theme::translate(e->placeholder()));
  if (auto* c = dynamic_cast<const ui::Control*>(&n); c && !c->tooltip().empty())
    out.emplace_back(here + " (tooltip)", ui::Theme::translate(c->tooltip()));
  // Children are visited whether visible or not, so texts of hidden pages and closed dialogs are
  // collected too.
  for (size_t i = 0; i < n.child_count(); ++i) drawn_texts(*n.child(i), here, out);
}

// The parameter is the locale the client starts in, so the widgets are built once in French and
// once in English.
class LanguageChange : public ::testing::TestWithParam<const char*> {};

TEST_P(LanguageChange, EveryFixedTextFollowsAtOnceWithEveryDialogPageAndTheHudBuilt) {
  const std::string first = GetParam(), other = first == "fr" ? "en" : "fr";
  ShellHarness h;
  // The locale saved by an earlier run, read by the client at start-up.
  ClientSettings(h.dir.file("settings")).set_value("locale", first);
  h.start();
  h.frame();
  // Asserted because the rest means nothing if the saved locale was not picked up: the first
  // switch would then change nothing.
  ASSERT_EQ(h.root->context().i18n->current(), first);
  GameUi& ui = h.ui();
  // Everything built and shown once: the account dialog of a guest, the
  // news, the onboarding, every page and the end page, then the match
  // screen with its options open and a tutorial step.
  ui.set_account(Value{{"pseudo", "Ana"}, {"progression", {{"level", 3}, {"grade", 4}, {"grade_mode", "2v2"}}}});
  ui.set_account_state("guest", "Ana");
  ui.open_account();
  ui._show_news();
  ui.open_onboarding();
  h.frame();
  for (const std::string& page : MenuScreens::PAGES()) {
    ui.menus()->show_page(page);
    // A frame is run while each page is the visible one, so each is laid out before the next takes
    // its place.
    h.frame();
  }
  PodiumPlayer me;
  me.pseudo = "Ana";
  me.hero = "ranged";
  ui.menus()->show_podium(true, 0, {me});
  h.frame();
  ui.show_screen("game");
  ui.set_tutorial_replayable(true);
  ui.toggle_ig_options(true);
  // The first step of the packaged tutorial is used so that the banner holds texts the game really
  // shows.
  const Value step = member(parse_json(read_text_file(std::string(VH_SOURCE_DATA_DIR) + "/tutorial.json")), "steps")[0];
  ui.show_tutorial(Value{{"title", read_text(step, "title")}, {"text", read_text(step, "text")},
                         {"progress", "1/7"}, {"clickable", true}});
  h.frame();

  // A text is stale when it is the other language's side of a catalogue
  // entry: the French source in English, the English text in French.
  const auto pairs = translated_pairs();
  // The first round leaves the language the widgets were built in and the second comes back to it,
  // so either start covers both directions.
  for (const std::string& now : {other, first}) {
    SCOPED_TRACE("switched to " + now);
    change_language(*h.root->context().i18n, &h.tree, now, false);
    h.frame();
    std::vector<std::pair<std::string, std::string>> texts;
    drawn_texts(h.tree.root(), "", texts);
    // Guards against an empty pass: if the walk found few or no texts, the search for stale ones
    // would succeed without checking anything.
    EXPECT_GT(texts.size(), 200u);
    // A text that is itself one of this language's sides ("PLAY" is a
    // French source as well as the English of "JOUER") is never stale.
    std::set<std::string> own;
    const Value catalogue = parse_json(read_text_file(std::string(VH_SOURCE_DATA_DIR) + "/i18n/en.json"));
    for (const auto& [fr, en] : catalogue.items())
      if (en.is_string()) own.insert(now == "en" ? en.get<std::string>() : fr);
    int stale = 0;
    for (const auto& [path, text] : texts)
      for (const auto& [fr, en] : pairs)
        if (text == (now == "en" ? fr : en) && !own.count(text)) {
          // For example, with English on, a label that still draws "JOUER" is reported with its
          // path. The search goes on, so one run lists them all.
          ADD_FAILURE() << path << " still reads \"" << text << "\"";
          ++stale;
        }
    EXPECT_EQ(stale, 0);
    // The words drawn in art follow too: the start area's and the ready
    // button's lettered art.
    EXPECT_EQ(ui.home()->play_words()->texture(), h.root->context().theme->tex(now == "en" ? "btn_play_text_en" : "btn_play_text"));
    EXPECT_EQ(ui.menus()->lobby_page->ready_art()->texture(),
              h.root->context().theme->tex(now == "en" ? "hg_ready_btn_en" : "hg_ready_btn"));
  }
}

// Runs the whole test twice, from a French and from an English start.
INSTANTIATE_TEST_SUITE_P(BuiltInEitherLanguage, LanguageChange, ::testing::Values("fr", "en"));

// --- the news file -----------------------------------------------------------------------------

TEST(News, TheFileGivesItsEntriesOrNoneWithAReason) {
  // `problem` says whether a reason is expected. An object without entries is a valid, empty news
  // file, while entries that are not a list count as broken.
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> headings;
    bool problem;
  } cases[] = {
      {"missing or empty", "", {}, true},
      {"not JSON", "{entries", {}, true},
      {"not an object", "[1, 2]", {}, true},
      {"entries not a list", R"({"entries": {"a": 1}})", {}, true},
      {"no entries", R"({})", {}, false},
      {"one entry", R"({"entries": [{"date": "31/12", "title": "Hiver", "body": "Neige."}]})", {"31/12 · Hiver"}, false},
      {"no date", R"({"entries": [{"title": "Hiver"}]})", {" · Hiver"}, false},
      {"a stray value is skipped", R"({"entries": [3, {"date": "1/1", "title": "An"}]})", {"1/1 · An"}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A fresh, empty string for each case, so a reason left by an earlier case cannot be mistaken
    // for this one's.
    std::string problem;
    std::vector<std::string> headings;
    // A heading is the date, a middle dot and the title. A missing date leaves its place empty,
    // which is why " · Hiver" starts with a space.
    for (const NewsEntry& e : PageData::parse_news(k.text, &problem)) headings.push_back(e.heading());
    EXPECT_EQ(headings, k.headings);
    EXPECT_EQ(!problem.empty(), k.problem) << problem;
  }
}

TEST_F(Home, TheNewsDialogListsThePackagedNewsInFileOrder) {
  ui()._show_news();
  NewsDialog& news = *home().news_dialog();
  const Value file = parse_json(read_text_file(std::string(VH_SOURCE_DATA_DIR) + "/news.json"));
  // At least one entry is required because the first one is read just below, from the file as well
  // as from the dialog.
  ASSERT_GE(member(file, "entries").size(), 1u);
  ASSERT_EQ(news.entries().size(), member(file, "entries").size());
  EXPECT_EQ(news.entries()[0].title, read_text(member(file, "entries")[0], "title"));
  EXPECT_EQ(news.list()->child_count(), news.entries().size());
  EXPECT_EQ(home().child(home().child_count() - 1), &news) << "above everything else of the home page";
}

// --- level and grade -----------------------------------------------------------------------------

TEST(ProgressionRule, LevelsAndGradesFollowThePackagedFile) {
  Progression progression(VH_SOURCE_DATA_DIR);
  // Level L starts at 1000 × (L − 1)² points. So 4500 is level 3, which starts at 4000, with 500
  // of the 5000 needed to reach 9000. One point short of 1000 × 49² is level 49, which starts at
  // 2304000, with 96999 of 97000.
  struct Level {
    int64_t xp;
    int64_t level, in_level, for_level;
  } levels[] = {{0, 1, 0, 1000},     {-99, 1, 0, 1000},       {999, 1, 999, 1000},
                {1000, 2, 0, 3000},  {4500, 3, 500, 5000},    {1000 * 49 * 49, 50, 0, 0},
                {1000 * 49 * 49 - 1, 49, 96999, 97000},        {1000 * 49 * 49 + 12345, 50, 0, 0}};
  for (const Level& k : levels) {
    SCOPED_TRACE(k.xp);
    const Value d = progression.describe(k.xp);
    EXPECT_EQ(read_whole(d, "level", -1), k.level);
    // Negative experience is reported as 0, so −99 gives the same description as 0.
    EXPECT_EQ(read_whole(d, "xp", -1), std::max<int64_t>(0, k.xp));
    // At the highest level both numbers are 0, and points beyond it, such as the extra 12345, do
    // not count as progress.
    EXPECT_EQ(read_whole(d, "xp_in_level", -1), k.in_level);
    EXPECT_EQ(read_whole(d, "xp_for_level", -1), k.for_level);
  }
  // One level costs 1000 + 2000 × (L − 1), which makes 5000 for level 3. The highest level costs
  // 0, since nothing follows it, and a level below 1 is treated as level 1.
  EXPECT_EQ(progression.xp_for_level(3), 5000);
  EXPECT_EQ(progression.xp_for_level(progression.max_level()), 0);
  EXPECT_EQ(progression.xp_for_level(0), progression.xp_for_level(1));

  EXPECT_EQ(read_whole(progression.of(Value::object()), "level", -1), 1);
  EXPECT_EQ(read_whole(progression.of(Value{{"xp", 1000}}), "level", -1), 2);
  const Value sent = progression.of(Value{{"xp", 99999}, {"progression", {{"level", 7}}}});
  EXPECT_TRUE(same_value(sent, Value{{"level", 7}})) << "the backend's block wins, unchanged";
  // An empty block does not win over the experience: the level is then worked out from the 1000
  // points, as if no block had been sent.
  EXPECT_EQ(read_whole(progression.of(Value{{"xp", 1000}, {"progression", Value::object()}}), "level", -1), 2);

  const Value& thresholds = member(progression.config(), "grade_thresholds");
  // Ten thresholds make grades 0 to 9, the range that the ratings and tiers below rely on.
  ASSERT_EQ(thresholds.size(), 10u);
  for (size_t i = 1; i < thresholds.size(); ++i) EXPECT_LT(thresholds[i - 1], thresholds[i]) << "they climb";
  // Taken from the file so that the boundary test follows it: a rating equal to the fifth
  // threshold gives grade 4 and one point less gives 3.
  const int64_t fifth = thresholds[4].get<int64_t>();
  struct Grade {
    int64_t rating, grade;
  } grades[] = {{0, 0}, {fifth, 4}, {fifth - 1, 3}, {999999, 9}, {1000, 1}, {-5, 0}};
  for (const Grade& k : grades) EXPECT_EQ(progression.grade_of(k.rating), k.grade) << k.rating;

  // No grade gives no tier, which differs from grade 0, already bronze. Grades outside 0 to 9 are
  // brought back to the nearest end, and 7.9 is cut to 7, hence gold.
  struct Tier {
    Value grade;
    const char* tier;
  } tiers[] = {{Value(), ""}, {Value(0), "bronze"}, {Value(4), "silver"}, {Value(9), "master"},
               {Value(-1), "bronze"}, {Value(12), "master"}, {Value(7.9), "gold"}};
  for (const Tier& k : tiers) EXPECT_EQ(progression.tier_suffix(k.grade), k.tier) << k.grade.dump();
  // An empty or unknown mode gives 0 points, like "1v1", and is not an error.
  for (auto [mode, dots] : {std::pair{"1v1", 0}, {"2v2", 2}, {"3v3", 3}, {"", 0}, {"4v4", 0}})
    EXPECT_EQ(progression.mode_points(mode), dots) << mode;
}

TEST(ProgressionRule, AMissingOrBrokenFileFallsBackToTheDefaults) {
  ScratchDir dir;
  Progression progression;
  // The empty text writes no file and stands for the missing one, so it has to come first; the
  // other two overwrite the same file with content that cannot be used.
  for (const char* text : {"", "not json", "[1]"}) {
    SCOPED_TRACE(text);
    if (*text) write_text_file(dir.file("progression.json"), text);
    // Set again in each round, so that the same object takes up the file just written and does not
    // answer from what it read before.
    progression.set_data_dir(dir.str());
    EXPECT_EQ(progression.max_level(), 50);
    // The built-in values follow the same rule as the packaged file: 1000 + 2000 × 3 = 7000 for
    // level 4.
    EXPECT_EQ(progression.xp_for_level(4), 7000);
    EXPECT_EQ(progression.grade_of(999999), 0) << "no thresholds";
  }
  // Once the file appears it is read at the next use.
  write_text_file(dir.file("progression.json"), R"({"xp": {"level_base": 10, "max_level": 3}})");
  // A file that sets only some values keeps the defaults for the rest: the base is now 10 but the
  // step is still 2000, so level 2 costs 10 + 2000 = 2010.
  EXPECT_EQ(progression.xp_for_level(2), 2010);
  // Level 3 is now the highest, so it costs nothing more.
  EXPECT_EQ(progression.xp_for_level(3), 0);
  progression.set_data_dir(VH_SOURCE_DATA_DIR);
}

// --- the player card ------------------------------------------------------------------------------

TEST_F(Home, TheCardShowsPseudoLevelExperienceAndGrade) {
  h.root->context().progression->set_data_dir(VH_SOURCE_DATA_DIR);
  const float groove = PlayerCard::GROOVE_W;
  // Builds an account with a ready progression block, so the card is handed exact numbers and does
  // not work them out from experience. Without a mode the key is left out altogether.
  auto prog = [](int64_t level, int64_t in, int64_t need, Value grade, const char* mode = nullptr) {
    Value p{{"level", level}, {"xp_in_level", in}, {"xp_for_level", need}, {"grade", grade}};
    if (mode) p["grade_mode"] = mode;
    return Value{{"pseudo", "Ana"}, {"progression", p}};
  };
  // `clip` is the filled part of the experience bar, the groove's width times points over need. It
  // is full when the need is 0 and stops at full when points exceed it, as with 9000/100. The raw
  // 4500 points give level 3 with 500 of 5000, a tenth of the width.
  struct Case {
    const char* what;
    Value user;
    const char* pseudo;
    const char* level;
    const char* xp;
    float clip;
    std::string grade;
    const char* frame;
    int dots;
  } cases[] = {
      {"empty", Value::object(), "Joueur", "1", "0/1000", 0, "NON CLASSÉ", "avatar_frame", 0},
      {"gold, duo", prog(4, 300, 7000, Value(7), "2v2"), "Ana", "4", "300/7000", groove * 300 / 7000,
       UiTheme::grade_label_upper(*h.root->context().i18n, 7), "avatar_frame_gold", 2},
      {"trio", prog(2, 1000, 1000, Value(9), "3v3"), "Ana", "2", "1000/1000", groove, UiTheme::grade_label_upper(*h.root->context().i18n, 9),
       "avatar_frame_master", 3},
      {"highest level", prog(50, 1234, 0, Value(3)), "Ana", "50", "1234", groove, UiTheme::grade_label_upper(*h.root->context().i18n, 3),
       "avatar_frame_silver", 0},
      {"over the level's need", prog(5, 9000, 100, Value(0), "2v2"), "Ana", "5", "9000/100", groove,
       UiTheme::grade_label_upper(*h.root->context().i18n, 0), "avatar_frame_bronze", 2},
      {"unplaced", prog(3, 0, 5000, Value()), "Ana", "3", "0/5000", 0, "NON CLASSÉ", "avatar_frame", 0},
      {"raw xp, ratings ignored", Value{{"xp", 4500}, {"ratings", {{"1v1", {{"rating", 1800}}}}}}, "Joueur", "3",
       "500/5000", groove * 0.1f, "NON CLASSÉ", "avatar_frame", 0},
  };
  PlayerCard& card = *home().card();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    card.set_player(k.user);
    EXPECT_EQ(card.pseudo_text(), k.pseudo);
    EXPECT_EQ(card.level_text(), k.level);
    EXPECT_EQ(card.xp_text(), k.xp);
    EXPECT_NEAR(card.xp_clip_width(), k.clip, 0.01);
    EXPECT_EQ(card.grade_text(), k.grade);
    EXPECT_EQ(card.frame_art(), k.frame);
    // Replaces the 12 characters of "avatar_frame" and keeps the tier's ending, so
    // "avatar_frame_gold" is expected to go with "avatar_banderole_gold". Frame and banderole must
    // be of the same tier.
    EXPECT_EQ(card.banderole_art(), std::string(k.frame).replace(0, 12, "avatar_banderole"));
    EXPECT_EQ(card.dots_shown(), k.dots);
  }
  card.set_player(prog(1, 0, 1000, Value()));
  EXPECT_EQ(card.grade_color(), ui::kWhite) << "unplaced in white";
  card.set_player(prog(1, 0, 1000, Value(3)));
  EXPECT_EQ(card.grade_color(), PlayerCard::ink("silver")) << "a placed grade in its tier's ink";
  EXPECT_EQ(card.dot_art(), "avatar_point_silver");
  // Each tier's grade reads at a glance: its ink stands out from the middle
  // of its banderole and from the rim drawn around it.
  auto luminance = [](ui::Color c) {
    auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
  };
  // Contrast runs from 1 for equal colours to 21 for black against white. Taking the larger and
  // the smaller value makes the order of the arguments irrelevant.
  auto contrast = [&](ui::Color a, ui::Color b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
  };
  // The pictures come from the build directory, so the interface art has to be built before this
  // test can run.
  const std::string assets = std::string(VH_BUILD_DIR) + "/assets/ui/";
  // The lowest grade of each tier, in the order of UiTheme::TIERS(). The loop uses the same index
  // for both, so a new tier needs an entry here too.
  const int64_t first_grade[] = {0, 3, 6, 9};
  for (size_t t = 0; t < UiTheme::TIERS().size(); ++t) {
    const std::string tier = UiTheme::TIERS()[t];
    SCOPED_TRACE(tier);
    card.set_player(prog(1, 0, 1000, Value(first_grade[t])));
    EXPECT_EQ(card.grade_outline(), PlayerCard::halo(tier));
    const ui::Image band = ui::Image::load(assets + "avatar_banderole_" + tier + ".png");
    // Catches a picture that did not load, whose average below would divide by zero.
    ASSERT_GT(band.width(), 0);
    float r = 0, g = 0, b = 0;
    int n = 0;
    // Only the middle half of the width and of the height is averaged, so that the ends and
    // borders of the banderole do not weigh on the colour found behind the text.
    for (int y = band.height() / 4; y < band.height() * 3 / 4; ++y)
      for (int x = band.width() / 4; x < band.width() * 3 / 4; ++x, ++n) {
        const ui::Rgba p = band.at(x, y);
        r += p.r, g += p.g, b += p.b;
      }
    // The mean of the 0 to 255 channel values is brought down to the 0 to 1 range that luminance()
    // expects.
    const ui::Color middle{r / n / 255, g / n / 255, b / n / 255, 1};
    EXPECT_GE(contrast(PlayerCard::ink(tier), middle), 3.0f);
    EXPECT_GE(contrast(PlayerCard::ink(tier), PlayerCard::halo(tier)), 3.0f);
  }
  const auto head = card.avatar();
  ASSERT_NE(head, nullptr);
  card.set_avatar(nullptr);
  EXPECT_EQ(card.avatar(), head) << "null keeps the head";
  // This card is created but never built, so it has no widgets to fill; set_player() must cope
  // with that and leave its texts empty.
  PlayerCard unbuilt(h.root->context());
  unbuilt.set_player(prog(4, 1, 2, Value(1)));
  EXPECT_EQ(unbuilt.pseudo_text(), "") << "nothing before build";
}

// --- the home stage ---------------------------------------------------------------------------------

TEST_F(Home, TheStageStandsEveryFigureAndScalesIntoTheFreeArea) {
  HomeScene& stage = *home().scene();
  for (const HomeScene::Figure& f : HomeScene::CAST()) {
    SCOPED_TRACE(f.id);
    ui::TextureRect* t = stage.figure(f.id);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->visible());
    ASSERT_NE(t->texture(), nullptr);
    // A figure's table entry gives its height, the x of its centre and the y of its feet. The
    // texture sets the width, so the checks go through the middle and the bottom edge and not the
    // top left corner.
    EXPECT_NEAR(t->size().y, f.h, 0.01);
    EXPECT_NEAR(t->position().x + t->size().x / 2, f.x, 0.01);
    EXPECT_NEAR(t->position().y + t->size().y, f.base, 0.01);
  }
  // The fractions show what limits the size: 740 units for 780 in the first window, 790 for 1340
  // in the narrow one. In the largest window the factor is exactly 1.
  struct Layout {
    int w, hgt;
    float factor, left, top;
  } layouts[] = {{1920, 1080, 740.0f / 780, 169.4f, 270}, {1080, 1080, 790.0f / 1340, 160, 320.1f},
                 {3000, 1600, 1, 675, 750}};
  for (const Layout& k : layouts) {
    SCOPED_TRACE(k.w);
    resize(k.w, k.hgt);
    EXPECT_NEAR(stage.factor(), k.factor, 1e-3);
    EXPECT_NEAR(stage.stage()->position().x, k.left, 0.1);
    EXPECT_NEAR(stage.stage()->position().y, k.top, 0.1);
  }
  ui().set_account(Value{{"pseudo", "Ana"}, {"hero", "no_such_hero"}});
  EXPECT_EQ(stage.hero_shown(), HomeScene::DEFAULT_HERO) << "a hero without art shows the default's";
  // No king, text that is not a configuration and an unknown name must all still put some king on
  // the stage.
  for (const char* king : {"", "{not a config", "no_such_king"}) {
    stage.set_player(Value(king), Value(""), "");
    EXPECT_NE(stage.figure("king")->texture(), nullptr) << king;
  }
  // The king, whole body in every outfit, and the banner stand inside the
  // stage box, whatever the account wears.
  std::vector<std::string> kings{""};
  // The outfits are read from the catalogue, so a new preset is checked here without any change to
  // the test. The empty string put in before them stands for an account that has chosen none.
  for (const auto& [id, preset] : object_at(h.root->context().kings->catalog().root(), "presets").items()) kings.push_back(id);
  std::vector<Value> banners{Value("")};
  for (const char* flag : {"flag_1", "flag_2", "flag_3", "flag_4", "flag_5"})
    for (const char* pole : {"pole_1", "pole_4"}) banners.push_back(Value{{"flag", flag}, {"pole", pole}});
  // Tries each outfit with the 11 banners, none plus five flags on two poles, since the room a
  // figure takes depends on what is worn or carried.
  for (const std::string& king : kings)
    for (const Value& banner : banners) {
      stage.set_player(Value(king), banner, "");
      for (const char* id : {"king", "standard"}) {
        SCOPED_TRACE(king + " " + banner.dump() + " " + id);
        const ui::TextureRect* t = stage.figure(id);
        // Asserted so that a hidden figure cannot pass the four edge checks with a position nobody
        // sees.
        ASSERT_TRUE(t->visible());
        // Each edge may pass the box by one unit, which leaves room for rounding but not for a
        // figure that is cut off.
        EXPECT_GE(t->position().x, -1);
        EXPECT_GE(t->position().y, -1);
        EXPECT_LE(t->position().x + t->size().x, HomeScene::BOX.x + 1);
        EXPECT_LE(t->position().y + t->size().y, HomeScene::BOX.y + 1);
      }
    }
}

}  // namespace
}  // namespace vh
