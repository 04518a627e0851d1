#pragma once
// The news dialog of the home page: the dated entries of data/news.json,
// read once when the dialog is first built. A file that is missing, empty,
// not JSON or not an object gives an empty list (and one warning on the
// standard error stream, so a packaging fault is seen).

#include <string>
#include <vector>

#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/VBoxContainer.h"
#include "core/Value.h"

namespace vh::client {

class NewsDialog : public ui::Control {
 public:
  struct Entry {
    std::string date, title, body;
    /// The heading as shown: date and title joined by " · ".
    std::string heading() const;
  };
  /// The entries of a news file's text; `problem` tells why there are none
  /// when the text is not a usable news file ("" otherwise).
  static std::vector<Entry> parse(const std::string& text, std::string* problem = nullptr);

  /// Reads `path` now and builds the list.
  explicit NewsDialog(const std::string& path);
  void open() { show(); }
  void close() { hide(); }
  bool is_open() const { return visible(); }
  const std::vector<Entry>& entries() const { return entries_; }
  ui::VBoxContainer* list() const { return list_; }

 private:
  std::vector<Entry> entries_;
  ui::VBoxContainer* list_ = nullptr;
};

}  // namespace vh::client
