#pragma once
#include <string>
#include <vector>

#include "platform/Button.h"

namespace vh::ui {

/// A drop-down choice: shows the selected item; a press opens the list of
/// items under it, above everything else, and a choice emits
/// `item_selected`. A press outside the list closes it. Disabled, it shows
/// its greyed look and does not open.
class OptionButton : public Button {
 public:
  explicit OptionButton(std::string name = {});
  ~OptionButton() override;

  void add_item(std::string text);
  void clear_items();
  int item_count() const { return int(items_.size()); }
  const std::string& item_text(int i) const { return items_[size_t(i)]; }
  /// Index of the selected item; -1 when there is none.
  int selected() const { return selected_; }
  /// Selects without notifying.
  void select(int i);
  bool is_open() const { return bool(popup_); }
  void close();

  Signal<int> item_selected;

 private:
  void open();
  std::vector<std::string> items_;
  int selected_ = -1;
  NodeRef<Control> popup_;
};

}  // namespace vh::ui
