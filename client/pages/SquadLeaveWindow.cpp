/*
 * Builds the panel once, with one text and a row of three buttons, and uses it again for each
 * question. `ask` sets the text and the choice of buttons, then shows the window. The cancel
 * button only hides it; the other two hide it before they emit, so a listener can call `ask` again
 * and the window stays open.
 */
#include "client/pages/SquadLeaveWindow.h"

#include "client/kit/DialogParts.h"
#include "client/kit/UiTheme.h"
#include "platform/HBoxContainer.h"

namespace vh::client {

using namespace vh::ui;

SquadLeaveWindow::SquadLeaveWindow(const ClientContext& ctx)
    : ModalFrame(ctx, "SquadLeave", 0.6f, DESIGN, DialogParts::panel(Color{0.1f, 0.16f, 0.4f, 0.98f}, 22)) {
  Control* p = panel();
  text_ = shown_as_is(theme_, p, "", 26, "lilita_one", kWhite, 4);
  text_->set_autowrap(true);
  text_->set_anchors(0, 0, 1, 1);
  text_->set_offsets(34, 26, -34, -110);
  text_->set_align(HAlign::Center, VAlign::Center);
  auto* buttons = p->make_child<HBoxContainer>("Buttons");
  buttons->set_alignment(BoxAlign::Center);
  buttons->set_spacing(18);
  buttons->set_anchors(0, 1, 1, 1);
  buttons->set_offsets(24, -96, -24, -30);
  cancel_ = buttons->add(theme_.plate_button("ANNULER", 26));
  quit_ = buttons->add(theme_.plate_button("QUITTER", 26, true));
  remove_ = buttons->add(theme_.plate_button("SUPPRIMER", 26, true));
  for (Button* b : {cancel_, quit_, remove_}) b->set_custom_minimum_size({170, 62});
  cancel_->pressed.connect([this] { hide(); });
  quit_->pressed.connect([this] {
    hide();
    quit_pressed.emit();
  });
  remove_->pressed.connect([this] {
    hide();
    remove_pressed.emit();
  });
}

void SquadLeaveWindow::ask(const std::string& text, bool quit, bool remove) {
  text_->set_text(text);
  // Both are set on every call, so no button is left over from the previous question.
  quit_->set_visible(quit);
  remove_->set_visible(remove);
  show();
}

}  // namespace vh::client
