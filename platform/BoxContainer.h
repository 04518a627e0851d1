#pragma once
#include "platform/Container.h"

namespace vh::ui {

/// Where a box puts its children when none expands.
enum class BoxAlign { Begin, Center, End };

/// A row (horizontal) or column (vertical) of children with `spacing`
/// between them. Children with the expand flag on the box's axis share the
/// space left over in proportion to their stretch ratios; on the other axis
/// each child follows its own size flags.
class BoxContainer : public Container {
 public:
  BoxContainer(bool vertical, std::string name = {}) : Container(std::move(name)), vertical_(vertical) {}
  bool vertical() const { return vertical_; }
  float spacing() const { return spacing_; }
  void set_spacing(float s) { spacing_ = s; }
  void set_alignment(BoxAlign a) { align_ = a; }

  Vec2 content_minimum_size() const override;
  void arrange() override;

 private:
  bool vertical_;
  float spacing_ = 4;
  BoxAlign align_ = BoxAlign::Begin;
};

}  // namespace vh::ui
