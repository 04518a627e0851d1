/*
 * Shows the news entries in a scrolling list over a dimmed page. Everything is built once in the
 * constructor from a copy of the entries, so opening and closing only switch visibility and never
 * read the news again.
 */
#include "client/pages/NewsDialog.h"

#include <cstdio>

#include "client/kit/DialogParts.h"
#include "client/kit/UiTheme.h"
#include "platform/MarginContainer.h"
#include "platform/ScrollContainer.h"

namespace vh::client {

using namespace vh::ui;

NewsDialog::NewsDialog(const ClientContext& ctx) : Control("NewsDialog"), entries_(ctx.page_data->news()) {
  const PageData& data = *ctx.page_data;
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
  // A problem with the news is only reported; the dialog is still built, with whatever entries the
  // page data holds.
  if (!data.news_problem().empty())
    std::fprintf(stderr, "[client] news: %s is %s; no news shown\n", data.news_path().c_str(),
                 data.news_problem().c_str());

  auto* dim = add(DialogParts::dim_layer(0.55f));
  // A press on the dim closes the dialog, just as the button at the bottom does.
  dim->pressed.connect([this] { close(); });
  auto* panel = add(DialogParts::panel(Color{0.13f, 0.25f, 0.75f, 0.97f}, 18));
  panel->set_anchors_preset(Preset::Center);
  panel->set_offsets(-400, -280, 400, 280);
  auto* margins = panel->make_child<MarginContainer>("Margins");
  margins->set_anchors_preset(Preset::FullRect);
  margins->set_margin_all(26);
  auto* column = margins->make_child<VBoxContainer>("Column");
  column->set_spacing(10);
  auto* title = column->add(ctx.theme->label("NOUVEAUTÉS", 34, "lilita_one"));
  title->set_align(HAlign::Center, VAlign::Center);
  auto* scroll = column->make_child<ScrollContainer>("Scroll");
  scroll->set_scroll_modes(false, true);
  scroll->set_size_flags(kSizeFill, kSizeFill | kSizeExpand);
  list_ = scroll->make_child<VBoxContainer>("Entries");
  list_->set_spacing(14);
  for (const Entry& e : entries_) {
    auto* item = list_->make_child<VBoxContainer>("Entry");
    item->set_spacing(4);
    auto* heading = item->add(ctx.theme->label(e.heading(), 20, "lilita_one", Color{1, 0.9f, 0.55f, 1}));
    // Heading and body come from the data, not from the catalogue, so they are shown as they are.
    heading->set_auto_translate(false);
    auto* body = item->add(ctx.theme->label(e.body, 17, "plz", kWhite, 3));
    body->set_auto_translate(false);
    body->set_autowrap(true);
    // Gives the wrapped text a width to break at. It fits the panel: 800 less two margins of 26
    // leaves 748.
    body->set_custom_minimum_size({700, 0});
    body->set_size_flags_h(kSizeShrinkCenter);
  }
  auto close_button = ctx.theme->button("Fermer", 24);
  close_button->set_custom_minimum_size({220, 54});
  close_button->set_size_flags_h(kSizeShrinkCenter);
  // The button's size is set before this line because the move hands it to the column; the
  // connection uses the pointer `add` returns.
  column->add(std::move(close_button))->pressed.connect([this] { close(); });
  hide();
}

}  // namespace vh::client
