// The ladder, season recap and profile windows with the grade frieze, the
// stats column and the match history, each built in a headless scene tree on
// the packaged data and art; then the page host carrying them, and the
// season acknowledgement of the client root against a held backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "client/app/ClientServices.h"
#include "client/kit/UiTheme.h"
#include "client/pages/GradeTrack.h"
#include "client/pages/HeroPage.h"
#include "client/pages/LadderWindow.h"
#include "client/pages/MatchHistory.h"
#include "client/pages/ProfileWindow.h"
#include "client/pages/SeasonRecapWindow.h"
#include "client/services/ClientSettings.h"
#include "client/services/I18n.h"
#include "client/services/Progression.h"
#include "client/kit/LanguageBinding.h"
#include "platform/Display.h"
#include "platform/MemoryClipboard.h"
#include "platform/Renderer.h"
#include "platform/UiScale.h"
#include "platform/NinePatchRect.h"
#include "platform/SceneTree.h"
#include "tests/ClientShellSupport.h"
#include "tests/FrameCompare.h"
#include "tests/PageActions.h"
#include "tests/PageFixture.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace vh::ui;
using testing_support::ScratchDir;

using testing_support::Emitted;
using testing_support::texts;

// A pressed mouse-button event, left unless told otherwise; the ladder test passes the right
// button to check that a row ignores it.
InputEvent press(int button = kButtonLeft) {
  InputEvent ev;
  ev.type = InputType::MouseButton;
  ev.pressed = true;
  ev.button = button;
  return ev;
}

/// Offers an event to a control's own handlers; true when one used it.
bool offer(Control* c, const InputEvent& ev) {
  // The flag starts false and the handlers set it through the emit, so a control without a handler
  // reports the event as unused.
  bool used = false;
  c->gui_input_signal.emit(ev, used);
  return used;
}

// Counts whole-string matches. The stats tests need the number of "—" placeholders, not just the
// presence of one.
int occurrences_of(const std::vector<std::string>& all, const std::string& t) {
  return int(std::count(all.begin(), all.end(), t));
}
// Compares whole strings, not parts of them: looking for "#1" does not match a node that shows
// "#12", which the recap test relies on.
bool has_text(const Node* n, const std::string& t) {
  const auto all = texts(n);
  return std::find(all.begin(), all.end(), t) != all.end();
}

// Fixture for the window tests. window<T>() puts a window under the tree's root, records what it
// emits in `emitted` and runs one frame, so a test starts from a window that has been through a
// frame.
class Meta : public testing_support::PageFixture {
 protected:
  template <class T>
  T* window() {
    T* w = nullptr;
    // The constructor is chosen at compile time, in this order: the client context, then the
    // translations alone, then no argument. A window type that accepted both of the first two
    // would get the context.
    if constexpr (std::is_constructible_v<T, ClientContext&>) {
      w = tree.root().make_child<T>(services.context());
    } else if constexpr (std::is_constructible_v<T, const I18n&>) {
      w = tree.root().make_child<T>(services.i18n);
    } else {
      w = tree.root().make_child<T>();
    }
    // Watching comes before the first frame, so a signal sent during that frame is recorded too.
    emitted.watch(w);
    tree.frame(1.0 / 60);
    return w;
  }
  // Holds each signal as its kind, a space and its argument, such as "open_player Moi". A signal
  // with an empty argument therefore ends in a space, as "edit_king " does.
  Emitted emitted;
};

// One ladder entry in the shape show_ladder takes. Three games is just a default for tests that
// don't look at the count.
Value row(int64_t rank, const std::string& pseudo, int64_t rating, int64_t games = 3) {
  return Value{{"rank", rank}, {"pseudo", pseudo}, {"rating", rating}, {"games_played", games}};
}

// --- the ladder ---------------------------------------------------------------------------------

TEST_F(Meta, LadderFooterByStanding) {
  struct Case {
    const char* what;
    const char* mode;
    Value rows;
    const char* me;
    int64_t placement;
    const char* footer;
  };
  // The cases fix which footer wins. No pseudo gives an empty footer, whatever the placement
  // count. Otherwise an own row with a positive rank gives rank and rating; failing that, a
  // positive placement count gives the games left, singular at 1; failing that, the unranked line
  // shows. An own row with rank 0 counts as not ranked yet, and pseudos are compared
  // case-sensitively.
  const Case cases[] = {
      {"ranked", "1v1", Value::array({row(1, "Ana", 1300), row(2, "Moi", 1200)}), "Moi", 3,
       "Ton rang Solo : #2 · 1200 de cote"},
      {"placement, one left", "2v2", Value::array(), "Moi", 1, "Placement en Duo : encore 1 partie classée"},
      {"placement, several", "1v1", Value::array(), "Moi", 3, "Placement en Solo : encore 3 parties classées"},
      {"unranked", "3v3", Value::array({row(1, "Ana", 1300)}), "Moi", 0, "Pas encore classé en Trio : joue une partie !"},
      {"logged out", "1v1", Value::array({row(1, "Ana", 1300)}), "", 3, ""},
      {"own row with rank 0", "1v1", Value::array({row(0, "Moi", 1000)}), "Moi", 2,
       "Placement en Solo : encore 2 parties classées"},
      {"other case is not me", "1v1", Value::array({row(1, "moi", 1300)}), "Moi", 0,
       "Pas encore classé en Solo : joue une partie !"},
  };
  auto* w = window<LadderWindow>();
  // One window serves every case in turn, so each call must overwrite the footer. The logged-out
  // case follows an unranked one and would still show that text if the footer were left alone.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    w->show_ladder(k.mode, k.rows, k.me, Value::object(), k.placement);
    EXPECT_EQ(w->footer()->text(), k.footer);
    EXPECT_TRUE(w->visible());
  }
}

TEST_F(Meta, LadderSeasonHeaderAndDaysLeft) {
  auto* w = window<LadderWindow>();
  // The title before show_ladder has been called.
  EXPECT_EQ(w->season_title()->text(), "SAISON 1");
  struct Case {
    Value season;
    const char* title;
    const char* days;
  };
  // The order of these cases matters: the empty block expects "SAISON 4" because the case before
  // it set that title. The last case has neither name nor days, so the title is the bare word and
  // the missing count reads as 0, the last day.
  const Case cases[] = {
      {Value{{"name", "Saison 3"}, {"days_left", 12}}, "SAISON 3", "12 jours restants"},
      {Value{{"name", "Saison 3"}, {"days_left", 1}}, "SAISON 3", "1 jour restant"},
      {Value{{"name", "Saison 4"}, {"days_left", 0}}, "SAISON 4", "dernier jour"},
      {Value{{"name", "Saison 4"}, {"days_left", -2}}, "SAISON 4", "dernier jour"},
      // An empty block keeps the last title and empties the days.
      {Value::object(), "SAISON 4", ""},
      {Value{{"number", 5}}, "SAISON", "dernier jour"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.season.dump());
    w->show_ladder("1v1", Value::array(), "Moi", k.season, 0);
    EXPECT_EQ(w->season_title()->text(), k.title);
    EXPECT_EQ(w->days_left()->text(), k.days);
  }
}

TEST_F(Meta, LadderRowsBadgesOwnRowAndPresses) {
  auto* w = window<LadderWindow>();
  // The season and placement arguments are left out here; an empty list shows the note in place of
  // rows.
  w->show_ladder("1v1", Value::array(), "Moi");
  EXPECT_EQ(w->rows()->child_count(), 0u);
  EXPECT_TRUE(w->empty_note()->visible());
  // The same pseudo twice: the last row counts as mine.
  w->show_ladder("1v1",
                 Value::array({row(1, "Ana", 1400, 1), row(4, "Moi", 1100), row(5, "", 1000), row(7, "Moi", 1050),
                               Value("not a row")}),
                 "Moi");
  // Five entries give five rows. Neither the repeated pseudo, nor the empty one, nor the value
  // that is not an object is dropped.
  ASSERT_EQ(w->rows()->child_count(), 5u);
  EXPECT_FALSE(w->empty_note()->visible());
  // Two rows carry my pseudo, at ranks 4 and 7. The footer takes the later one, hence #7 and 1050
  // rather than #4 and 1100.
  EXPECT_EQ(w->footer()->text(), "Ton rang Solo : #7 · 1050 de cote");
  // The rows are nine-patch panels, and the own-row tint is read from the panel's self modulation.
  auto* first = dynamic_cast<NinePatchRect*>(w->rows()->child(0));
  auto* mine = dynamic_cast<NinePatchRect*>(w->rows()->child(1));
  ASSERT_TRUE(first && mine);
  EXPECT_TRUE(has_text(first, "1 parties")) << "no singular form";
  EXPECT_FALSE(has_text(first, "#1")) << "rank 1 wears the gold medal";
  EXPECT_NE(first->find<TextureRect>("Badge"), nullptr);
  EXPECT_EQ(first->find<TextureRect>("Badge")->texture(), services.theme.tex("hg_medal_gold"));
  EXPECT_TRUE(has_text(mine, "#4"));
  EXPECT_TRUE(has_text(mine, "Moi (toi)"));
  // Only the red channel is compared: my row carries the tint's red, while another player's row
  // keeps the neutral 1.0.
  EXPECT_EQ(mine->self_modulate().r, LadderWindow::OWN_TINT.r);
  EXPECT_EQ(first->self_modulate().r, 1.0f);
  EXPECT_TRUE(has_text(dynamic_cast<Node*>(w->rows()->child(4)), "#0"));
  // Left presses open profiles, mine included; other buttons and the
  // pseudo-less row do nothing.
  EXPECT_TRUE(offer(mine, press()));
  // The emitted argument is the raw pseudo, without the " (toi)" that the row displays.
  EXPECT_EQ(emitted.last(), "open_player Moi");
  EXPECT_TRUE(first->hand_cursor());
  // Cleared so that the emptiness check at the end covers just the refused presses and not the
  // accepted one above.
  emitted.list.clear();
  EXPECT_FALSE(offer(first, press(kButtonRight)));
  // Child 2 is the row with the empty pseudo: it has no profile to open, so the press stays unused
  // and the cursor stays plain.
  EXPECT_FALSE(offer(dynamic_cast<Control*>(w->rows()->child(2)), press()));
  EXPECT_FALSE(dynamic_cast<Control*>(w->rows()->child(2))->hand_cursor());
  EXPECT_TRUE(emitted.list.empty());
}

// A tab asks for a ladder by its mode and leaves the window as it is. The shown mode changes
// through show_ladder, which is why mode() still reads "2v2" after the three presses.
TEST_F(Meta, LadderTabsEmitTheirModeAndFollowTheShownOne) {
  auto* w = window<LadderWindow>();
  w->show_ladder("2v2", Value::array(), "");
  for (size_t i = 0; i < 3; ++i) {
    w->tab(i)->pressed.emit();
    EXPECT_EQ(emitted.last(), "open_ladder " + UiTheme::MODES()[i]);
  }
  EXPECT_EQ(w->mode(), "2v2") << "a press changes nothing by itself";
  // The compact layout drops the side trophies and the wide one brings them back, so relayout must
  // set visibility in both directions.
  w->relayout(true);
  EXPECT_FALSE(w->trophy(0)->visible());
  EXPECT_FALSE(w->trophy(1)->visible());
  w->relayout(false);
  EXPECT_TRUE(w->trophy(0)->visible());
}

// --- the season recap -------------------------------------------------------------------------

TEST_F(Meta, SeasonRecapFillsHidesAndAcknowledges) {
  auto* w = window<SeasonRecapWindow>();
  EXPECT_FALSE(w->visible());
  // The two mode rewards, 600 and 350, happen to add up to the total of 950, so this block alone
  // can't tell a total that was read from one that was summed. The next block does.
  const Value recap{{"season", 1},
                    {"name", "Saison 1"},
                    {"gold", 950},
                    {"modes", Value::array({Value{{"mode", "1v1"}, {"rank", 1}, {"rating", 1180}, {"gold", 600}},
                                            Value{{"mode", "3v3"}, {"rank", 12}, {"rating", 1030}, {"gold", 350}}})}};
  w->show_recap(recap);
  EXPECT_TRUE(w->visible());
  EXPECT_EQ(w->title_line()->text(), "Ta récompense de la Saison 1");
  EXPECT_EQ(w->total()->text(), "+950");
  ASSERT_EQ(w->rows()->child_count(), 2u);
  EXPECT_TRUE(has_text(w->rows()->child(0), "Solo"));
  EXPECT_TRUE(has_text(w->rows()->child(0), "+600"));
  // Rank 1 has no number text in the recap, as in the ladder, whereas rank 12 shows "#12".
  EXPECT_FALSE(has_text(w->rows()->child(0), "#1"));
  EXPECT_TRUE(has_text(w->rows()->child(1), "#12"));
  EXPECT_TRUE(has_text(w->rows()->child(1), "Trio"));
  // Unknown modes show as sent; the total is the block's, never a sum.
  w->show_recap(Value{{"name", "S2"}, {"gold", 5}, {"modes", Value::array({Value{{"mode", "4v4"}, {"gold", 9}}})}});
  // The unknown mode "4v4" has no caption of its own and is shown unchanged. Its gold of 9 differs
  // from the block's 5, so "+5" proves the total is read from the block.
  EXPECT_TRUE(has_text(w->rows()->child(0), "4v4"));
  EXPECT_EQ(w->total()->text(), "+5");
  // The claim button both hides the window and emits "season_ack". The window sends nothing to the
  // service itself; that is left to whoever listens.
  w->claim()->pressed.emit();
  EXPECT_FALSE(w->visible());
  EXPECT_EQ(emitted.last(), "season_ack");
  w->show_recap(recap);
  // An empty block hides the window without rebuilding it, so callers must look at visible() and
  // not at the row count to know whether a recap is showing.
  w->show_recap(Value::object());
  EXPECT_FALSE(w->visible());
  EXPECT_EQ(w->rows()->child_count(), 2u) << "the old rows stay inside the hidden window";
}

// --- the grade frieze ---------------------------------------------------------------------------

TEST_F(Meta, GradeTrackPositionsArtAndInks) {
  // Made directly rather than through window(), because the track needs an explicit build() before
  // it has any parts to read.
  auto* track = tree.root().make_child<GradeTrack>(services.context());
  track->build();
  // At 800 wide the four tabs are 191 each with gaps of 12: 4 × 191 + 3 × 12 = 800. A tab
  // therefore starts 203 after the previous one.
  track->set_rect({{0, 0}, {800, GradeTrack::MIN_HEIGHT}});
  struct Case {
    Value grade;
    const char* tier;
    float stop;
    int lit;
  };
  // A stop is the middle of the reached tier's tab. Silver is the second tab: 203 + 191 / 2 =
  // 298.5. A null grade means unplaced and lights nothing, while 0 is already bronze. Grades
  // outside the range are clamped to the end tiers: -3 gives bronze and 14 gives master.
  const Case cases[] = {{Value(), "", 0, 0},          {Value(0), "bronze", 95.5f, 1}, {Value(2), "bronze", 95.5f, 1},
                        {Value(4), "silver", 298.5f, 2}, {Value(7), "gold", 501.5f, 3},  {Value(9), "master", 704.5f, 4},
                        {Value(14), "master", 704.5f, 4}, {Value(-3), "bronze", 95.5f, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.grade.dump());
    track->set_grade(k.grade);
    EXPECT_EQ(track->reached_tier(), k.tier);
    EXPECT_FLOAT_EQ(track->fill_stop(), k.stop);
    // The clip's width is what shows progress. The fill inside keeps the full 800, so its art
    // isn't distorted as the grade changes.
    EXPECT_FLOAT_EQ(track->fill_clip()->size().x, k.stop);
    EXPECT_EQ(track->fill_clip()->visible(), k.lit > 0);
    EXPECT_FLOAT_EQ(track->fill()->size().x, 800) << "the fill is cut, not squeezed";
    // Reaching a tier lights it and those before it. With gold, lit is 3: tabs 0 to 2 use the
    // normal art, and tab 3 uses the "_off" one.
    for (int i = 0; i < 4; ++i) {
      const std::string tier = Progression::TIERS()[size_t(i)];
      const bool lit = i < k.lit;
      EXPECT_EQ(track->tab(i)->texture(), services.theme.tex("hg_grade_" + tier + (lit ? "" : "_off"))) << tier;
      EXPECT_EQ(track->name_label(i)->outline_color().a, lit ? 0.85f : 0.45f);
    }
  }
  // The second tab begins one width and one gap in: 191 + 12 = 203.
  EXPECT_FLOAT_EQ(track->tab(1)->position().x, 203);
  EXPECT_FLOAT_EQ(track->tab(1)->size().x, 191);
  // The inks of the table, to the 8-bit value.
  auto byte = [](float c) { return int(std::lround(c * 255)); };
  // The three channels are packed into one integer, so a single comparison covers the whole
  // colour. Rounding to bytes first avoids comparing floats for equality.
  const Color bronze = GradeTrack::ink("bronze", true), silver_off = GradeTrack::ink("silver", false);
  EXPECT_EQ(byte(bronze.r) * 65536 + byte(bronze.g) * 256 + byte(bronze.b), 108 * 65536 + 69 * 256 + 36);
  EXPECT_EQ(byte(silver_off.r) * 65536 + byte(silver_off.g) * 256 + byte(silver_off.b), 0 * 65536 + 35 * 256 + 186);
  // No width yet: nothing laid out until the size comes.
  auto* fresh = tree.root().make_child<GradeTrack>(services.context());
  // Here the grade arrives before the size, the reverse of the track above.
  fresh->build();
  fresh->set_grade(Value(4));
  EXPECT_FLOAT_EQ(fresh->tab(0)->size().x, 0);
  fresh->set_rect({{0, 0}, {800, 72}});
  // The frame after the resize lays the track out. The grade set earlier must have been kept:
  // 298.5 is the silver stop for grade 4.
  tree.frame(1.0 / 60);
  EXPECT_FLOAT_EQ(fresh->fill_clip()->size().x, 298.5f);
}

// --- the profile ---------------------------------------------------------------------------------

TEST_F(Meta, HistoryRowsReadTheirMatch) {
  struct Case {
    const char* what;
    Value match;
    const char* verdict;
    const char* mode;
    const char* opponents;
    const char* duration;
    const char* delta;
    Color delta_color;
    const char* opens;
  };
  // Durations drop the fraction and pad the seconds: 312.7 is 5 × 60 + 12.7, shown as "5 min 12",
  // and 65 is "1 min 05". A missing mode reads as Solo, and a missing "ranked" gives no friendly
  // suffix. A null or absent rating change leaves the text empty, whereas 0 shows "+0" in green. A
  // row opens a profile when there is exactly one opponent; with two or none there is no single
  // player to open.
  const Case cases[] = {
      {"ranked win", Value{{"result", "win"}, {"mode", "1v1"}, {"ranked", true}, {"opponents", Value::array({"Bob"})},
                           {"duration_s", 312.7}, {"rating_delta", 16}},
       "VICTOIRE", "Solo", "contre Bob", "5 min 12", "+16", UiTheme::GREEN, "Bob"},
      {"friendly loss", Value{{"result", "loss"}, {"mode", "2v2"}, {"ranked", false},
                              {"opponents", Value::array({"Bob", "Cid"})}, {"duration_s", 65}, {"rating_delta", nullptr}},
       "DÉFAITE", "Duo (amical)", "contre Bob, Cid", "1 min 05", "", UiTheme::GREEN, ""},
      {"ranked loss", Value{{"result", "loss"}, {"mode", "3v3"}, {"opponents", Value::array({"Eve"})},
                            {"rating_delta", -12}},
       "DÉFAITE", "Trio", "contre Eve", "0 min 00", "-12", UiTheme::RED, "Eve"},
      {"no move", Value{{"result", "win"}, {"rating_delta", 0}}, "VICTOIRE", "Solo", "contre ?", "0 min 00", "+0",
       UiTheme::GREEN, ""},
      {"draw", Value{{"result", "abandoned"}}, "NUL", "Solo", "contre ?", "0 min 00", "", UiTheme::GREEN, ""},
      {"no result", Value::object(), "NUL", "Solo", "contre ?", "0 min 00", "", UiTheme::GREEN, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The texts come from a static function, so the rules are checked without building a window.
    const MatchHistory::RowText t = MatchHistory::row_text(services.i18n, k.match);
    EXPECT_EQ(t.verdict, k.verdict);
    EXPECT_EQ(t.mode, k.mode);
    EXPECT_EQ(t.opponents, k.opponents);
    EXPECT_EQ(t.duration, k.duration);
    EXPECT_EQ(t.delta, k.delta);
    // The colour in the table is a filler when no rating change is shown, so it is compared only
    // when there is a text. The red channel is enough to tell green from red here.
    if (!t.delta.empty()) {
      EXPECT_EQ(t.delta_color.r, k.delta_color.r);
    }
    EXPECT_EQ(t.opens, k.opens);
  }
  // The friendly suffix is never translated.
  services.i18n.apply("en", false);
  // Case 1 is the friendly loss. The verdict follows the language while the mode keeps its French
  // suffix.
  EXPECT_EQ(MatchHistory::row_text(services.i18n, cases[1].match).mode, "Duo (amical)");
  EXPECT_EQ(MatchHistory::row_text(services.i18n, cases[1].match).verdict, "DEFEAT");
  services.i18n.apply("fr", false);
}

TEST_F(Meta, ProfileButtonsByRelation) {
  struct Case {
    const char* relation;
    std::vector<std::string> captions;
    std::vector<std::string> kinds;
  };
  // The argument depends on the action. Friend requests, blocks, invitations and messages take the
  // pseudo; accepting, cancelling, refusing and removing take the link id, 12; unblocking takes
  // the block id, 33. A relation the client doesn't know still offers blocking, while "self" and
  // an empty relation offer nothing.
  const Case cases[] = {
      {"none", {"AJOUTER EN AMI", "BLOQUER"}, {"friend_request \"Bob\"", "block \"Bob\""}},
      {"outgoing", {"ANNULER LA DEMANDE", "BLOQUER"}, {"friend_remove 12", "block \"Bob\""}},
      {"incoming", {"ACCEPTER", "REFUSER", "BLOQUER"}, {"friend_accept 12", "friend_remove 12", "block \"Bob\""}},
      {"friend",
       {"ÉCRIRE", "INVITER", "RETIRER", "BLOQUER"},
       {"write \"Bob\"", "party_invite \"Bob\"", "friend_remove 12", "block \"Bob\""}},
      {"blocked", {"DÉBLOQUER"}, {"unblock 33"}},
      {"rival", {"BLOQUER"}, {"block \"Bob\""}},
      {"self", {}, {}},
      {"", {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.relation);
    const Value user{{"pseudo", "Bob"}, {"relation", k.relation}, {"link_id", 12}, {"block_id", 33}};
    std::vector<std::string> captions, kinds;
    for (const auto& b : ProfileWindow::relation_buttons(user)) {
      captions.push_back(b.caption);
      // dump() keeps the argument's type visible: a pseudo appears in quotes and an id does not,
      // so an id sent as a string would fail the comparison.
      kinds.push_back(b.kind + " " + b.arg.dump());
    }
    EXPECT_EQ(captions, k.captions);
    EXPECT_EQ(kinds, k.kinds);
  }
  // Null ids read 0; no pseudo, no buttons.
  const auto nulls = ProfileWindow::relation_buttons(Value{{"pseudo", "Bob"}, {"relation", "incoming"}, {"link_id", nullptr}});
  // A null link id doesn't remove the button: it is still there, with 0 as its argument.
  EXPECT_EQ(nulls.at(0).arg, Value(0));
  EXPECT_TRUE(ProfileWindow::relation_buttons(Value{{"relation", "none"}}).empty());
}

// A player's own record: it has an email and no "relation", unlike the records of others below.
// The two ratings are equal on purpose to test the tie, "2v2" has no "losses" and "3v3" is
// missing, so the defaults are exercised as well.
Value own_profile() {
  return Value{{"pseudo", "Moi"},
               {"email", "moi@example.com"},
               {"friend_code", "123456789"},
               {"bio", "Je garde le pont."},
               {"favourite_hero", "ranged"},
               {"progression", {{"level", 5}, {"xp_in_level", 120}, {"xp_for_level", 9000}, {"grade", 7}}},
               {"ratings", {{"1v1", {{"rating", 1120}, {"wins", 2}, {"losses", 1}}},
                            {"2v2", {{"rating", 1120}, {"wins", 1}, {"placement_left", 4}}}}},
               {"best_season", {{"season_name", "Saison 2"}, {"rank", 3}, {"mode", "2v2"}}},
               {"matches", Value::array({Value{{"result", "win"}, {"opponents", Value::array({"Bob"})}}})}};
}

TEST_F(Meta, ProfileOfMyOwnRecord) {
  auto* w = window<ProfileWindow>();
  w->show_profile(own_profile());
  // The frame gives the controls their sizes; the experience bar check at the end reads widths.
  tree.frame(1.0 / 60);
  EXPECT_TRUE(w->visible());
  EXPECT_TRUE(w->own());
  EXPECT_EQ(w->name_label()->text(), "Moi");
  EXPECT_EQ(w->code_label()->text(), "#123456789");
  EXPECT_EQ(w->level_label()->text(), "5");
  EXPECT_EQ(w->xp_label()->text(), "120/9000");
  EXPECT_EQ(w->bio_label()->text(), "Je garde le pont.");
  EXPECT_TRUE(w->pencil()->visible() && w->avatar_gear()->visible() && w->name_gear()->visible());
  EXPECT_EQ(w->relation_grid()->child_count(), 0u);
  // The frame's art and the track follow the same grade: 7 falls in gold for both.
  EXPECT_EQ(w->frame()->texture(), services.theme.tex("avatar_frame_gold"));
  EXPECT_EQ(w->grade_track()->reached_tier(), "gold");
  EXPECT_TRUE(w->online_badge()->visible());
  // The stats: sums, the earlier of two equal ratings, placement lines.
  ProfileStats* s = w->stats();
  // Totals run over the modes present: 2 + 1 wins, and 1 loss plus a missing count that reads as
  // 0.
  EXPECT_EQ(s->wins()->text(), "3");
  EXPECT_EQ(s->losses()->text(), "1");
  // Solo and Duo both stand at 1120; the tie goes to the earlier mode.
  EXPECT_EQ(s->best_rating()->text(), "Meilleure cote : Solo · 1120");
  EXPECT_EQ(s->best_season()->text(), "Meilleure saison : Saison 2, #3 en Duo");
  EXPECT_EQ(s->strip()->child_count(), 5u);
  EXPECT_TRUE(has_text(s->strip(), "encore 4 parties"));
  // The one dash belongs to Trio, which has no rating entry. Duo has its placement line instead.
  EXPECT_EQ(occurrences_of(texts(s->strip()), "—"), 1);
  EXPECT_EQ(s->hero_name()->text(), services.heroes.display_name("ranged"));
  EXPECT_NE(s->hero_art()->texture(), nullptr);
  EXPECT_EQ(w->history()->row_count(), 1u);
  // The experience clip: 12 in from the groove, times the ratio.
  const float inner = std::max(0.0f, w->xp_clip()->parent() ? dynamic_cast<Control*>(w->xp_clip()->parent())->size().x - 12 : 0);
  // The filled part is the inner width times 120 / 9000. An inner width of 300, for instance,
  // would show 4.
  EXPECT_NEAR(w->xp_clip()->size().x, inner * 120.0f / 9000.0f, 0.01f);
}

TEST_F(Meta, ProfileEditingEmitsWhatWasTyped) {
  auto* w = window<ProfileWindow>();
  Value me = own_profile();
  // An empty description on my own profile shows an invitation to write one; on another player's
  // profile the same gap reads "Pas de description."
  me["bio"] = "";
  w->show_profile(me);
  EXPECT_EQ(w->bio_label()->text(), "Écris une ligne sur toi.");
  // The same call opens and closes the editor: the first shows the field in place of the label,
  // the second emits the text and brings the label back.
  w->toggle_bio_edit();
  EXPECT_TRUE(w->bio_field()->visible());
  EXPECT_FALSE(w->bio_label()->visible());
  w->bio_field()->set_text("  Un roi calme ");
  w->toggle_bio_edit();
  // The text leaves exactly as typed, spaces included. The first space after "save_bio" is the
  // recorder's separator and the next two belong to the text. Trimming is not the window's job.
  EXPECT_EQ(emitted.last(), "save_bio   Un roi calme ");
  EXPECT_TRUE(w->bio_label()->visible());
  w->toggle_name_edit();
  // The rename field starts from the current pseudo, so closing it unchanged would not offer an
  // empty name.
  EXPECT_EQ(w->name_field()->text(), "Moi");
  EXPECT_FALSE(w->name_label()->visible());
  w->name_field()->set_text("Roi2");
  w->toggle_name_edit();
  EXPECT_EQ(emitted.last(), "save_pseudo Roi2");
  // An open rename field closes when another profile shows.
  w->toggle_name_edit();
  // Showing another profile must end the rename, otherwise the field would stay open over a pseudo
  // that isn't mine to change.
  w->show_profile(Value{{"pseudo", "Bob"}, {"relation", "none"}});
  EXPECT_FALSE(w->name_field()->visible());
  EXPECT_EQ(w->name_label()->text(), "Bob");
  EXPECT_FALSE(w->own());
  EXPECT_FALSE(w->pencil()->visible() || w->name_gear()->visible() || w->avatar_gear()->visible());
  EXPECT_EQ(w->bio_label()->text(), "Pas de description.");
  ASSERT_EQ(w->relation_grid()->child_count(), 2u);
  // For the relation "none" the first button is the friend request, and it carries the pseudo.
  dynamic_cast<Button*>(w->relation_grid()->child(0))->pressed.emit();
  EXPECT_EQ(emitted.last(), "friend_request Bob");
  // The avatar gear hides the window first.
  w->show_profile(me);
  w->avatar_gear()->pressed.emit();
  EXPECT_FALSE(w->visible());
  EXPECT_EQ(emitted.last(), "edit_king ");
}

TEST_F(Meta, ProfileEmptyFriendAndCopy) {
  auto* w = window<ProfileWindow>();
  // An empty record is the logged-out state: the window still opens, with placeholders instead of
  // values and no relation buttons.
  w->show_profile(Value::object());
  EXPECT_EQ(w->name_label()->text(), "Joueur · connecte-toi");
  EXPECT_EQ(w->code_label()->text(), "#—");
  EXPECT_EQ(w->relation_grid()->child_count(), 0u);
  EXPECT_FALSE(w->online_badge()->visible());
  EXPECT_EQ(w->bio_label()->text(), "Pas de description.");
  // Without a record the counts are dashes rather than 0, and the best rating is empty rather than
  // "NON CLASSÉ", which is kept for a known but unranked player.
  EXPECT_EQ(w->stats()->wins()->text(), "—");
  EXPECT_EQ(w->stats()->best_rating()->text(), "");
  EXPECT_EQ(w->stats()->hero_name()->text(), "Aucun");
  EXPECT_EQ(w->xp_label()->text(), "0/1000");
  EXPECT_TRUE(has_text(w->history(), "Aucune partie terminée pour l'instant."));
  // Emptied first, so that any toast found afterwards would come from copy_code().
  emitted.list.clear();
  w->copy_code();
  EXPECT_TRUE(emitted.list.empty()) << "nothing to copy";
  // A friend without a code copies the pseudo; his null grade is unplaced.
  w->show_profile(Value{{"pseudo", "Bob"}, {"relation", "friend"}, {"link_id", 4}, {"online", false},
                        {"progression", {{"level", 1}, {"grade", nullptr}}}, {"ratings", Value::array()}});
  EXPECT_FALSE(w->online_badge()->visible());
  // A null grade keeps the plain frame and lights no tier, where a grade of 0 would mean bronze.
  EXPECT_EQ(w->frame()->texture(), services.theme.tex("avatar_frame"));
  EXPECT_EQ(w->grade_track()->reached_tier(), "");
  EXPECT_EQ(w->stats()->best_rating()->text(), "NON CLASSÉ");
  EXPECT_EQ(w->stats()->best_season()->text(), "Aucune saison terminée");
  // The ratings arrive as an empty array instead of an object. That is read as having none, so the
  // three modes each show a dash.
  EXPECT_EQ(occurrences_of(texts(w->stats()->strip()), "—"), 3);
  EXPECT_EQ(w->relation_grid()->child_count(), 4u);
  w->copy_code();
  EXPECT_EQ(tree.clipboard().text(), "Bob");
  EXPECT_EQ(emitted.last(), "toast Code ami copié : Bob");
  std::string wrote;
  // Writing to a friend uses its own signal, write_to, not the general action signal, so the test
  // has to connect to it separately.
  w->write_to.connect([&](const std::string& p) { wrote = p; });
  dynamic_cast<Button*>(w->relation_grid()->child(0))->pressed.emit();
  EXPECT_EQ(wrote, "Bob");
  // The window closes when a message is started, which leaves the page behind it free for the
  // conversation.
  EXPECT_FALSE(w->visible());
  // Level and XP: a bare top level, and a record with only raw xp.
  w->show_profile(Value{{"pseudo", "Top"}, {"progression", {{"level", 50}, {"xp_in_level", 77}, {"xp_for_level", 0}}}});
  // At the top level the threshold is 0, so the label shows the bare amount instead of "77/0".
  EXPECT_EQ(w->xp_label()->text(), "77");
  // Without a threshold the ratio is 1, a full bar, and there is no division by zero.
  EXPECT_FLOAT_EQ(ProfileWindow::xp_ratio(services.progression.of(Value{{"progression", {{"xp_in_level", 77}}}})), 1);
  // With no progression block, the level is worked out from the raw experience. Exactly the amount
  // needed for level 1 already counts as level 2.
  w->show_profile(Value{{"pseudo", "New"}, {"xp", services.progression.xp_for_level(1)}});
  EXPECT_EQ(w->level_label()->text(), "2");
}

// The compact layout moves the stats column into the middle one instead of building a second copy.
// Going back to the wide layout must therefore return it to its first parent and show the facts
// again.
TEST_F(Meta, ProfileFoldsOnACompactScreen) {
  auto* w = window<ProfileWindow>();
  w->relayout(true);
  tree.frame(1.0 / 60);
  EXPECT_EQ(w->stats()->parent(), w->middle());
  EXPECT_FALSE(w->stats()->facts()->visible());
  EXPECT_EQ(w->panel()->meta(UiScale::DESIGN_SIZE_KEY), Value::array({1120.0f, 1120.0f}));
  w->relayout(false);
  EXPECT_EQ(w->stats()->parent(), w->content());
  EXPECT_TRUE(w->stats()->facts()->visible());
  // On a narrow window the panel stays inside the view.
  tree.window().set_pixel_size(1080, 1920);
  // The scale is applied before the relayout because the panel is fitted to the viewport that
  // results from it.
  UiScale::apply(&tree.window());
  w->relayout(true);
  tree.frame(1.0 / 60);
  // The panel must leave 32 units of the view's width free; the half unit allows for rounding.
  EXPECT_LE(w->panel()->size().x, UiScale::viewport(&tree.window()).x - 32 + 0.5f);
}

// --- the page host -------------------------------------------------------------------------------

TEST(MetaHost, WindowsHideEachOtherAndCloseWithEveryPageSwitch) {
  // This test goes through the real page host, which owns the three windows and decides which may
  // be visible together.
  testing_support::ShellHarness h;
  h.start();
  h.frame();
  MenuScreens* m = h.ui().menus();
  ASSERT_TRUE(m->ladder_modal && m->profile_modal && m->season_modal);
  EXPECT_FALSE(m->ladder_modal->visible() || m->profile_modal->visible() || m->season_modal->visible());
  std::vector<std::string> out;
  // Records the kinds alone; the arguments are covered by the window tests above.
  m->action.connect([&](const std::string& k, const Value&) { out.push_back(k); });
  // The ladder replaces an open profile, and the recap replaces an open ladder. A profile opened
  // over a recap is the exception: both stay visible.
  m->show_profile(Value{{"pseudo", "Bob"}});
  m->show_ladder("1v1", Value::array({row(1, "Bob", 1200)}), "Moi");
  EXPECT_TRUE(m->ladder_modal->visible());
  EXPECT_FALSE(m->profile_modal->visible());
  m->show_season_recap(Value{{"name", "Saison 1"}});
  EXPECT_TRUE(m->season_modal->visible());
  EXPECT_FALSE(m->ladder_modal->visible());
  m->show_profile(Value{{"pseudo", "Bob"}});
  EXPECT_TRUE(m->season_modal->visible()) << "the profile leaves the recap alone";
  m->show_season_recap(Value::object());
  EXPECT_FALSE(m->season_modal->visible());
  EXPECT_TRUE(m->profile_modal->visible()) << "an empty recap only hides the recap";
  m->show_season_recap(Value{{"name", "Saison 1"}});
  // Changing page closes the windows, so none is left floating over a page it was not opened from.
  m->show_page("home");
  EXPECT_FALSE(m->season_modal->visible() || m->profile_modal->visible());
  // The windows' kinds leave through the host.
  m->show_ladder("1v1", Value::array({row(1, "Bob", 1200)}), "Moi");
  m->ladder_modal->tab(2)->pressed.emit();
  // The recap is hidden at this point, but its button still emits when triggered directly, and the
  // host passes the kind on.
  m->season_modal->claim()->pressed.emit();
  EXPECT_EQ(out, (std::vector<std::string>{"open_ladder", "season_ack"}));
  // "ÉCRIRE" shows the social page.
  m->show_profile(Value{{"pseudo", "Bob"}, {"relation", "friend"}});
  // The friend's first button is the one for writing. The host answers the window's write_to by
  // switching the page.
  dynamic_cast<Button*>(m->profile_modal->relation_grid()->child(0))->pressed.emit();
  EXPECT_EQ(m->current_page, "social");
}

/// The first label shown under a node, in drawing order, with a text.
Label* first_shown_label(Node* n) {
  // A hidden node ends the search for its whole subtree, so a label whose parent is hidden isn't
  // returned. Parents above the starting node are not checked.
  if (!n->visible()) return nullptr;
  if (auto* l = dynamic_cast<Label*>(n); l && !l->text().empty()) return l;
  // Depth first and in child order; the first match ends the walk.
  for (size_t i = 0; i < n->child_count(); ++i)
    if (Label* found = first_shown_label(n->child(i))) return found;
  return nullptr;
}

TEST(MetaHost, TheHomePageKeptBeneathAWindowFollowsEveryChangeUnderIt) {
  // The renderer keeps the dimmed home page beneath an open window as one
  // picture. After each change beneath, the very next frame must be the
  // frame drawn without that picture, and the picture is kept again once
  // the page holds still.
  testing_support::ShellHarness h;
  auto display = Display::open({960, 540, true});
  ASSERT_TRUE(display);
  display->attach(h.tree);
  h.start();
  MenuScreens* m = h.ui().menus();
  m->show_ladder("1v1", Value::array({row(1, "Bob", 1200), row(2, "Moi", 1100)}), "Moi");
  ASSERT_TRUE(m->ladder_modal->visible());
  // The tree advances before the drawing, so the picture rendered includes the change just
  // applied.
  auto frame = [&] {
    h.frame();
    display->render();
  };
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes build on each other: the portrait case still runs in English, and the last one
  // still runs in portrait. The first case changes nothing and checks the starting state.
  const Change changes[] = {
      {"nothing yet", [] {}},
      {"a text of the home page beneath changes",
       [&] {
         Label* l = first_shown_label(m->home_page());
         // A failed assertion here leaves just this lambda; the loop below carries on with its own
         // checks.
         ASSERT_NE(l, nullptr);
         l->set_text(l->text() + " !");
       }},
      {"the language changes", [&] { change_language(*h.root->context().i18n, &h.tree, "en", false); }},
      {"the window is resized to a portrait screen", [&] { display->resize(540, 960); }},
      {"the window's own rows change", [&] { m->show_ladder("1v1", Value::array({row(1, "Ana", 1300)}), "Moi"); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply();
    // Exactly one frame is drawn before the comparison, since later frames could hide a stale
    // first one.
    frame();
    EXPECT_TRUE(testing_support::same_as_drawn_afresh(*display)) << "the first frame after the change";
    // A few quiet frames let the page settle so that its picture can be kept again.
    for (int i = 0; i < 3; ++i) frame();
    // The counter is read just before a single frame. A higher value after it proves that this
    // very frame reused the kept picture, so the comparison that follows tests a reused frame and
    // not a full redraw.
    const uint64_t reused = display->renderer().scene_backdrop_reuses();
    frame();
    EXPECT_GT(display->renderer().scene_backdrop_reuses(), reused) << "kept again once the page holds";
    EXPECT_TRUE(testing_support::same_as_drawn_afresh(*display)) << "a frame from the kept page";
  }
}

// --- the acknowledgement of the recap ----------------------------------------------------------

TEST(MetaHost, AFailedAcknowledgementIsToldAndSentAgainAtTheNextStart) {
  using testing_support::HeldServer;
  using testing_support::ShellHarness;
  const Value recap{{"season", 2}, {"name", "Saison 2"}, {"gold", 300}};
  std::string settings_file;
  // Declared outside the block because it carries the unconfirmed acknowledgement from the first
  // run, whose harness is gone by then, into the second.
  Value pending;
  {
    HeldServer server;
    ShellHarness h(server.url());
    ClientMain* c = h.start();
    // The session is filled in by hand, so no login request mixes with the acknowledgement on the
    // held server.
    c->api().token = "held-token";
    c->api().user_data = Value{{"pseudo", "Moi"}, {"friend_code", "42"}, {"season_recap", recap}};
    c->session().apply_session(true);
    MenuScreens* m = h.ui().menus();
    ASSERT_TRUE(m->season_modal->visible());
    m->season_modal->claim()->pressed.emit();
    // The client moves forward by frames, and polling the server between them lets it take in the
    // request; the count itself isn't needed here.
    for (int i = 0; i < 10; ++i) {
      h.frame();
      server.requests_seen();
    }
    EXPECT_NE(server.received_text().find("POST /api/season/ack"), std::string::npos);
    server.answer_all(500, R"({"error": "en panne"})");
    // The loop is bounded, so a request that never finishes fails the checks below instead of
    // hanging the test.
    for (int i = 0; i < 30 && c->api().in_flight() > 0; ++i) h.frame();
    EXPECT_TRUE(h.ui().toast_visible());
    EXPECT_EQ(h.ui().toast_label()->text(),
              "Récompense de saison non confirmée (en panne) : nouvel essai au prochain lancement");
    // The failed acknowledgement is stored with the friend code, which tells at the next start
    // whose recap it was.
    pending = c->context().settings->value(ClientMain::SEASON_ACK_PENDING_KEY);
    EXPECT_EQ(read_text(pending, "friend_code"), "42");
    // Offered again in the same run, it is not shown twice.
    c->session().apply_session(true);
    // The account still holds the recap because the service refused the acknowledgement, so hiding
    // it a second time depends on the client remembering that it was shown.
    EXPECT_FALSE(m->season_modal->visible());
  }
  // The next start: the same account's recap is acknowledged again, silently.
  HeldServer server;
  ShellHarness h(server.url());
  // Written before start(), so that the client finds the pending acknowledgement in its settings
  // when the session is applied.
  ClientSettings(h.dir.file("settings")).set_value(ClientMain::SEASON_ACK_PENDING_KEY, pending);
  ClientMain* c = h.start();
  c->api().token = "held-token";
  c->api().user_data = Value{{"pseudo", "Moi"}, {"friend_code", "42"}, {"season_recap", recap}};
  c->session().apply_session(true);
  // The player has already claimed this recap, so the retry happens without the window.
  EXPECT_FALSE(h.ui().menus()->season_modal->visible());
  for (int i = 0; i < 10; ++i) {
    h.frame();
    server.requests_seen();
  }
  EXPECT_NE(server.received_text().find("POST /api/season/ack"), std::string::npos);
  server.answer_all(200, "{}");
  for (int i = 0; i < 30 && c->api().in_flight() > 0; ++i) h.frame();
  // Success clears both traces: the pending entry in the settings and the recap in the local copy
  // of the account. Leaving the first would send the acknowledgement again at the next start.
  EXPECT_TRUE(c->context().settings->value(ClientMain::SEASON_ACK_PENDING_KEY).is_null());
  EXPECT_TRUE(member(c->api().user_data, "season_recap").is_null());
}

// A pending entry belongs to one account. Here it names friend code 7 while the session is 42, so
// it must not swallow the recap of the player now logged in.
TEST(MetaHost, APendingAcknowledgementOfAnotherAccountLeavesTheRecapShown) {
  testing_support::ShellHarness h;
  ClientSettings(h.dir.file("settings"))
      .set_value(ClientMain::SEASON_ACK_PENDING_KEY, Value{{"friend_code", "7"}, {"season", 1}});
  ClientMain* c = h.start();
  c->api().token = "held-token";
  c->api().user_data = Value{{"pseudo", "Moi"}, {"friend_code", "42"}, {"season_recap", {{"name", "Saison 1"}}}};
  c->session().apply_session(true);
  EXPECT_TRUE(h.ui().menus()->season_modal->visible());
}

// --- the handlers behind the windows -----------------------------------------------------------

/// Frames until a request reaches the held server; its text ("" if none came).
std::string next_request(testing_support::ShellHarness& h, testing_support::HeldServer& server) {
  // Gives up after 60 frames and returns an empty string, which makes the caller's search for a
  // path fail. requests_seen() must be back at 0 once a request is answered, or a second call
  // would return at once with the old one.
  for (int i = 0; i < 60; ++i) {
    h.frame();
    if (server.requests_seen() > 0) return server.received_text();
  }
  return "";
}

// Waits for open requests to finish, for at most 60 frames. The extra frame lets the windows take
// in what the last reply changed.
void settle(testing_support::ShellHarness& h, ClientMain* c) {
  for (int i = 0; i < 60 && c->api().in_flight() > 0; ++i) h.frame();
  h.frame();
}

// A failed fetch still opens the window: the player gets an empty ladder with a useful footer,
// plus a toast with the reason.
TEST(MetaHandlers, TheLadderOpensEvenWhenItsFetchFails) {
  using testing_support::HeldServer;
  struct Case {
    const char* what;
    Value ratings;  ///< the account's "ratings"
    int status;
    const char* reply;
    size_t rows;
    const char* footer;
    const char* toast;
  };
  // The placement count comes from the account's own record when it has one for the mode, 2 in the
  // first case, even though the fetch failed. Without one, the reply's "placement_games" is used,
  // 4 in the second.
  const Case cases[] = {
      {"a failure: the toast, no rows, my own placement count", Value{{"2v2", {{"placement_left", 2}}}}, 500,
       R"({"error": "en panne"})", 0, "Placement en Duo : encore 2 parties classées", "Classement indisponible : en panne"},
      {"no count of mine: the body's", Value::object(), 200,
       R"({"ladder": [{"rank": 1, "pseudo": "Ana", "rating": 1200}], "season": {"name": "Saison 2", "days_left": 3},
           "placement_games": 4})",
       1, "Placement en Duo : encore 4 parties classées", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    HeldServer server;
    testing_support::ShellHarness h(server.url());
    ClientMain* c = h.start(false);
    h.frame();
    c->api().token = "held-token";
    c->api().pseudo = "Moi";
    c->api().user_data = Value{{"pseudo", "Moi"}, {"ratings", k.ratings}};
    c->_on_ui_action("open_ladder", Value("2v2"));
    EXPECT_NE(next_request(h, server).find("GET /api/ladder?mode=2v2"), std::string::npos);
    server.answer_all(k.status, k.reply);
    settle(h, c);
    LadderWindow* w = h.ui().menus()->ladder_modal;
    EXPECT_TRUE(w->visible());
    EXPECT_EQ(w->rows()->child_count(), k.rows);
    EXPECT_EQ(w->footer()->text(), k.footer);
    // An empty expected toast means the case makes no claim about it.
    if (*k.toast) {
      EXPECT_EQ(h.ui().toast_label()->text(), k.toast);
    }
  }
}

TEST(MetaHandlers, MyOwnPseudoOpensMyProfileAndAnotherIsFetchedByItsEncodedPseudo) {
  using testing_support::HeldServer;
  HeldServer server;
  testing_support::ShellHarness h(server.url());
  ClientMain* c = h.start(false);
  h.frame();
  c->api().token = "held-token";
  c->api().pseudo = "Moi";
  c->api().user_data = Value{{"pseudo", "Moi"}, {"email", "moi@example.com"}};
  MenuScreens* m = h.ui().menus();
  // My own pseudo: my record, then my matches; never the public profile.
  c->_on_ui_action("open_player", Value("Moi"));
  // The replies must be given one at a time: the matches are asked for only after the account's
  // record has been answered.
  EXPECT_NE(next_request(h, server).find("GET /api/me"), std::string::npos);
  server.answer_all(200, R"({"user": {"pseudo": "Moi", "email": "moi@example.com", "bio": "Salut"}})");
  EXPECT_NE(next_request(h, server).find("GET /api/matches"), std::string::npos);
  server.answer_all(200, R"({"matches": [{"result": "win", "opponents": ["Zoé"]}]})");
  settle(h, c);
  EXPECT_TRUE(m->profile_modal->visible());
  EXPECT_TRUE(m->profile_modal->own());
  // The description comes from the reply. The record set by hand above has none, so this shows
  // that the window used the fresh one.
  EXPECT_EQ(m->profile_modal->bio_label()->text(), "Salut");
  EXPECT_EQ(m->profile_modal->history()->row_count(), 1u);
  // Another player: the pseudo is encoded in the path; a refusal is told.
  m->profile_modal->hide();
  c->_on_ui_action("open_player", Value("Zoé ü/x"));
  // The pseudo is encoded byte by byte in UTF-8: "é" becomes %C3%A9, the space %20 and "ü" %C3%BC.
  // The slash becomes %2F; left as it is, it would split the pseudo into two path segments.
  EXPECT_NE(next_request(h, server).find("GET /api/players/Zo%C3%A9%20%C3%BC%2Fx"), std::string::npos)
      << server.received_text();
  server.answer_all(404, R"({"error": "joueur introuvable"})");
  settle(h, c);
  // The window was hidden by hand before the request, so this shows that a refusal doesn't open
  // it.
  EXPECT_FALSE(m->profile_modal->visible());
  EXPECT_EQ(h.ui().toast_label()->text(), "Profil indisponible : joueur introuvable");
  // An empty pseudo asks nothing.
  c->_on_ui_action("open_player", Value(""));
  for (int i = 0; i < 10; ++i) h.frame();
  // The earlier requests have been answered, so 0 waiting after ten frames means the empty pseudo
  // sent nothing.
  EXPECT_EQ(server.requests_seen(), 0);
}

}  // namespace
}  // namespace vh
