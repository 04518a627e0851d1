/*
 * Keeps a list of texts and builds the popup anew at each opening: a catcher under the tree's
 * root, holding a panel with one button per item. A choice runs from an item's button through
 * close() and select() to item_selected. Closing only queues the popup for freeing, because the
 * request can come from a handler inside it.
 */
#include "platform/OptionButton.h"

#include "platform/PanelContainer.h"
#include "platform/SceneTree.h"
#include "platform/VBoxContainer.h"

namespace vh::ui {

OptionButton::OptionButton(std::string name) : Button(std::move(name)) {
  pressed.connect("open", [this] { open(); });
}

OptionButton::~OptionButton() {
  if (Control* p = popup_.get()) p->queue_free();
}

void OptionButton::add_item(std::string text) {
  items_.push_back(std::move(text));
  // The first item added to an empty list becomes the selection, so selected_ is -1 only while
  // there are no items.
  if (selected_ < 0) select(0);
}

void OptionButton::clear_items() {
  items_.clear();
  selected_ = -1;
  set_text("");
}

void OptionButton::select(int i) {
  if (i < 0 || i >= item_count()) return;
  selected_ = i;
  set_text(items_[size_t(i)]);
}

void OptionButton::close() {
  if (Control* p = popup_.get()) p->queue_free();
  // Dropping the handle makes is_open() false at once, though the node lives until the next flush.
  popup_ = {};
}

void OptionButton::open() {
  if (!tree() || disabled() || items_.empty() || popup_) return;
  // A window-sized catcher closes the list on a press outside it.
  auto* catcher = tree()->root().make_child<Control>("option_popup");
  catcher->set_anchors_preset(Preset::FullRect);
  catcher->gui_input_signal.connect([this](const InputEvent& ev, bool& used) {
    if (ev.is_press()) {
      close();
      used = true;
    }
  });
  popup_ = catcher->ref<Control>();
  auto* panel = catcher->make_child<PanelContainer>("list");
  StyleBox s = StyleBox::flat({0.08f, 0.09f, 0.13f, 0.97f}, 6);
  s.set_content_margin_all(4);
  panel->set_style(s);
  Rect2 at = canvas_rect();
  panel->set_offsets(at.pos.x, at.end().y + 2, at.end().x, at.end().y + 2);
  auto* col = panel->make_child<VBoxContainer>("items");
  col->set_spacing(2);
  // Item handlers hold a weak handle, since the popup's buttons can outlive this one until the
  // flush.
  NodeRef<OptionButton> self = ref<OptionButton>();
  for (int i = 0; i < item_count(); ++i) {
    auto* b = col->make_child<Button>("item" + std::to_string(i), items_[size_t(i)]);
    b->set_flat(i != selected_);
    b->set_text_align(HAlign::Left);
    b->pressed.connect([self, i] {
      OptionButton* o = self.get();
      if (!o) return;
      o->close();
      if (i != o->selected_) {
        o->select(i);
        o->item_selected.emit(i);
      }
    });
  }
  tree()->layout();
}

}  // namespace vh::ui
