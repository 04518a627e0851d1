#pragma once
// The social page: on the left a column of three folding sections, the
// friends ("AMIS": search, requests, friends, blocked players), the duos and
// the trios; on the right the conversation pane with one conversation at a
// time, a friend's or a squad's (its header, its bubbles, the message field,
// the emotes and quick messages). Over them, the picker window that adds a
// friend to a squad and the window that asks before a squad is left.
//
// The page never calls the network: every intent leaves as an action, and
// the root controller pushes the backend's answers back through the page
// host (`show_social`, `show_squads`, `show_thread`, `show_squad_thread`).
// An empty payload stands for a signed-out player and is drawn as notes;
// the last non-empty lists stay for the lookups. The column is built in
// SocialPage.cpp, the conversation pane in SocialPageThread.cpp.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "client/services/ClientContext.h"
#include "core/Value.h"
#include "platform/Button.h"
#include "platform/Control.h"
#include "platform/GridContainer.h"
#include "platform/Label.h"
#include "platform/LineEdit.h"
#include "platform/ScrollContainer.h"
#include "platform/TextureButton.h"
#include "platform/TextureRect.h"
#include "platform/VBoxContainer.h"

namespace vh::client {

class SquadLeaveWindow;
class SquadPickerWindow;

class SocialPage : public ui::Control {
 public:
  static constexpr float COLUMN_WIDTH = 452;
  static constexpr int MESSAGE_MAX = 500;
  static constexpr int NAME_LENGTH = 24;
  static constexpr int64_t FRIENDS_MAX = 18;
  static constexpr int64_t SQUADS_MAX = 3;
  static constexpr ui::Vec2 BUBBLE_MIN{560, 130};

  /// The quick messages, in French whatever the language.
  static const std::vector<std::string>& QUICK_CHAT();
  /// The translated text of a status key; an unknown key reads as "offline".
  static std::string status_text(const I18n& i18n, const std::string& key);
  /// An unread counter as drawn: "" at 0 (not drawn), 1 to 9, then "9+".
  static std::string badge_text(int64_t unread);
  /// The clock time of an ISO 8601 date-time as the backend wrote it
  /// ("2026-01-05T21:07:33+01:00" reads "21:07"); "" without one.
  static std::string stamp_of(const std::string& at);
  /// The friends the picker offers for `squad`: every friend of the list in
  /// order but the squad's members, and with a filter (blanks trimmed, any
  /// case) only those whose pseudo holds it.
  static std::vector<Value> picker_candidates(const Value& friends_list, const Value& squad, const std::string& filter);
  /// What the leave window asks for `squad` and which buttons it offers.
  struct LeaveCase {
    std::string text;  ///< translated and filled
    bool quit = false;
    bool remove = false;
  };
  static LeaveCase leave_case(const I18n& i18n, const Value& squad);
  /// Whether a thread differs from the one drawn: its number of messages,
  /// or its last message.
  static bool thread_changed(const Value& messages, int64_t drawn_count, const Value& drawn_last);

  explicit SocialPage(ClientContext& ctx);

  /// Builds the page once: backdrop, column, pane, picker, leave window.
  void build();
  void layout_changed();

  // --- the column ----------------------------------------------------------------------
  void show_social(const Value& data);
  void show_squads(const Value& data);
  void clear_search();
  std::string search_text() const;
  /// Emits "friend_request" with the search text, unless it is blank.
  void submit_search();
  /// Flips the fold flag of "friends", "2" or "3".
  void toggle_section(const std::string& key);
  bool folded(const std::string& key) const;
  void open_invite(int64_t squad_id);
  void close_invite();
  int64_t invite_open() const { return picker_squad_; }
  void _ask_leave();
  void close_leave();
  bool leave_asked() const;
  bool favourite_of(const std::string& pseudo) const;
  std::string squad_mode(int64_t squad_id) const;
  /// Everything the signed-out account left: the conversation, the lists
  /// and lookups, the windows; the column then shows its signed-out notes.
  void clear_account();

  // --- the conversation pane -----------------------------------------------------------
  void open_thread(const std::string& pseudo);
  void open_squad(int64_t squad_id);
  void close_thread();
  const std::string& chat_with() const { return open_pseudo_; }
  int64_t squad_open() const { return open_squad_; }
  void show_thread(const Value& data);
  void show_squad_thread(const Value& data);
  /// Sends the message field's text (trimmed; nothing when blank).
  void send_typed();
  /// The emote button: the popup, or a toast while no conversation is open.
  void press_emotes();
  /// The pencil: the name field over the squad's name.
  void start_rename();
  /// Enter in the name field.
  void submit_rename();
  int64_t drawn_count() const { return drawn_count_; }

  // --- what the checks and the host read -----------------------------------------------
  ui::Label* section_title(const std::string& key) const;
  ui::VBoxContainer* section_rows(const std::string& key) const;
  ui::TextureButton* section_plus(const std::string& key) const;
  ui::Control* section_header(const std::string& key) const;
  ui::LineEdit* search_field() const { return search_; }
  ui::Button* search_button() const { return search_ok_; }
  ui::Control* friend_header() const { return friend_header_; }
  ui::Control* squad_header() const { return squad_header_; }
  ui::Label* header_name() const { return friend_name_; }
  ui::Label* header_status() const { return friend_status_; }
  ui::TextureButton* header_star() const { return star_; }
  ui::Button* profile_button() const { return profile_; }
  ui::TextureButton* block_button() const { return block_; }
  ui::TextureButton* close_button() const { return close_; }
  ui::Label* squad_name() const { return squad_name_; }
  ui::LineEdit* squad_name_field() const { return name_field_; }
  ui::TextureButton* rename_button() const { return pencil_; }
  ui::Label* record_lost() const { return lost_; }
  ui::Label* record_won() const { return won_; }
  ui::Button* play_button() const { return play_; }
  ui::TextureButton* leave_button() const { return leave_cross_; }
  ui::VBoxContainer* bubbles() const { return bubbles_; }
  ui::LineEdit* message_field() const { return message_; }
  ui::Button* send_button() const { return send_; }
  ui::TextureButton* emote_button() const { return emote_; }
  ui::Control* emote_popup() const { return popup_; }
  ui::GridContainer* emote_grid() const { return popup_grid_; }
  SquadPickerWindow* picker() const { return picker_; }
  SquadLeaveWindow* leave_window() const { return leave_; }
  ui::Control* column() const { return column_; }
  ui::Control* pane() const { return pane_; }
  const std::map<std::string, Value>& kings_by_pseudo() const { return kings_; }

 private:
  struct Section {
    ui::Control* header = nullptr;
    ui::TextureRect* arrow = nullptr;
    ui::Label* title = nullptr;
    ui::TextureButton* plus = nullptr;
    ui::VBoxContainer* body = nullptr;
    ui::VBoxContainer* rows = nullptr;
  };
  const Section* section(const std::string& key) const;
  Section& add_section(const std::string& key, const std::string& title, const std::string& plus_tip);
  void apply_fold(const std::string& key);
  /// Rows leave the layout at once and are freed after the running handler.
  void retire_rows(ui::Node* list);
  ui::Label* add_note(ui::VBoxContainer* rows, const std::string& text, bool translated = true);
  ui::Control* add_row(ui::VBoxContainer* rows, const char* kind, const std::string& pseudo, float height,
                       float indent = 0);
  void add_friend_row(const char* kind, const Value& entry);
  void add_squad_tab(ui::VBoxContainer* rows, const Value& squad);
  void add_member_row(ui::VBoxContainer* rows, const Value& squad, const Value& member);
  void add_add_row(ui::VBoxContainer* rows, int64_t squad_id);
  /// The squad of that id in the last squad sections (null when none).
  const Value* find_squad(int64_t squad_id) const;
  void draw_picker();
  void build_backdrop();
  void build_column();
  // The pane (SocialPageThread.cpp).
  void build_pane();
  void build_popup();
  void place_pane();
  void fill_squad_header(const Value& squad);
  void show_headers(bool friend_open, bool squad_open);
  void set_composing(bool on);
  void draw_thread(const Value& messages);
  void add_bubble(const Value& message);
  void send_body(const std::string& body);
  void put_quick(const std::string& phrase);

  ClientContext& ctx_;
  bool built_ = false;
  bool compact_ = false;
  // Payloads and lookups.
  Value friends_ = Value::object();
  Value sections_ = Value::array();
  std::map<std::string, Value> kings_;
  std::map<std::string, bool> folded_{{"friends", false}, {"2", false}, {"3", false}};
  int64_t picker_squad_ = 0;
  // The column.
  ui::Control* retired_ = nullptr;
  ui::ScrollContainer* column_ = nullptr;
  ui::VBoxContainer* column_box_ = nullptr;
  std::map<std::string, Section> sections_ui_;
  ui::Control* search_row_ = nullptr;
  ui::LineEdit* search_ = nullptr;
  ui::Button* search_ok_ = nullptr;
  SquadPickerWindow* picker_ = nullptr;
  SquadLeaveWindow* leave_ = nullptr;
  // The pane.
  std::string open_pseudo_;
  int64_t open_squad_ = 0;
  int64_t drawn_count_ = -1;
  Value drawn_last_;
  ui::Control* pane_ = nullptr;
  ui::Control* friend_header_ = nullptr;
  ui::Control* friend_avatar_slot_ = nullptr;
  ui::Label* friend_name_ = nullptr;
  ui::Label* friend_status_ = nullptr;
  ui::Control* friend_buttons_ = nullptr;
  ui::TextureButton* star_ = nullptr;
  ui::Button* profile_ = nullptr;
  ui::TextureButton* block_ = nullptr;
  ui::TextureButton* close_ = nullptr;
  ui::Control* squad_header_ = nullptr;
  ui::Label* squad_name_ = nullptr;
  ui::LineEdit* name_field_ = nullptr;
  ui::TextureButton* pencil_ = nullptr;
  ui::Control* squad_buttons_ = nullptr;
  ui::Label* lost_ = nullptr;
  ui::Label* won_ = nullptr;
  ui::Button* play_ = nullptr;
  ui::TextureButton* leave_cross_ = nullptr;
  ui::ScrollContainer* list_scroll_ = nullptr;
  ui::VBoxContainer* bubbles_ = nullptr;
  ui::Control* compose_ = nullptr;
  ui::LineEdit* message_ = nullptr;
  ui::Button* send_ = nullptr;
  ui::TextureButton* emote_ = nullptr;
  ui::Control* popup_ = nullptr;
  ui::GridContainer* popup_grid_ = nullptr;
};

}  // namespace vh::client
