/*
 * Builds the window's widgets once in the constructor and refills them from a backend value on
 * each show_recap, which ends by showing the window. The rows are thrown away and rebuilt through
 * add_row, while the title, total and button stay and only change text. Nothing is kept of the
 * recap itself. The labels filled at run time have auto-translation off, because their text is
 * already translated or comes straight from the data.
 */
#include "client/pages/SeasonRecapWindow.h"

#include "client/kit/UiTheme.h"
#include "client/pages/LadderWindow.h"
#include "client/services/I18n.h"
#include "core/TextFormat.h"
#include "platform/HBoxContainer.h"

namespace vh::client {

using namespace vh::ui;

SeasonRecapWindow::SeasonRecapWindow(const ClientContext& ctx)
    : ModalFrame(ctx, "SeasonRecapWindow", 0.6f, DESIGN, ctx.theme->plate()), i18n_(*ctx.i18n) {
  Control* p = panel();
  add_title_banner("SAISON TERMINÉE", {520, 96}, -40, 34);
  auto* cup = p->add(theme_.sprite("hg_season_cup", {0, 0}, {110, 110}));
  cup->set_anchors(0.5f, 0, 0.5f, 0);
  cup->set_offsets(-55, 62, 55, 172);
  title_ = p->add(theme_.label("", 28, "lilita_one", LadderWindow::ACCENT));
  title_->set_auto_translate(false);
  title_->set_anchors(0, 0, 1, 0);
  title_->set_offsets(40, 176, -40, 216);
  title_->set_align(HAlign::Center, VAlign::Center);
  rows_ = p->make_child<VBoxContainer>("Rows");
  rows_->set_mouse_filter(MouseFilter::Ignore);
  rows_->set_spacing(8);
  rows_->set_anchors(0, 0, 1, 0);
  // The box is 204 high. Three rows of 62 with two gaps of 8 take 202 and fit; a fourth would need
  // 272.
  rows_->set_offsets(70, 226, -70, 430);
  auto* sum = p->make_child<HBoxContainer>("Total");
  sum->set_mouse_filter(MouseFilter::Ignore);
  sum->set_alignment(BoxAlign::Center);
  sum->set_spacing(10);
  sum->set_anchors(0, 1, 1, 1);
  sum->set_offsets(40, -162, -40, -112);
  auto* coin = sum->add(theme_.sprite("icon_money_gold", {0, 0}, {46, 46}));
  coin->set_custom_minimum_size({46, 46});
  total_ = sum->add(theme_.label("+0", 36, "luckiest_guy", GOLD_INK));
  total_->set_auto_translate(false);
  total_->set_align(HAlign::Left, VAlign::Center);
  claim_ = p->add(theme_.plate_button("RÉCUPÉRER", 26));
  claim_->set_anchors(0.5f, 1, 0.5f, 1);
  claim_->set_offsets(-150, -96, 150, -30);
  // Hiding comes before the emit, so a handler that calls show_recap straight away is not undone
  // by this hide.
  claim_->pressed.connect([this] {
    hide();
    action.emit("season_ack", Value());
  });
}

void SeasonRecapWindow::show_recap(const Value& recap) {
  if (!recap.is_object() || recap.empty()) {
    hide();
    return;
  }
  // Without this the rows of an earlier recap would stay above the new ones.
  rows_->clear_children();
  // The sentence is translated first and the season's name put in afterwards, so the lookup key
  // stays the same for every season.
  title_->set_text(format_text(i18n_.t("Ta récompense de la %s"), {read_text(recap, "name")}));
  const Value& modes = member(recap, "modes");
  if (modes.is_array())
    for (const Value& m : modes) add_row(m.is_object() ? m : empty_object());
  total_->set_text(format_text("+%d", {read_whole(recap, "gold", 0)}));
  show();
}

void SeasonRecapWindow::add_row(const Value& entry) {
  auto* row = rows_->add(theme_.plate(true));
  row->set_name("Row");
  row->set_custom_minimum_size({0, 62});
  // An entry that was not an object arrives here as an empty one and still gets a row, with 0 for
  // rank, rating and gold.
  auto* line = row->make_child<HBoxContainer>("Line");
  line->set_mouse_filter(MouseFilter::Ignore);
  line->set_anchors_preset(Preset::FullRect);
  line->set_offsets(18, 3, -22, -3);
  line->set_spacing(16);
  const int64_t rank = read_whole(entry, "rank", 0);
  const std::string medal = LadderWindow::medal_of(rank);
  // Both branches name the widget "Badge" and ask for a width of 56, so the mode column starts at
  // the same place with or without a medal.
  if (!medal.empty()) {
    auto* badge = line->add(theme_.sprite(medal, {0, 0}, {52, 52}));
    badge->set_name("Badge");
    badge->set_custom_minimum_size({56, 52});
    badge->set_size_flags_v(kSizeShrinkCenter);
  } else {
    Label* badge = line->add(theme_.label(format_text("#%d", {rank}), 24, "lilita_one"));
    badge->set_name("Badge");
    badge->set_auto_translate(false);
    badge->set_custom_minimum_size({56, 0});
    badge->set_align(HAlign::Center, VAlign::Center);
  }
  // A known mode shows its translated display name, anything else as sent.
  const std::string mode = read_text(entry, "mode");
  const std::string shown = UiTheme::mode_ranked(mode);
  Label* name = line->add(theme_.label(shown == mode ? mode : i18n_.t(shown), 24, "lilita_one"));
  name->set_name("Mode");
  name->set_auto_translate(false);
  name->set_custom_minimum_size({160, 0});
  name->set_align(HAlign::Left, VAlign::Center);
  Label* rating = line->add(theme_.label(std::to_string(read_whole(entry, "rating", 0)), 24, "lilita_one"));
  rating->set_name("Rating");
  rating->set_auto_translate(false);
  // The rating takes the spare width and so pushes the gold to the right edge. In a row 700 wide
  // the insets leave 660; less 56, 160, 120 and three gaps of 16, the rating gets 276.
  rating->set_size_flags_h(kSizeFill | kSizeExpand);
  rating->set_align(HAlign::Left, VAlign::Center);
  Label* gold = line->add(theme_.label(format_text("+%d", {read_whole(entry, "gold", 0)}), 24, "lilita_one",
                                         GOLD_INK));
  gold->set_name("Gold");
  gold->set_auto_translate(false);
  gold->set_custom_minimum_size({120, 0});
  gold->set_align(HAlign::Right, VAlign::Center);
}

}  // namespace vh::client
