#pragma once
// The play page (page "lobby" of the page host). Outside a private room the
// player picks the mode, the flavour (RANKED or NORMAL), who plays beside him
// (AMIS or ALÉATOIRE) and whom against (VS AMI, VS ALÉATOIRE or VS IA), sees
// his own seat (king, banner, hero) and presses the ready button, which
// queues, starts a training match against bots, opens a private room or
// sends him to the squads. Inside a room the same page shows the room's
// members on the seats, its code, and the host's or member's ready button.
//
// The page never talks to the network: every intent leaves as one action on
// `action`; the room state comes back through `show_party`.

#include "client/services/ClientContext.h"
#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/Button.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/Panel.h"
#include "platform/TextureButton.h"
#include "platform/TextureRect.h"
#include "platform/VBoxContainer.h"
#include "core/Value.h"

namespace vh::client {

class PrivateLobbyWindow;
class RoomChat;

class LobbyPage : public ui::Control {
 public:
  struct Option {
    const char* key;
    const char* caption;
  };
  static const std::vector<Option>& ALLY_OPTIONS();
  static const std::vector<Option>& FOE_OPTIONS();
  static const std::vector<std::string>& FOE_IN_ROOM();
  static constexpr float SEAT_SCALE = 0.8f;
  static constexpr float SEAT_SCALE_COMPACT = 0.56f;
  static constexpr ui::Vec2 SEAT_SIZE{276, 540};
  static constexpr int SEATS = 3;

  /// What the ready button does outside a room, by the allies and foes
  /// choices: one row a pair.
  struct ReadyRule {
    const char* allies;
    const char* foes;
    const char* outcome;  ///< "lobby_ready", "squads", "play_training", "party_ia" or "party_friend"
  };
  static const std::vector<ReadyRule>& READY_RULES();
  /// The page's toasts that refuse what was pressed (shown red).
  static const std::vector<std::string>& REFUSALS();
  /// Whether a toast text the page sent (translated) is one of them.
  static bool refusal(const I18n& i18n, const std::string& text);

  /// One seat's parts (each node carries its name too).
  struct Seat {
    ui::Control* holder = nullptr;
    ui::Control* root = nullptr;
    ui::Panel* shade = nullptr;
    ui::TextureRect* art = nullptr;
    ui::TextureRect* crown = nullptr;
    ui::TextureRect* avatar = nullptr;
    ui::Label* name = nullptr;
    ui::Label* sub = nullptr;
    ui::TextureRect* standard = nullptr;
    ui::TextureRect* hero = nullptr;
    ui::Control* badge = nullptr;
    ui::TextureRect* check = nullptr;
    ui::Label* waiting = nullptr;
    ui::TextureButton* kick = nullptr;
    ui::TextureButton* plus = nullptr;
  };
  /// One side's dropdown.
  struct Dropdown {
    ui::Button* head = nullptr;
    ui::TextureRect* arrow = nullptr;
    ui::Label* caption = nullptr;
    ui::VBoxContainer* list = nullptr;
  };

  explicit LobbyPage(ClientContext& ctx);
  ~LobbyPage() override;
  void build();
  void layout_changed();
  /// A language change recomposes the seat lines and repaints the ready
  /// button (its lettered art).
  void notice(ui::Notice n) override;

  void set_ranked(bool ranked);
  bool ranked() const { return ranked_; }
  const std::string& mode() const { return mode_; }
  const std::string& allies() const { return allies_; }
  const std::string& foes() const { return foes_; }
  void set_hero_choice(const std::string& hero_id);
  const std::string& hero_choice() const { return hero_; }
  void set_my_king(const Value& king, const Value& standard = Value());
  void set_lobby_party(const Value& lobby);
  /// Applies a room state to the window, the seats, the dropdowns, the ready
  /// button and the chat: the page is in a room exactly when its status is
  /// "lobby"; any other state brings back the plain seats. A state equal to
  /// the one applied last changes nothing. True only when the player has
  /// just entered a room (the window is then closed).
  bool show_party(const Value& state);
  /// Shows the private-lobby window and asks for a fresh state ("party_poll").
  void open_party();
  void close_party();
  bool party_open() const;
  /// The window is open or the player is in a room.
  bool party_active() const;
  /// Opens the room chat (only in a room) or closes it.
  void toggle_chat(bool open);
  bool chat_open() const;
  void show_lobby_thread(const Value& data);
  PrivateLobbyWindow* party_window() const { return window_; }
  RoomChat* room_chat() const { return chat_; }
  /// "1v1" as "1 VS 1".
  static std::string mode_title(const std::string& mode);
  bool in_room() const;
  const Value& room() const;

  void _on_ready();
  void _cycle_mode();
  void _pick_side(const std::string& side, const std::string& key);
  void _toggle_ranked();
  /// Opens or closes a side's option list (the head's press).
  void toggle_list(const std::string& side);
  void copy_code();

  std::map<std::string, Dropdown> _dropdowns;
  const Seat& seat(const std::string& side, int i) const { return (side == "blue" ? blue_ : red_)[i]; }
  ui::Button* ready_button() const { return ready_; }
  ui::TextureRect* ready_art() const { return ready_art_; }
  ui::Button* ranked_switch() const { return switch_; }
  ui::Label* mode_title() const { return mode_title_; }
  ui::Button* change_mode_button() const { return change_mode_; }
  ui::Control* code_row() const { return code_row_; }
  ui::Label* code_text() const { return code_text_; }
  /// The captions of a side's open list, in order.
  std::vector<std::string> list_captions(const std::string& side) const;

 private:
  ClientContext& ctx_;
  void build_side(const std::string& side, std::array<Seat, SEATS>& seats);
  void build_dropdown(const std::string& side);
  void refresh_dropdowns();
  void refresh_ready();
  void paint_plain(const std::string& side, int i, Seat& s);
  void paint_member(Seat& s, const Value& member, bool host_view);
  void paint_empty(const std::string& side, Seat& s, bool host_view, bool bot);
  void clear_seat(Seat& s);
  void set_portrait(Seat& s, const std::string& hero);
  std::string next_mode(const std::string& mode) const;
  const Value* my_member() const;

  bool built_ = false;
  std::string mode_ = "1v1";
  bool ranked_ = true;
  std::string allies_ = "random";
  std::string foes_ = "random";
  std::string hero_;
  Value king_ = "";
  Value standard_ = "";
  Value party_ = Value::object();

  ui::Control* header_ = nullptr;
  ui::Button* switch_ = nullptr;
  ui::Label* mode_title_ = nullptr;
  ui::Button* change_mode_ = nullptr;
  ui::Control* code_row_ = nullptr;
  ui::Label* code_text_ = nullptr;
  ui::Label* blue_title_ = nullptr;
  ui::Label* red_title_ = nullptr;
  ui::Control* blue_row_ = nullptr;
  ui::Control* red_row_ = nullptr;
  std::array<Seat, SEATS> blue_{}, red_{};
  ui::TextureRect* vs_ = nullptr;
  ui::Button* ready_ = nullptr;
  ui::TextureRect* ready_art_ = nullptr;
  RoomChat* chat_ = nullptr;
  PrivateLobbyWindow* window_ = nullptr;
};

}  // namespace vh::client
