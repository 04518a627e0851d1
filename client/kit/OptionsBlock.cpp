/*
 * Links four controls to the stored settings, the audio and the language. User input runs the
 * handlers, which store or apply the change and, for fullscreen and language, emit a signal.
 * `sync` goes the other way, from the settings to the controls, without firing the handlers.
 */
#include "client/kit/OptionsBlock.h"

#include "client/services/ClientSettings.h"
#include "client/audio/GameAudio.h"
#include "client/services/I18n.h"
#include "client/kit/LanguageBinding.h"
#include "client/kit/UiTheme.h"
#include "platform/HBoxContainer.h"
#include "core/TextFormat.h"

namespace vh::client {

using namespace vh::ui;

OptionsBlock::OptionsBlock(ClientContext& ctx) : VBoxContainer("Options"), ctx_(ctx) {
  set_spacing(12);
  music_ = volume_row("Musique", "music");
  sfx_ = volume_row("Effets", "sfx");
  auto toggle = ctx_.theme->button("", 22);
  toggle->set_toggle_mode(true);
  toggle->set_custom_minimum_size({0, 54});
  // The text is composed here from two translated parts.
  toggle->set_auto_translate(false);
  fullscreen_ = add(std::move(toggle));
  fullscreen_->toggled.connect([this](bool on) {
    label_fullscreen();
    ctx_.settings->set_value("fullscreen", on);
    fullscreen_changed.emit(on);
  });
  auto lang = ctx_.theme->button("", 22);
  lang->set_custom_minimum_size({0, 54});
  // The button shows a language's own name, which must not be translated. The language notice
  // therefore leaves it alone, and `sync` is what rewrites it.
  lang->set_auto_translate(false);
  language_ = add(std::move(lang));
  language_->pressed.connect([this] {
    change_language(*ctx_.i18n, tree(), ctx_.i18n->next_locale(), true);
    language_changed.emit();
  });
  sync();
}

Slider* OptionsBlock::volume_row(const char* text, const char* bus) {
  auto* row = make_child<HBoxContainer>(std::string("Row_") + bus);
  row->set_spacing(16);
  auto* name = row->add(ctx_.theme->label(text, 22, "lilita_one"));
  name->set_custom_minimum_size({130, 40});
  name->set_align(HAlign::Left, VAlign::Center);
  auto* s = row->make_child<Slider>(std::string("Volume_") + bus);
  s->set_range(0, 1);
  s->set_step(VOLUME_STEP);
  s->set_size_flags(kSizeFill | kSizeExpand, kSizeShrinkCenter);
  s->set_custom_minimum_size({220, 32});
  // The handler outlives this call, so it keeps its own copy of the bus name and not the pointer.
  const std::string which = bus;
  s->value_changed.connect([this, which](double v) {
    GameAudio* a = ctx_.audio;
    // Without an audio object the volume is still stored, so `sync` reads it back later.
    if (!a) {
      GameAudio::store_volume(*ctx_.settings, which, v);
      return;
    }
    a->set_volume(which, v);
    // The click comes after the volume is set, so the player hears the new effects level.
    if (which == "sfx") a->sfx("ui_click", "ui");
  });
  return s;
}

void OptionsBlock::label_fullscreen() {
  const I18n& i18n = *ctx_.i18n;
  // The pattern and both parts are translated separately, then joined, as in "Plein écran : OUI"
  // when the source texts are kept.
  fullscreen_->set_text(
      format_text(i18n.t("%s : %s"), {i18n.t("Plein écran"), i18n.t(fullscreen_->is_on() ? "OUI" : "NON")}));
}

void OptionsBlock::sync() {
  // The silent setters matter: the normal ones would run the handlers, store the values again and
  // play the click.
  music_->set_value_no_signal(GameAudio::volume(*ctx_.settings, "music"));
  sfx_->set_value_no_signal(GameAudio::volume(*ctx_.settings, "sfx"));
  const Value fs = ctx_.settings->value("fullscreen");
  // A missing or non-boolean setting counts as off. The label reads the toggle's state, so it is
  // composed after this.
  fullscreen_->set_on_no_signal(fs.is_boolean() && fs.get<bool>());
  label_fullscreen();
  language_->set_text(I18n::name_of(ctx_.i18n->current()));
}

}  // namespace vh::client
