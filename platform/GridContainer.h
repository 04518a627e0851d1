#pragma once
#include "platform/Container.h"

namespace vh::ui {

/// Children in rows of `columns` cells. A column is as wide as its widest
/// child, a row as high as its highest; columns (rows) holding a child that
/// expands horizontally (vertically) share the space left over.
class GridContainer : public Container {
 public:
  using Container::Container;
  int columns() const { return columns_; }
  void set_columns(int n) { columns_ = n < 1 ? 1 : n; }
  void set_separation(float h, float v) { h_sep_ = h, v_sep_ = v; }

  Vec2 content_minimum_size() const override;
  void arrange() override;

 private:
  void measure(std::vector<float>& widths, std::vector<float>& heights) const;
  int columns_ = 1;
  float h_sep_ = 4, v_sep_ = 4;
};

}  // namespace vh::ui
