#pragma once
#include <map>
#include <string>
#include <tuple>

struct _TTF_Font;

namespace vh::ui {

/// Open TrueType faces by (file, pixel size, outline width), one per key
/// for the whole run. Starts the font engine on first use and closes every
/// face before stopping it at exit.
class FontCache {
 public:
  static FontCache& instance();
  ~FontCache();
  /// The face, or null when the file does not open.
  _TTF_Font* face(const std::string& path, int size, int outline = 0);
  size_t size() const { return faces_.size(); }

 private:
  FontCache();
  std::map<std::tuple<std::string, int, int>, _TTF_Font*> faces_;
  bool started_ = false;
};

}  // namespace vh::ui
