/*
 * Picks the picture for the button's state and draws it with the stretch geometry that TextureRect
 * also uses.
 */
#include "platform/TextureButton.h"

namespace vh::ui {

TextureButton::TextureButton(std::string name, std::shared_ptr<Texture> normal) : BaseButton(std::move(name)) {
  tex_[size_t(ButtonState::Normal)] = std::move(normal);
}

std::shared_ptr<Texture> TextureButton::current() const {
  auto& t = tex_[size_t(state())];
  return t ? t : tex_[size_t(ButtonState::Normal)];
}

Vec2 TextureButton::content_minimum_size() const {
  // Measured from the normal picture whatever the state, so hovering or pressing does not change
  // the minimum size.
  auto& t = tex_[size_t(ButtonState::Normal)];
  if (ignore_size_ || !t) return {0, 0};
  return t->size();
}

void TextureButton::draw(DrawList& d) {
  auto t = current();
  if (!t) return;
  Rect2 dst, src;
  if (!stretch_rects(stretch_, size(), {{0, 0}, t->size()}, dst, src)) return;
  d.draw_texture_rect(t, dst, kWhite, flip_h_, flip_v_, src, stretch_ == Stretch::Tile);
}

}  // namespace vh::ui
