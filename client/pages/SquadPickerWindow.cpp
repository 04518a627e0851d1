/*
 * Draws a list of friends to pick from and reports what the player does, without filtering
 * anything itself. A change in the filter field emits a signal; the listener reads `filter` and
 * hands the matching friends to `draw`, which rebuilds the rows and fits the panel's height to
 * them. Neither a pick nor the close cross hides the window here, so that is left to the listener.
 */
#include "client/pages/SquadPickerWindow.h"

#include <algorithm>

#include "client/cosmetics/KingAvatar.h"
#include "client/kit/DialogParts.h"
#include "client/kit/UiTheme.h"
#include "client/pages/SocialPage.h"
#include "platform/HBoxContainer.h"
#include "platform/ScrollContainer.h"
#include "platform/UiScale.h"

namespace vh::client {

using namespace vh::ui;

SquadPickerWindow::SquadPickerWindow(const ClientContext& ctx)
    : ModalFrame(ctx, "SquadPicker", 0.6f, {860, 360}, DialogParts::panel(Color{0.1f, 0.16f, 0.4f, 0.98f}, 22)),
      kings_(*ctx.kings),
      i18n_(*ctx.i18n) {
  Control* p = panel();
  title_ = shown_as_is(theme_, p, "", 34, "luckiest_guy", kWhite, 5);
  title_->set_anchors(0, 0, 1, 0);
  title_->set_offsets(30, 20, -100, 86);
  title_->set_align(HAlign::Left, VAlign::Center);
  close_ = p->add(theme_.close_button(60));
  close_->set_tooltip("Fermer");
  close_->set_anchors(1, 0, 1, 0);
  close_->set_offsets(-84, 22, -24, 82);
  close_->pressed.connect([this] { close_pressed.emit(); });
  auto field = theme_.field("Filtrer mes amis…", 400, 60);
  Control* box = p->add(std::move(field));
  box->set_anchors(0, 0, 1, 0);
  box->set_offsets(30, 104, -30, 164);
  // The theme returns a box around the field, and the LineEdit inside is found by its name, so
  // "Edit" has to match the name given there.
  filter_ = box->find<LineEdit>("Edit");
  filter_->set_anchors(0, 0, 1, 1);
  filter_->set_offsets(46, 6, -14, -6);
  filter_->set_max_length(SocialPage::NAME_LENGTH);
  filter_->text_changed.connect([this](const std::string&) { filter_changed.emit(); });
  auto* scroll = p->make_child<ScrollContainer>("Scroll");
  scroll->set_scroll_modes(false, true);
  scroll->set_anchors_preset(Preset::FullRect);
  scroll->set_offsets(30, 186, -30, -30);
  rows_ = scroll->make_child<VBoxContainer>("Rows");
  rows_->set_spacing(6);
  rows_->set_size_flags(kSizeFill | kSizeExpand, kSizeFill);
  // A hidden place where old rows wait for their deletion.
  retired_ = make_child<Control>("Retired");
  retired_->hide();
}

std::string SquadPickerWindow::filter() const { return filter_->text(); }

void SquadPickerWindow::open(const std::string& title) {
  title_->set_text(title);
  filter_->set_text("");
  show();
  filter_->grab_focus();
}

void SquadPickerWindow::fit(float view_width) {
  // Leaves 16 free on each side of a narrow view: 800 gives 400 - 16 = 384, while 1280 is held at
  // 430.
  half_width_ = std::min(430.0f, view_width / 2 - 16);
  resize_panel(drawn_);
}

void SquadPickerWindow::resize_panel(size_t rows) {
  // No rows count as one, which makes room for the note. One row gives 236 + 92 + 40 = 368 and
  // five give 736; six would need 828, so from there the height stays at 800 and the list scrolls.
  const float height = std::clamp(236.0f + std::max<float>(static_cast<float>(rows), 1.0f) * ROW_HEIGHT + 40.0f,
                                  360.0f, 800.0f);
  set_design_size({2 * half_width_, height});
}

// Old rows are detached at once, so they do not mix with the new ones, but deleted later, because
// a redraw may be started by the press of one of these very rows.
void SquadPickerWindow::draw(const std::vector<Value>& friends, const std::string& note) {
  while (rows_->child_count() > 0) retired_->add_child(rows_->child(0)->detach())->queue_free();
  drawn_ = friends.size();
  if (friends.empty()) {
    Label* l = rows_->add(theme_.label(note, 24, "lilita_one"));
    l->set_name("Note");
    l->set_autowrap(true);
    l->set_align(HAlign::Center, VAlign::Center);
    l->set_custom_minimum_size({0, ROW_HEIGHT});
  }
  for (const Value& f : friends) {
    const std::string pseudo = read_text(f, "pseudo");
    auto* row = rows_->make_child<HBoxContainer>("Row");
    row->set_custom_minimum_size({0, ROW_HEIGHT - 6});
    row->set_spacing(14);
    row->set_mouse_filter(MouseFilter::Stop);
    row->set_hand_cursor(true);
    // The name is copied into the handler, since the friends passed in need not outlive this call.
    row->gui_input_signal.connect([this, pseudo](const InputEvent& ev, bool& used) {
      if (!ev.is_press(kButtonLeft)) return;
      used = true;
      picked.emit(pseudo);
    });
    Control* avatar = row->add(kings_.framed_avatar(theme_, member(f, "king"), read_whole(f, "level", 0), 76));
    avatar->set_size_flags_v(kSizeShrinkCenter);
    auto* texts = row->make_child<VBoxContainer>("Texts");
    texts->set_size_flags(kSizeFill | kSizeExpand, kSizeShrinkCenter);
    // Lets a press on the texts reach the row, which handles it.
    texts->set_mouse_filter(MouseFilter::Ignore);
    shown_as_is(theme_, texts, pseudo.empty() ? "—" : pseudo, 26, "lilita_one", kWhite, 4)->set_name("Pseudo");
    shown_as_is(theme_, texts, SocialPage::status_text(i18n_, read_text(f, "status", "offline")), 18, "lilita_one",
                Color{0.8f, 0.85f, 1, 1}, 3)
        ->set_name("Status");
    auto* plus = row->add(theme_.sprite("hg_plus", {0, 0}, {52, 52}));
    plus->set_custom_minimum_size({52, 52});
    plus->set_size_flags_v(kSizeShrinkCenter);
  }
  resize_panel(drawn_);
}

}  // namespace vh::client
