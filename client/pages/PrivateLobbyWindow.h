#pragma once
// The private-lobby window over the play page, "PARTIE PRIVÉE". Outside a
// room it is the door to private rooms: create one in the page's mode, join
// one by its code, or join a room whose host invited the player. In a room
// it shows the room's code and, for the host, a field to invite a friend by
// pseudo. It closes only through `close` (its FERMER, entering a room, a
// page switch, a started match).
//
// The body is rebuilt for every changed room state the play page applies;
// what the player was typing in the code or pseudo field, and which field
// had the focus, survive the rebuild.

#include <string>

#include "client/services/ClientContext.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/LineEdit.h"
#include "platform/TextureRect.h"
#include "platform/VBoxContainer.h"
#include "core/Value.h"

namespace vh::client {

class I18n;

class PrivateLobbyWindow : public ui::Control {
 public:
  static constexpr ui::Vec2 PANEL_SIZE{800, 500};
  static constexpr int CODE_MAX = 8;

  explicit PrivateLobbyWindow(const ClientContext& ctx);

  void open() { show(); }
  void close() { hide(); }
  bool is_open() const { return visible(); }
  /// Whether the body holds a view (the first state always builds one).
  bool has_view() const { return body_ != nullptr; }
  /// Rebuilds the body for a room state: the in-room view for status
  /// "lobby", else the idle view with the state's invitations. `mode` and
  /// `foes` are the play page's own choices (what CRÉER UN SALON creates).
  void show_state(const Value& state, const std::string& mode, const std::string& foes);
  /// Refits the panel into the window.
  void layout_changed();

  ui::Control* panel() const { return panel_; }
  ui::Label* title() const { return title_; }
  /// The current view (null before the first state).
  ui::VBoxContainer* body() const { return body_; }
  /// The code field of the idle view, the pseudo field of the host's view
  /// (null while their view is not shown).
  ui::LineEdit* code_field() const { return code_field_; }
  ui::LineEdit* pseudo_field() const { return pseudo_field_; }

  /// Emits "party_join" with the code field's text without its surrounding
  /// blanks (an empty code too: the root controller answers it).
  void join_typed();
  /// Emits "party_invite" with the pseudo field's text without its
  /// surrounding blanks and empties the field; a blank field sends nothing.
  void invite_typed();

 private:
  void build_idle(const Value& invites, const std::string& mode, const std::string& foes);
  void build_room(const Value& room);
  ui::Label* line(const std::string& text, int size, ui::Color color, bool translate = false);
  ui::LineEdit* field_row(const std::string& placeholder, const std::string& button, int max_length,
                          ui::Control** row_out);

  UiTheme& theme_;
  const I18n& i18n_;
  ui::Control* panel_ = nullptr;
  ui::Control* holder_ = nullptr;
  ui::Label* title_ = nullptr;
  ui::VBoxContainer* body_ = nullptr;
  ui::LineEdit* code_field_ = nullptr;
  ui::LineEdit* pseudo_field_ = nullptr;
};

}  // namespace vh::client
