#pragma once
#include "platform/BoxContainer.h"

namespace vh::ui {

/// A column of children (see `BoxContainer`).
class VBoxContainer : public BoxContainer {
 public:
  explicit VBoxContainer(std::string name = {}) : BoxContainer(true, std::move(name)) {}
};

}  // namespace vh::ui
