#pragma once
// The chat of a private room on the play page: a chat button with an unread
// badge, shown only in a room, and a panel that draws the room's thread
// (oldest first, the player's own messages on the right, emotes as
// pictures) and sends typed texts and emotes. The panel only draws what it
// is given and emits the player's messages; the root controller fetches
// the thread while the panel is open.

#include <string>

#include "client/services/ClientContext.h"
#include "platform/Control.h"
#include "platform/GridContainer.h"
#include "platform/Label.h"
#include "platform/LineEdit.h"
#include "platform/ScrollContainer.h"
#include "platform/TextureButton.h"
#include "platform/VBoxContainer.h"
#include "core/Value.h"

namespace vh::client {

class I18n;

class Emotes;

class RoomChat : public ui::Control {
 public:
  static constexpr int MESSAGE_MAX = 500;
  static constexpr int BADGE_MAX = 99;
  static constexpr ui::Vec2 BUBBLE_MIN{440, 112};
  static constexpr float EMOTE_FACE = 72;
  static constexpr float PANEL_MIN_WIDTH = 540;

  /// `emotes`: the catalogue of the faces offered and drawn.
  explicit RoomChat(const ClientContext& ctx);

  /// Shows the panel when `open`, else hides it. Every call that leaves it
  /// shown asks for the thread again ("lobby_chat").
  void set_open(bool open);
  bool is_open() const;
  /// A changed room state: the chat button shows exactly in a room; outside
  /// one the panel closes; in one the badge reads the unread count (at most
  /// `BADGE_MAX`) while the panel is closed.
  void apply_room(bool in_room, int64_t unread);
  /// Draws the thread unless it is the one drawn last (same number of
  /// messages and same last message).
  void show_thread(const Value& data);
  /// Sends the field's text without its surrounding blanks (nothing when
  /// blank) and empties the field.
  void send_typed();
  /// Sends a text or an emote's chat token.
  void send(const std::string& text);
  /// Opens or closes the emote grid.
  void toggle_emotes();
  /// Places the button and the panel (over `foes`, the box of the foes'
  /// side) for a wide or compact page.
  void layout_changed(const ui::Rect2& foes, ui::Vec2 view, bool compact);
  /// The tooltips and the field's placeholder in the current language.
  void retranslate();

  ui::TextureButton* chat_button() const { return button_; }
  ui::Control* badge() const { return badge_; }
  ui::Label* badge_text() const { return badge_label_; }
  ui::Control* panel() const { return panel_; }
  ui::VBoxContainer* bubbles() const { return list_; }
  ui::LineEdit* message_field() const { return field_; }
  ui::Control* emote_popup() const { return popup_; }
  ui::GridContainer* emote_grid() const { return grid_; }
  /// The number of messages drawn; -1: the next thread is drawn whatever it holds.
  int64_t rendered() const { return rendered_; }

 private:
  void draw_thread(const Value& messages);
  void add_bubble(const Value& message);

  UiTheme& theme_;
  Emotes& emotes_;
  const I18n& i18n_;
  ui::TextureButton* button_ = nullptr;
  ui::Control* badge_ = nullptr;
  ui::Label* badge_label_ = nullptr;
  ui::Control* panel_ = nullptr;
  ui::ScrollContainer* scroll_ = nullptr;
  ui::VBoxContainer* list_ = nullptr;
  ui::LineEdit* field_ = nullptr;
  ui::TextureButton* emote_button_ = nullptr;
  ui::Control* popup_ = nullptr;
  ui::GridContainer* grid_ = nullptr;
  int64_t rendered_ = -1;
  Value last_message_;
};

}  // namespace vh::client
