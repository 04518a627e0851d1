/*
 * Turns a profile's match records into rows of a scrolling list. `fill` empties the list and hands
 * each record to `make_row`, which first has the static `row_text` work out the strings and
 * colours and then builds the cells from them. The emitter only passes through, on its way to the
 * code that lets a row open a profile.
 */
#include "client/pages/MatchHistory.h"

#include "client/kit/UiTheme.h"
#include "client/pages/LadderWindow.h"
#include "client/services/I18n.h"
#include "core/TextFormat.h"
#include "platform/HBoxContainer.h"
#include "platform/Panel.h"
#include "platform/ScrollContainer.h"

namespace vh::client {

using namespace vh::ui;

MatchHistory::RowText MatchHistory::row_text(const I18n& i18n, const Value& m) {
  RowText t;
  // A record without a result, or with a word other than "win" and "loss", reads as a draw.
  const std::string result = read_text(m, "result", "draw");
  if (result == "win") {
    t.verdict = i18n.t("VICTOIRE"), t.verdict_color = UiTheme::GREEN;
  } else if (result == "loss") {
    t.verdict = i18n.t("DÉFAITE"), t.verdict_color = UiTheme::RED;
  } else {
    t.verdict = i18n.t("NUL"), t.verdict_color = DRAW_GREY;
  }
  t.mode = UiTheme::mode_ranked(read_text(m, "mode", "1v1"));
  if (!read_bool(m, "ranked", true)) t.mode += " (amical)";
  // `opens` takes the first name and is cleared below unless the count ends at one: "Ana" alone
  // gives "contre Ana" and opens Ana, while "Ana" and "Bo" give "contre Ana, Bo" and open nobody.
  // An entry that is not a string still counts, with an empty name.
  std::string names;
  const Value& opponents = member(m, "opponents");
  size_t count = 0;
  if (opponents.is_array()) {
    for (const Value& o : opponents) {
      const std::string p = o.is_string() ? o.get<std::string>() : "";
      names += (count++ ? ", " : "") + p;
      if (count == 1) t.opens = p;
    }
  }
  if (count != 1) t.opens.clear();
  t.opponents = i18n.t("contre ") + (count ? names : "?");
  // A missing or negative length becomes 0, so both parts stay non-negative: 125 seconds give 2
  // and 5, read as "2 min 05".
  const int64_t secs = std::max<int64_t>(0, whole_of(member(m, "duration_s"), 0));
  t.duration = format_text(i18n.t("%d min %02d"), {secs / 60, secs % 60});
  const Value& delta = member(m, "rating_delta");
  t.delta_color = UiTheme::GREEN;
  // A change of zero is still shown, as a green "+0"; only a value that is not a number leaves the
  // cell empty. For a loss `std::to_string` brings the minus sign itself.
  if (is_number(delta)) {
    const int64_t d = whole_of(delta, 0);
    t.delta = d >= 0 ? format_text("+%d", {d}) : std::to_string(d);
    if (d < 0) t.delta_color = UiTheme::RED;
  }
  return t;
}

MatchHistory::MatchHistory(const ClientContext& ctx)
    : VBoxContainer("MatchHistory"), theme_(*ctx.theme), i18n_(*ctx.i18n) {
  set_mouse_filter(MouseFilter::Ignore);
  set_spacing(6);
  Label* title = add(theme_.label("DERNIÈRES PARTIES", 20, "lilita_one", ACCENT));
  title->set_align(HAlign::Left, VAlign::Center);
  auto* scroll = make_child<ScrollContainer>("Scroll");
  scroll->set_scroll_modes(false, true);
  scroll->set_size_flags(kSizeFill, kSizeFill | kSizeExpand);
  list_ = scroll->make_child<VBoxContainer>("Rows");
  list_->set_mouse_filter(MouseFilter::Ignore);
  list_->set_spacing(4);
  list_->set_size_flags(kSizeFill | kSizeExpand, kSizeFill);
  // Rows leave the list at once but are freed after the current frame: a
  // row's own press may be what refills the list.
  retired_ = make_child<Node>("Retired");
}

void MatchHistory::fill(const Value& matches, Node* emitter) {
  while (list_->child_count() > 0) retired_->add_child(list_->child(0)->detach())->queue_free();
  rows_ = 0;
  if (!matches.is_array() || matches.empty()) {
    Label* none = list_->add(theme_.label("Aucune partie terminée pour l'instant.", 18, "plz",
                                            Color{1, 1, 1, 0.7f}, 3));
    none->set_name("None");
    return;
  }
  for (const Value& m : matches) {
    // An entry that is not an object still gets a row, filled with the defaults: a ranked 1v1
    // draw, "contre ?", no length and no rating.
    make_row(m.is_object() ? m : empty_object(), emitter);
    ++rows_;
  }
}

Control* MatchHistory::make_row(const Value& match, Node* emitter) {
  const RowText t = row_text(i18n_, match);
  auto* row = list_->make_child<Panel>("Row");
  row->set_style(UiTheme::panel_style(Color{0.12f, 0.2f, 0.5f, 0.92f}, 10));
  row->set_custom_minimum_size({0, ROW_HEIGHT});
  row->set_mouse_filter(MouseFilter::Ignore);
  // Scrolled out of the list, a row is skipped whole when drawing.
  row->set_clip_contents(true);
  LadderWindow::row_opens_profile(row, t.opens, emitter);
  auto* line = row->make_child<HBoxContainer>("Line");
  line->set_mouse_filter(MouseFilter::Ignore);
  line->set_anchors_preset(Preset::FullRect);
  line->set_offsets(16, 2, -16, -2);
  line->set_spacing(10);
  // The texts arrive already translated or are players' names, so the labels must not look them up
  // again.
  auto cell = [&](const std::string& name, const std::string& text, Color color, float width, HAlign align) {
    Label* l = line->add(theme_.label(text, 17, "lilita_one", color, 3));
    l->set_name(name);
    l->set_auto_translate(false);
    l->set_custom_minimum_size({width, 0});
    l->set_align(align, VAlign::Center);
    return l;
  };
  cell("Verdict", t.verdict, t.verdict_color, 120, HAlign::Left);
  cell("Mode", t.mode, kWhite, 130, HAlign::Left);
  // The only cell that stretches: the fixed ones take 120 + 130 + 90 + 60 = 400 units, and long
  // lists of names are cut with an ellipsis.
  Label* against = cell("Opponents", t.opponents, kWhite, 0, HAlign::Left);
  against->set_size_flags_h(kSizeFill | kSizeExpand);
  against->set_overrun(Overrun::Ellipsis);
  cell("Duration", t.duration, Color{1, 1, 1, 0.8f}, 90, HAlign::Right);
  cell("Delta", t.delta, t.delta_color, 60, HAlign::Right);
  return row;
}

}  // namespace vh::client
