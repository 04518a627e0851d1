/*
 * Shows one mode's ranking in a modal window whose frame is built once and whose rows are rebuilt
 * on each show_ladder call. That call fills the season header, marks the tab, makes a row per
 * entry and picks out the player's own rank for the footer. Presses on tabs and rows leave as
 * actions, so another mode appears once show_ladder is called with its data. The static helpers
 * hold the wording and medal rules and need no window.
 */
#include "client/pages/LadderWindow.h"

#include <cctype>

#include "client/kit/UiTheme.h"
#include "client/services/I18n.h"
#include "core/TextFormat.h"
#include "platform/HBoxContainer.h"
#include "platform/MarginContainer.h"
#include "platform/NinePatchRect.h"
#include "platform/ScrollContainer.h"

namespace vh::client {

using namespace vh::ui;

namespace {

// Handed to ModalFrame as the panel; the constructor then hangs the window's contents on it
// through panel().
std::unique_ptr<Control> ladder_panel(UiTheme& theme) {
  auto art = std::make_unique<TextureRect>("Panel", theme.tex("hg_ladder_bg"));
  art->set_ignore_texture_size(true);
  art->set_stretch(Stretch::Scale);
  return art;
}

/// ASCII letters up; the accented ones of a season name stay as written.
std::string upper(std::string s) {
  // toupper is undefined for negative values, which bytes of accented letters are where char is
  // signed, hence the cast.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

Label* fixed_label(UiTheme& theme, Control* parent, const std::string& text, int size, const std::string& font,
                   Color color, float outline = 4) {
  Label* l = parent->add(theme.label(text, size, font, color, outline));
  return l;
}

}  // namespace

// The order of the cases matters. A rank above 0 wins over any placement count, and without a
// pseudo the footer stays empty. Otherwise 1 or more placement games left gives the placement
// text, with its own singular sentence, and 0 or less gives the invitation to play.
std::string LadderWindow::footer_text(const I18n& i18n, const std::string& mode, int64_t my_rank, int64_t my_rating,
                                      const std::string& my_pseudo, int64_t placement_left) {
  const std::string name = i18n.t(UiTheme::mode_ranked(mode));
  if (my_rank > 0) return format_text(i18n.t("Ton rang %s : #%d · %d de cote"), {name, my_rank, my_rating});
  if (my_pseudo.empty()) return "";
  if (placement_left == 1) return format_text(i18n.t("Placement en %s : encore 1 partie classée"), {name});
  if (placement_left > 1)
    return format_text(i18n.t("Placement en %s : encore %d parties classées"), {name, placement_left});
  return format_text(i18n.t("Pas encore classé en %s : joue une partie !"), {name});
}

std::string LadderWindow::days_left_text(const I18n& i18n, int64_t days) {
  // Zero, negative and, through show_ladder's default, missing values all read as the last day.
  if (days <= 0) return i18n.t("dernier jour");
  if (days == 1) return i18n.t("1 jour restant");
  return format_text(i18n.t("%d jours restants"), {days});
}

std::string LadderWindow::medal_of(int64_t rank) {
  if (rank == 1) return "hg_medal_gold";
  if (rank == 2) return "hg_medal_silver";
  if (rank == 3) return "hg_medal_bronze";
  // An empty name tells make_row to write the rank as a number instead.
  return "";
}

// The handler keeps a copy of the pseudo but a bare pointer to the emitter, so the emitter must
// outlive the row. Here it is the window that holds the rows. A row without a pseudo stays
// unclickable.
void LadderWindow::row_opens_profile(Control* row, const std::string& pseudo, Node* emitter) {
  if (!row || pseudo.empty()) return;
  row->set_mouse_filter(MouseFilter::Stop);
  row->set_hand_cursor(true);
  row->gui_input_signal.connect([emitter, pseudo](const InputEvent& ev, bool& used) {
    if (!ev.is_press(kButtonLeft)) return;
    // Marks the press as handled; other events return above and leave the flag untouched.
    used = true;
    emitter->action.emit("open_player", Value(pseudo));
  });
}

LadderWindow::LadderWindow(const ClientContext& ctx)
    : ModalFrame(ctx, "LadderWindow", 0.5f, DESIGN, ladder_panel(*ctx.theme)), i18n_(*ctx.i18n) {
  Control* p = panel();
  // The title between its two trophies.
  Label* title = fixed_label(theme_, p, "CLASSEMENT RANKED", 44, "lilita_one", kWhite, 6);
  title->set_anchors(0.5f, 0, 0.5f, 0);
  title->set_offsets(-330, 22, 330, 86);
  title->set_align(HAlign::Center, VAlign::Center);
  for (size_t i = 0; i < trophies_.size(); ++i) {
    trophies_[i] = p->make_child<TextureRect>(i == 0 ? "TrophyLeft" : "TrophyRight", theme_.tex("hg_ladder_trophy"));
    trophies_[i]->set_ignore_texture_size(true);
    trophies_[i]->set_stretch(Stretch::KeepAspectCentered);
    trophies_[i]->set_mouse_filter(MouseFilter::Ignore);
    trophies_[i]->set_anchors(0.5f, 0, 0.5f, 0);
    // The left trophy spans -325 to -235 and the right one 235 to 325, mirrored around the panel's
    // centre.
    const float x = i == 0 ? -325.0f : 235.0f;
    trophies_[i]->set_offsets(x, 14, x + 90, 94);
  }
  // One tab a mode.
  auto* tab_row = p->make_child<HBoxContainer>("Tabs");
  tab_row->set_mouse_filter(MouseFilter::Ignore);
  tab_row->set_spacing(12);
  tab_row->set_anchors(0.5f, 0, 0.5f, 0);
  tab_row->set_offsets(-200, 96, 200, 146);
  tab_row->set_alignment(BoxAlign::Center);
  for (size_t i = 0; i < tabs_.size(); ++i) {
    const std::string m = UiTheme::MODES()[i];
    tabs_[i] = tab_row->add(theme_.pill_tab(UiTheme::mode_ranked(m)));
    // A press asks for the mode but does not move the highlight; show_ladder does that with the
    // mode it is given. m is captured by value because it ends with the loop pass.
    tabs_[i]->pressed.connect([this, m] { action.emit("open_ladder", Value(m)); });
  }
  // The season block at the top right.
  season_title_ = shown_as_is(theme_, p, "SAISON 1", 26, "lilita_one", ACCENT);
  season_title_->set_anchors(1, 0, 1, 0);
  season_title_->set_offsets(-330, 92, -40, 124);
  season_title_->set_align(HAlign::Right, VAlign::Center);
  days_left_ = shown_as_is(theme_, p, "", 18, "plz", kWhite, 3);
  days_left_->set_anchors(1, 0, 1, 0);
  days_left_->set_offsets(-330, 124, -40, 150);
  days_left_->set_align(HAlign::Right, VAlign::Center);
  // The rows.
  auto* scroll = p->make_child<ScrollContainer>("Scroll");
  scroll->set_scroll_modes(false, true);
  scroll->set_anchors(0, 0, 1, 1);
  // Leaves 166 at the top for title, tabs and season, and 104 at the bottom for the footer.
  scroll->set_offsets(60, 166, -60, -104);
  rows_ = scroll->make_child<VBoxContainer>("Rows");
  rows_->set_spacing(10);
  rows_->set_custom_minimum_size({ROWS_MIN_WIDTH, 0});
  rows_->set_size_flags(kSizeFill | kSizeExpand, kSizeFill);
  rows_->set_mouse_filter(MouseFilter::Ignore);
  empty_ = fixed_label(theme_, p, "Personne n'est encore classé cette saison.", 24, "lilita_one", kWhite);
  empty_->set_anchors_preset(Preset::FullRect);
  empty_->set_align(HAlign::Center, VAlign::Center);
  footer_ = shown_as_is(theme_, p, "", 26, "lilita_one", ACCENT);
  footer_->set_anchors(0, 1, 1, 1);
  footer_->set_offsets(40, -92, -40, -40);
  footer_->set_align(HAlign::Center, VAlign::Center);
  auto* close = p->add(theme_.close_button());
  close->set_anchors(1, 0, 1, 0);
  close->set_offsets(-50, -12, 12, 50);
  // Hiding keeps the window and its parts for the next show_ladder.
  close->pressed.connect([this] { hide(); });
  close_ = close;
}

// Replaces the whole content, so it can be called while the window is open. Rows appear in the
// order given; nothing is sorted here.
void LadderWindow::show_ladder(const std::string& mode, const Value& rows, const std::string& my_pseudo,
                               const Value& season, int64_t placement_left) {
  mode_ = mode;
  // The season header: an empty block keeps the last season's name.
  if (!season.is_object() || season.empty()) {
    days_left_->set_text("");
  } else {
    season_title_->set_text(upper(read_text(season, "name", "SAISON")));
    days_left_->set_text(days_left_text(i18n_, read_whole(season, "days_left", 0)));
  }
  for (size_t i = 0; i < tabs_.size(); ++i) theme_.pill_tab_state(tabs_[i], UiTheme::MODES()[i] == mode);
  // Must come before the new rows are made, or they would be added under the old ones.
  rows_->clear_children();
  const bool none = !rows.is_array() || rows.empty();
  empty_->set_visible(none);
  // If no row is the player's, the rank stays 0 and the footer falls through to its placement
  // texts.
  int64_t my_rank = 0, my_rating = 0;
  if (!none) {
    for (const Value& row : rows) {
      // An entry that is not an object still gets a row, filled with defaults: rank 0 and no name.
      const Value& r = row.is_object() ? row : empty_object();
      const int64_t rank = read_whole(r, "rank", 0);
      const std::string pseudo = read_text(r, "pseudo");
      const int64_t rating = read_whole(r, "rating", 0);
      // Without the first test, a signed-out viewer with an empty pseudo would match a row that
      // has no name.
      const bool own = !my_pseudo.empty() && pseudo == my_pseudo;
      if (own) my_rank = rank, my_rating = rating;
      make_row(rank, pseudo, rating, read_whole(r, "games_played", 0), own);
    }
  }
  footer_->set_text(footer_text(i18n_, mode, my_rank, my_rating, my_pseudo, placement_left));
  show();
}

Control* LadderWindow::make_row(int64_t rank, const std::string& pseudo, int64_t rating, int64_t games, bool own) {
  auto* row = rows_->make_child<NinePatchRect>("Row", theme_.tex("hg_ladder_row"));
  if (auto t = row->texture()) {
    // The margins grow with the art: a picture 100 high gives 9 on each side. Without a texture
    // there is nothing to measure.
    const float m = t->height() * 0.09f;
    row->set_patch_margins(m, m, m, m);
  }
  row->set_custom_minimum_size({0, ROW_HEIGHT});
  row->set_mouse_filter(MouseFilter::Ignore);
  // A row clips its own contents: scrolled out of the list, it is skipped
  // whole when drawing (a long ladder draws only the rows in view).
  row->set_clip_contents(true);
  if (own) row->set_self_modulate(OWN_TINT);
  // Has to follow the Ignore filter set above, since it switches the row to Stop. It gets the bare
  // pseudo, not the text with the "(toi)" mark.
  row_opens_profile(row, pseudo, this);
  auto* line = row->make_child<HBoxContainer>("Line");
  line->set_mouse_filter(MouseFilter::Ignore);
  line->set_anchors_preset(Preset::FullRect);
  line->set_offsets(14, 4, -22, -4);
  line->set_spacing(14);
  // Ranks 1 to 3 get a medal picture and others text such as "#4". Both are 56 wide at least and
  // named "Badge", so the names line up and either can be found the same way.
  const std::string medal = medal_of(rank);
  if (!medal.empty()) {
    auto* badge = line->add(theme_.sprite(medal, {0, 0}, {56, 56}));
    badge->set_name("Badge");
    badge->set_custom_minimum_size({56, 56});
    badge->set_size_flags_v(kSizeShrinkCenter);
  } else {
    Label* badge = shown_as_is(theme_, line, format_text("#%d", {rank}), 24, "luckiest_guy", kWhite);
    badge->set_name("Badge");
    badge->set_custom_minimum_size({56, 0});
    badge->set_align(HAlign::Center, VAlign::Center);
  }
  const std::string shown = own ? format_text(i18n_.t("%s (toi)"), {pseudo}) : pseudo;
  Label* name = shown_as_is(theme_, line, shown, 24, "lilita_one", own ? Color{1, 0.95f, 0.75f, 1} : kWhite);
  name->set_name("Name");
  name->set_custom_minimum_size({300, 0});
  // Keeps a long name from running into the columns beside it.
  name->set_overrun(Overrun::Clip);
  name->set_align(HAlign::Left, VAlign::Center);
  Label* played =
      shown_as_is(theme_, line, format_text(i18n_.t("%d parties"), {games}), 18, "plz", Color{1, 1, 1, 0.8f}, 3);
  played->set_name("Games");
  // The one column that expands: it takes the spare width and so pushes the rating to the right
  // end of the row.
  played->set_size_flags_h(kSizeFill | kSizeExpand);
  played->set_align(HAlign::Center, VAlign::Center);
  Label* value = shown_as_is(theme_, line, std::to_string(rating), 28, "luckiest_guy", kWhite);
  value->set_name("Rating");
  value->set_custom_minimum_size({110, 0});
  value->set_align(HAlign::Right, VAlign::Center);
  return row;
}

void LadderWindow::relayout(bool compact) {
  // Only the trophies beside the title depend on the compact state.
  for (TextureRect* t : trophies_) t->set_visible(!compact);
}

}  // namespace vh::client
