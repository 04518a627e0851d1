/*
 * Shows the queue's name above two buttons, one for the queue and one for training. set_ranked()
 * keeps the flag and the label in step, and a press sends the current mode out as an action.
 */
#include "client/PlayPagePlaceholder.h"

#include "client/UiTheme.h"
#include "platform/VBoxContainer.h"

namespace vh::client {

using namespace vh::ui;

PlayPagePlaceholder::PlayPagePlaceholder() : Control("PlayPage") {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
  auto* column = make_child<VBoxContainer>("Column");
  column->set_anchors_preset(Preset::Center);
  column->set_offsets(-260, -170, 260, 170);
  column->set_spacing(20);
  queue_ = column->add(UiTheme::label("", 34, "lilita_one"));
  queue_->set_align(HAlign::Center, VAlign::Center);
  auto ready = UiTheme::plate_button("JOUER", 40);
  ready->set_custom_minimum_size({460, 110});
  ready_ = column->add(std::move(ready));
  // Mode and flag are read at the press, so a later set_ranked() counts without reconnecting.
  ready_->pressed.connect([this] { action.emit("lobby_ready", Value{{"mode", mode()}, {"ranked", ranked_}}); });
  auto training = UiTheme::plate_button("ENTRAÎNEMENT", 28);
  training->set_custom_minimum_size({460, 80});
  training_ = column->add(std::move(training));
  training_->pressed.connect([this] { action.emit("play_training", Value(mode())); });
  // Fills the label too, so it must run after queue_ is set.
  set_ranked(true);
}

void PlayPagePlaceholder::set_ranked(bool ranked) {
  ranked_ = ranked;
  queue_->set_text(ranked ? "1v1 CLASSÉ" : "1v1 NORMAL");
}

}  // namespace vh::client
