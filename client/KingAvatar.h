#pragma once
// The king's face as the interface shows it. Until kings are composed from
// their pieces, every king source shows the same default head.

#include <memory>

#include "platform/Texture.h"
#include "core/Value.h"

namespace vh::client {

/// The king's head picture (static).
class KingAvatar {
 public:
  /// The head of any king source (a config object, its packed text, or
  /// nothing): for now the default head.
  static std::shared_ptr<ui::Texture> head_of(const Value& king);
};

}  // namespace vh::client
