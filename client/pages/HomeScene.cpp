/*
 * Creates one picture node per cast entry, dresses three of them from the player's choices and
 * scales the whole stage into the window. set_player changes textures and layout_changed changes
 * the scale; both end in place, which turns each texture into a position and size. Both do nothing
 * until build has made the stage.
 */
#include "client/pages/HomeScene.h"

#include <algorithm>

#include "client/cosmetics/KingAvatar.h"
#include "client/cosmetics/StandardBanner.h"
#include "client/kit/UiTheme.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"

namespace vh::client {

using namespace vh::ui;

namespace {

/// A hero id names a packaged picture: only plain ids reach the file system.
bool plain_id(const std::string& id) {
  // Rejecting dots and slashes keeps an id from leading the path built in hero_art to another
  // folder.
  if (id.empty() || id.size() > 40) return false;
  return std::all_of(id.begin(), id.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'; });
}

std::shared_ptr<Texture> hero_art(const std::string& id) {
  if (!plain_id(id)) return nullptr;
  // Hero pictures sit in assets/heroes/, beside the interface pictures.
  return UiTheme::tex("../heroes/" + id);
}

}  // namespace

// figures_ is filled in this order, and figure and place pair the two lists by index, so they must
// stay in step.
const std::vector<HomeScene::Figure>& HomeScene::CAST() {
  static const std::vector<Figure> cast{
      {"ram", 358, 731, 501, "hg_unit_ram"},         {"standard", 829, 356, 337, ""},
      {"king", 1035, 300, 300, ""},                  {"hero", 707, 768, 557, ""},
      {"rider", 1156, 768, 459, "hg_unit_rider"},    {"fighter", 452, 773, 291, "hg_unit_fighter"},
      {"shooter", 958, 768, 318, "hg_unit_shooter"},
  };
  return cast;
}

HomeScene::HomeScene(ClientContext& ctx) : Control("HomeScene"), ctx_(ctx) {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
}

void HomeScene::build() {
  // A second call returns here, so the figures are not added twice.
  if (stage_) return;
  stage_ = make_child<Control>("Stage");
  stage_->set_mouse_filter(MouseFilter::Ignore);
  stage_->set_size(BOX);
  for (const Figure& f : CAST()) {
    auto* t = stage_->make_child<TextureRect>(f.id);
    t->set_ignore_texture_size(true);
    t->set_stretch(Stretch::KeepAspectCentered);
    t->set_mouse_filter(MouseFilter::Ignore);
    if (*f.art) t->set_texture(UiTheme::tex(f.art));
    figures_.push_back(t);
  }
  set_player(Value::object(), Value(""), "");
  layout_changed();
}

TextureRect* HomeScene::figure(const std::string& id) const {
  for (size_t i = 0; i < figures_.size(); ++i)
    if (id == CAST()[i].id) return figures_[i];
  return nullptr;
}

void HomeScene::set_player(const Value& king, const Value& standard, const std::string& hero_id) {
  if (!stage_) return;
  hero_shown_ = hero_id.empty() ? DEFAULT_HERO : hero_id;
  figure("king")->set_texture(ctx_.kings->body_texture(ctx_.kings->config_of(king), 0));
  figure("standard")->set_texture(ctx_.banners->texture_of(standard, 0));
  auto art = hero_art(hero_shown_);
  // An id that is malformed or has no picture falls back to the default hero, and hero_shown_ then
  // names what is really on stage.
  if (!art) {
    hero_shown_ = DEFAULT_HERO;
    art = hero_art(DEFAULT_HERO);
  }
  figure("hero")->set_texture(art);
  place();
}

void HomeScene::place() {
  for (size_t i = 0; i < figures_.size(); ++i) {
    TextureRect* t = figures_[i];
    const Figure& f = CAST()[i];
    // A figure without a picture is hidden, not drawn empty, and returns once it has one.
    if (!t->texture()) {
      t->hide();
      continue;
    }
    t->show();
    // The height is fixed and the width follows the picture: 200 by 400 at height 300 gives 150.
    // The lower bound of 1 avoids dividing by zero.
    const float w = f.h * t->texture()->width() / std::max(1.0f, static_cast<float>(t->texture()->height()));
    t->set_position({f.x - w / 2, f.base - f.h});
    t->set_size({w, f.h});
  }
}

void HomeScene::layout_changed() {
  if (!stage_) return;
  const Window* window = tree() ? &tree()->window() : nullptr;
  const Vec2 view = UiScale::viewport(window);
  const bool compact = UiScale::compact(window);
  const float left = 160;
  const float right = view.x - (compact ? 130.0f : 470.0f);
  const float top = compact ? 290.0f : 270.0f;
  const float ground = view.y - (compact ? 300.0f : 70.0f);
  // The tighter direction wins. A wide 1920 by 1080 view leaves 1290 by 740, so min(0.963, 0.949)
  // gives 0.949.
  factor_ = std::min({(right - left) / BOX.x, (ground - top) / BOX.y, 1.0f});
  // In a tiny window the free space can be negative; this keeps the scale above zero.
  factor_ = std::max(factor_, 0.01f);
  stage_->set_scale({factor_, factor_});
  // Centred across the free width, with the box's bottom edge on the ground line.
  stage_->set_position({left + (right - left - BOX.x * factor_) / 2, ground - BOX.y * factor_});
  place();
}

}  // namespace vh::client
