#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/Texture.h"

namespace vh::ui {

/// Pictures by file path, each loaded once: the same path gives the same
/// texture object, and a path that could not be loaded is remembered as
/// missing and not tried again.
class TextureBank {
 public:
  /// The texture of that file, or null when it does not load.
  std::shared_ptr<Texture> get(const std::string& path);
  /// Whether `path` has been asked for (found or not).
  bool knows(const std::string& path) const { return cache_.count(path) != 0; }
  size_t size() const { return cache_.size(); }
  void clear() { cache_.clear(); }

 private:
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> cache_;
};

}  // namespace vh::ui
