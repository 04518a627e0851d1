#pragma once
#include <array>
#include <memory>

#include "platform/BaseButton.h"
#include "platform/Texture.h"
#include "platform/TextureRect.h"

namespace vh::ui {

/// A button drawn as a picture per state (normal, hover, pressed,
/// disabled; a missing one falls back on the normal picture), by a
/// stretch mode, optionally flipped.
class TextureButton : public BaseButton {
 public:
  explicit TextureButton(std::string name = {}, std::shared_ptr<Texture> normal = nullptr);
  void set_texture(ButtonState s, std::shared_ptr<Texture> t) {
    tex_[size_t(s)] = std::move(t);
    queue_redraw();
  }
  const std::shared_ptr<Texture>& texture(ButtonState s) const { return tex_[size_t(s)]; }
  void set_stretch(Stretch s) {
    stretch_ = s;
    queue_redraw();
  }
  void set_ignore_texture_size(bool on) { ignore_size_ = on; }
  void set_flip(bool h, bool v) {
    flip_h_ = h, flip_v_ = v;
    queue_redraw();
  }
  /// The picture for the current state.
  std::shared_ptr<Texture> current() const;

  Vec2 content_minimum_size() const override;

 protected:
  void draw(DrawList& d) override;

 private:
  std::array<std::shared_ptr<Texture>, 4> tex_;
  Stretch stretch_ = Stretch::Scale;
  bool ignore_size_ = false;
  bool flip_h_ = false, flip_v_ = false;
};

}  // namespace vh::ui
