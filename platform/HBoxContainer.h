#pragma once
#include "platform/BoxContainer.h"

namespace vh::ui {

/// A row of children (see `BoxContainer`).
class HBoxContainer : public BoxContainer {
 public:
  explicit HBoxContainer(std::string name = {}) : BoxContainer(false, std::move(name)) {}
};

}  // namespace vh::ui
