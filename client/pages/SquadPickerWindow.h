#pragma once
// The window over the social page that adds a friend to a squad: a title, a
// close cross, a filter field whose every change asks for the rows again,
// and a scrolling list of friends, each row a press that picks the friend.
// The page decides which friends are offered; the window only draws them.

#include <string>
#include <vector>

#include "client/pages/ModalFrame.h"
#include "core/Value.h"
#include "platform/Label.h"
#include "platform/LineEdit.h"
#include "platform/Signal.h"
#include "platform/TextureButton.h"
#include "platform/VBoxContainer.h"

namespace vh::client {

class I18n;
class KingAvatar;

class SquadPickerWindow : public ModalFrame {
 public:
  static constexpr float ROW_HEIGHT = 92;

  /// The context's kings give the friends' avatars their faces; its
  /// language, their statuses.
  explicit SquadPickerWindow(const ClientContext& ctx);

  /// Shows the window with `title` (already filled), an empty filter and
  /// the focus in it.
  void open(const std::string& title);
  /// The friend rows (`FriendEntry`), or the note alone when there is none.
  void draw(const std::vector<Value>& friends, const std::string& note);
  /// The half-width of the panel for a view of `view_width`.
  void fit(float view_width);

  std::string filter() const;
  ui::Label* title() const { return title_; }
  ui::LineEdit* filter_field() const { return filter_; }
  ui::TextureButton* close_button() const { return close_; }
  ui::VBoxContainer* rows() const { return rows_; }

  ui::Signal<const std::string&> picked;
  ui::Signal<> filter_changed;
  ui::Signal<> close_pressed;

 private:
  void resize_panel(size_t rows);

  KingAvatar& kings_;
  const I18n& i18n_;
  ui::Label* title_ = nullptr;
  ui::TextureButton* close_ = nullptr;
  ui::LineEdit* filter_ = nullptr;
  ui::VBoxContainer* rows_ = nullptr;
  ui::Control* retired_ = nullptr;
  float half_width_ = 430;
  size_t drawn_ = 0;
};

}  // namespace vh::client
