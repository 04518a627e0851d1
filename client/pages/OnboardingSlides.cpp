/*
 * Presents a fixed set of slides on a single set of widgets: `index_` says which slide is current,
 * and `refresh` repaints the picture, texts, dots and button from it. `open` starts over at the
 * first slide, `advance` moves on, and both buttons lead in the end to `close`, which records that
 * the slides were seen. Any change of `index_` has to be followed by `refresh`, or the widgets
 * keep showing the former slide.
 */
#include "client/pages/OnboardingSlides.h"

#include "client/services/ClientSettings.h"
#include "client/kit/UiTheme.h"
#include "platform/ColorRect.h"
#include "platform/HBoxContainer.h"
#include "platform/VBoxContainer.h"

namespace vh::client {

using namespace vh::ui;

// Built on the first call and kept for the life of the program, so references to it stay valid.
// The number of dots and the test for the last slide follow its size; a slide added here needs no
// other change.
const std::vector<OnboardingSlides::Slide>& OnboardingSlides::SLIDES() {
  static const std::vector<Slide> slides{
      {"hg_vs", "JOUER",
       "Deux châteaux, une carte de camps reliés par des routes. Crée des unités, prends les camps, brise le "
       "château adverse ou tue son roi."},
      {"hg_ladder_trophy", "PROGRESSER",
       "Chaque victoire rapporte de l'or et fait monter ta cote. L'or habille ton roi à la boutique, la cote te "
       "classe au ladder."},
      {"icon_menu_social", "JOUER ENSEMBLE",
       "Ajoute des amis par leur pseudo, discute avec eux et lance une partie privée en 1v1, 2v2 ou 3v3."},
  };
  return slides;
}

OnboardingSlides::OnboardingSlides(const ClientContext& ctx)
    : Control("OnboardingSlides"), theme_(*ctx.theme), settings_(*ctx.settings) {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Stop);  // nothing under the slides can be pressed
  hide();
  auto* dim = make_child<ColorRect>("Dim", Color{0, 0, 0, 0.72f});
  dim->set_anchors_preset(Preset::FullRect);
  dim->set_mouse_filter(MouseFilter::Stop);
  auto* plate = add(theme_.plate());
  plate->set_anchors_preset(Preset::Center);
  plate->set_offsets(-400, -280, 400, 280);
  plate->set_mouse_filter(MouseFilter::Stop);
  auto* column = plate->make_child<VBoxContainer>("Column");
  column->set_anchors_preset(Preset::FullRect);
  column->set_offsets(40, 44, -40, -36);
  column->set_spacing(14);
  art_ = column->make_child<TextureRect>("Art");
  art_->set_ignore_texture_size(true);
  art_->set_stretch(Stretch::KeepAspectCentered);
  art_->set_custom_minimum_size({220, 180});
  art_->set_size_flags_h(kSizeShrinkCenter);
  // Title, text, picture and dots stay blank until `refresh` fills them, so the slides are to be
  // shown through `open`, not `show` alone.
  title_ = column->add(theme_.label("", 34, "lilita_one"));
  title_->set_align(HAlign::Center, VAlign::Center);
  text_ = column->add(theme_.label("", 21, "plz", kWhite, 3));
  text_->set_autowrap(true);
  text_->set_align(HAlign::Center, VAlign::Top);
  text_->set_custom_minimum_size({600, 0});
  text_->set_size_flags_h(kSizeShrinkCenter);
  // An empty stretching control that takes the spare height and keeps the dots and buttons at the
  // bottom, however long the slide's text is.
  auto* space = column->make_child<Control>("Space");
  space->set_size_flags_v(kSizeFill | kSizeExpand);
  auto* dots = column->make_child<HBoxContainer>("Dots");
  dots->set_spacing(14);
  dots->set_alignment(BoxAlign::Center);
  // As high as the largest dot, so the row keeps its height when the current dot changes.
  dots->set_custom_minimum_size({0, 26});
  for (size_t i = 0; i < SLIDES().size(); ++i) {
    auto* d = dots->make_child<TextureRect>("Dot" + std::to_string(i));
    d->set_ignore_texture_size(true);
    d->set_stretch(Stretch::KeepAspectCentered);
    d->set_size_flags_v(kSizeShrinkCenter);
    dots_.push_back(d);
  }
  auto* buttons = column->make_child<HBoxContainer>("Buttons");
  buttons->set_spacing(18);
  buttons->set_alignment(BoxAlign::Center);
  auto later = theme_.plate_button("PLUS TARD", 22, true);
  later->set_custom_minimum_size({190, 56});
  later_ = buttons->add(std::move(later));
  // Putting the slides off stores the key as well: it counts as having seen them.
  later_->pressed.connect([this] { close(); });
  auto next = theme_.plate_button("SUIVANT", 22);
  next->set_custom_minimum_size({280, 56});
  next_ = buttons->add(std::move(next));
  next_->pressed.connect([this] { advance(); });
}

void OnboardingSlides::open() {
  index_ = 0;
  show();
  refresh();
}

void OnboardingSlides::close() {
  hide();
  settings_.set_value(KEY, true);
}

void OnboardingSlides::advance() {
  // With three slides, a press at index 2 finds 3 >= 3 and ends the show. The slides are hidden
  // and the key stored before the action goes out, so whoever receives it finds them already
  // closed.
  if (index_ + 1 >= static_cast<int>(SLIDES().size())) {
    close();
    action.emit("play_training", Value());
    return;
  }
  ++index_;
  refresh();
}

void OnboardingSlides::refresh() {
  const Slide& s = SLIDES()[static_cast<size_t>(index_)];
  art_->set_texture(theme_.tex(s.art));
  title_->set_text(s.title);
  text_->set_text(s.text);
  const bool last = index_ + 1 == static_cast<int>(SLIDES().size());
  next_->set_text(last ? "JOUER L'ENTRAÎNEMENT" : "SUIVANT");
  for (size_t i = 0; i < dots_.size(); ++i) {
    const bool on = static_cast<int>(i) == index_;
    dots_[i]->set_texture(theme_.tex(on ? "hg_online" : "hg_offline"));
    // One dot is 26 wide and the others 18, so the row's total width is the same on every slide.
    const float side = on ? 26.0f : 18.0f;
    dots_[i]->set_custom_minimum_size({side, side});
    dots_[i]->set_modulate(Color{1, 1, 1, on ? 1.0f : 0.6f});
  }
}

}  // namespace vh::client
