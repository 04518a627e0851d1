/*
 * Lays out a fixed-size banner, hidden at first, whose contents come entirely from `show_step`.
 * The two buttons change nothing here: they emit `action`, and the banner keeps its step until
 * `show_step` is called again.
 */
#include "client/hud/TutorialBanner.h"

#include "client/kit/UiTheme.h"
#include "platform/TextureRect.h"
#include "platform/VBoxContainer.h"

namespace vh::client {

using namespace vh::ui;

TutorialBanner::TutorialBanner(const ClientContext& ctx) : Control("TutorialBanner") {
  set_anchors_preset(Preset::CenterTop);
  // Centred on the top edge: with the 880 by 150 size it spans -440 to 440 across and 88 to 238
  // down.
  set_offsets(-SIZE.x / 2, FROM_TOP, SIZE.x / 2, FROM_TOP + SIZE.y);
  // Presses on the banner stop here and don't reach the controls beneath it.
  set_mouse_filter(MouseFilter::Stop);
  hide();
  // The background laid twice, one copy over the other, for a denser panel.
  for (int i = 0; i < 2; ++i) {
    auto* bg = make_child<TextureRect>("Background" + std::to_string(i), ctx.theme->tex("ig_info_bg"));
    bg->set_ignore_texture_size(true);
    bg->set_stretch(Stretch::Scale);
    bg->set_anchors_preset(Preset::FullRect);
    bg->set_mouse_filter(MouseFilter::Ignore);
  }
  auto* icon = make_child<TextureRect>("Icon", ctx.theme->tex("icon_info"));
  icon->set_ignore_texture_size(true);
  icon->set_stretch(Stretch::KeepAspectCentered);
  icon->set_rect({{30, 26}, {54, 54}});
  progress_ = add(ctx.theme->label("", 22, "luckiest_guy", Color{1.0f, 0.85f, 0.35f, 1}));
  // The progress text is shown exactly as handed over, unlike the title and the text, which are
  // looked up in the translation.
  progress_->set_auto_translate(false);
  progress_->set_rect({{12, 84}, {90, 34}});
  progress_->set_align(HAlign::Center, VAlign::Center);
  auto* column = make_child<VBoxContainer>("Column");
  column->set_rect({{112, 16}, {560, SIZE.y - 32}});
  column->set_spacing(4);
  // The step's title and text are source texts the labels translate, so a
  // language change shows at once.
  title_ = column->add(ctx.theme->label("", 26, "lilita_one", Color{1.0f, 0.93f, 0.66f, 1}));
  text_ = column->add(ctx.theme->label("", 19, "plz", kWhite, 3));
  text_->set_autowrap(true);
  auto* buttons = make_child<VBoxContainer>("Buttons");
  // The buttons take x 684 to 860, which leaves 20 at the right edge and 12 after the text column,
  // which ends at 672. Moving either column means checking the other.
  buttons->set_rect({{SIZE.x - 196, 18}, {176, SIZE.y - 36}});
  buttons->set_spacing(10);
  buttons->set_alignment(BoxAlign::Center);
  auto next = ctx.theme->plate_button("CONTINUER", 19);
  next->set_custom_minimum_size({176, 50});
  next_ = buttons->add(std::move(next));
  next_->pressed.connect([this] { action.emit("tutorial_next", Value()); });
  auto skip = ctx.theme->plate_button("PASSER", 19, true);
  skip->set_custom_minimum_size({176, 50});
  skip_ = buttons->add(std::move(skip));
  skip_->pressed.connect([this] { action.emit("tutorial_skip", Value()); });
}

void TutorialBanner::show_step(const Value& step) {
  // Anything but a non-empty object, null included, hides the banner. The old texts then stay in
  // the labels, unseen, until the next step overwrites them.
  const bool on = step.is_object() && !step.empty();
  set_visible(on);
  if (!on) return;
  title_->set_text(read_text(step, "title"));
  text_->set_text(read_text(step, "text"));
  progress_->set_text(read_text(step, "progress"));
  // A step without "clickable" counts as not clickable and hides "CONTINUER"; "PASSER" stays
  // visible for every step.
  next_->set_visible(read_bool(step, "clickable", false));
}

}  // namespace vh::client
