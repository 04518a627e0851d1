#pragma once
// The four groups of handlers that the root controller's action router calls
// once it has checked an action's argument: the account, shop, skin and hero
// handlers; the social, squad and private-lobby handlers; the control of the
// match view; and the orders given in a match with their feedback. The
// router only ever reaches them through these interfaces, so each group can
// be written (and tested) on its own. `PendingHandlers.h` has the stand-ins
// used until a group is written.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "client/match/MatchSnapshot.h"
#include "client/services/Task.h"
#include "core/Value.h"

namespace vh::client {

/// Account, profile, ladder, shop, skins and heroes: every one calls the
/// backend and reports through the screen host.
class AccountHandlers {
 public:
  virtual ~AccountHandlers() = default;
  virtual void login(const std::string& email, const std::string& password) = 0;
  virtual void save_account(const std::string& email, const std::string& pseudo, const std::string& password) = 0;
  virtual void forgot_password(const std::string& email) = 0;
  virtual void open_account() = 0;
  virtual void open_ladder(const std::string& mode) = 0;
  virtual void open_profile() = 0;
  virtual void save_bio(const std::string& text) = 0;
  virtual void save_pseudo(const std::string& text) = 0;
  virtual void open_player(const std::string& pseudo) = 0;
  virtual void page_shown(const std::string& page) = 0;
  virtual void open_shop(const std::string& section) = 0;
  virtual void buy_skin(const std::string& skin_id, const std::string& currency) = 0;
  virtual void buy_pack(const std::string& pack_id, const std::string& currency) = 0;
  virtual void equip_skin(const std::string& skin_id) = 0;
  virtual void king_save(const Value& config) = 0;
  virtual void king_buy(const std::string& slot, const std::string& piece) = 0;
  virtual void standard_save(const Value& config) = 0;
  virtual void standard_buy(const std::string& slot, const std::string& piece) = 0;
  virtual void hero_choice(const std::string& hero_id) = 0;
  virtual void hero_buy(const std::string& hero_id) = 0;
  /// The fetches that the page retry repeats once after a failure.
  virtual void refresh_shop() = 0;
  virtual void refresh_heroes() = 0;
};

/// Account handlers that hand every operation to `rest`: a group that
/// handles some of them derives from it and overrides only its own.
class ForwardingAccountHandlers : public AccountHandlers {
 public:
  explicit ForwardingAccountHandlers(std::unique_ptr<AccountHandlers> rest) : rest_(std::move(rest)) {}

  void login(const std::string& e, const std::string& p) override { rest_->login(e, p); }
  void save_account(const std::string& e, const std::string& ps, const std::string& pw) override {
    rest_->save_account(e, ps, pw);
  }
  void forgot_password(const std::string& e) override { rest_->forgot_password(e); }
  void open_account() override { rest_->open_account(); }
  void open_ladder(const std::string& m) override { rest_->open_ladder(m); }
  void open_profile() override { rest_->open_profile(); }
  void save_bio(const std::string& t) override { rest_->save_bio(t); }
  void save_pseudo(const std::string& t) override { rest_->save_pseudo(t); }
  void open_player(const std::string& p) override { rest_->open_player(p); }
  void page_shown(const std::string& page) override { rest_->page_shown(page); }
  void open_shop(const std::string& s) override { rest_->open_shop(s); }
  void buy_skin(const std::string& s, const std::string& c) override { rest_->buy_skin(s, c); }
  void buy_pack(const std::string& p, const std::string& c) override { rest_->buy_pack(p, c); }
  void equip_skin(const std::string& s) override { rest_->equip_skin(s); }
  void king_save(const Value& config) override { rest_->king_save(config); }
  void king_buy(const std::string& s, const std::string& p) override { rest_->king_buy(s, p); }
  void standard_save(const Value& config) override { rest_->standard_save(config); }
  void standard_buy(const std::string& s, const std::string& p) override { rest_->standard_buy(s, p); }
  void hero_choice(const std::string& h) override { rest_->hero_choice(h); }
  void hero_buy(const std::string& h) override { rest_->hero_buy(h); }
  void refresh_shop() override { rest_->refresh_shop(); }
  void refresh_heroes() override { rest_->refresh_heroes(); }

 protected:
  std::unique_ptr<AccountHandlers> rest_;
};

/// Friends, messages, squads, private lobbies and the timed polls of the
/// home screen.
class SocialHandlers {
 public:
  virtual ~SocialHandlers() = default;
  virtual void friend_request(const std::string& pseudo_or_code) = 0;
  virtual void friend_accept(int64_t link_id) = 0;
  virtual void friend_remove(int64_t link_id) = 0;
  virtual void open_thread(const std::string& pseudo) = 0;
  virtual void send_message(const std::string& pseudo, const std::string& body) = 0;
  virtual void block(const std::string& pseudo) = 0;
  virtual void unblock(int64_t block_id) = 0;
  virtual void friend_favourite(const std::string& pseudo) = 0;
  virtual void open_squad(int64_t squad_id) = 0;
  virtual void send_squad_message(int64_t squad_id, const std::string& body) = 0;
  virtual void squad_create(int64_t size) = 0;
  virtual void squad_add(int64_t squad_id, const std::string& pseudo) = 0;
  virtual void squad_play(int64_t squad_id) = 0;
  virtual void squad_rename(int64_t squad_id, const std::string& name) = 0;
  virtual void squad_kick(int64_t squad_id, const std::string& pseudo) = 0;
  virtual void squad_leave(int64_t squad_id) = 0;
  virtual void squad_disband(int64_t squad_id) = 0;
  virtual void party_poll() = 0;
  virtual void party_create(const std::string& mode, const std::string& opponent) = 0;
  virtual void party_join(const std::string& code) = 0;
  virtual void party_invite(const std::string& pseudo) = 0;
  virtual void party_start() = 0;
  virtual void party_leave() = 0;
  virtual void party_mode(const std::string& mode) = 0;
  virtual void party_ready(bool ready) = 0;
  virtual void party_kick(const std::string& pseudo) = 0;
  virtual void party_opponent(const std::string& opponent) = 0;
  virtual void lobby_chat() = 0;
  virtual void send_lobby_message(const std::string& text) = 0;
  virtual void party_team(const std::string& pseudo, int64_t team) = 0;
  /// The polls of the home screen; each ends when its replies are shown.
  virtual Task<bool> poll_notifications() = 0;
  virtual Task<bool> poll_party() = 0;
  virtual Task<bool> poll_party_chat() = 0;
  virtual Task<bool> poll_social() = 0;
};

/// Social handlers that hand every operation to `rest`: a group that
/// handles some of them derives from it and overrides only its own.
class ForwardingSocialHandlers : public SocialHandlers {
 public:
  explicit ForwardingSocialHandlers(std::unique_ptr<SocialHandlers> rest) : rest_(std::move(rest)) {}

  void friend_request(const std::string& p) override { rest_->friend_request(p); }
  void friend_accept(int64_t id) override { rest_->friend_accept(id); }
  void friend_remove(int64_t id) override { rest_->friend_remove(id); }
  void open_thread(const std::string& p) override { rest_->open_thread(p); }
  void send_message(const std::string& p, const std::string& b) override { rest_->send_message(p, b); }
  void block(const std::string& p) override { rest_->block(p); }
  void unblock(int64_t id) override { rest_->unblock(id); }
  void friend_favourite(const std::string& p) override { rest_->friend_favourite(p); }
  void open_squad(int64_t id) override { rest_->open_squad(id); }
  void send_squad_message(int64_t id, const std::string& b) override { rest_->send_squad_message(id, b); }
  void squad_create(int64_t size) override { rest_->squad_create(size); }
  void squad_add(int64_t id, const std::string& p) override { rest_->squad_add(id, p); }
  void squad_play(int64_t id) override { rest_->squad_play(id); }
  void squad_rename(int64_t id, const std::string& n) override { rest_->squad_rename(id, n); }
  void squad_kick(int64_t id, const std::string& p) override { rest_->squad_kick(id, p); }
  void squad_leave(int64_t id) override { rest_->squad_leave(id); }
  void squad_disband(int64_t id) override { rest_->squad_disband(id); }
  void party_poll() override { rest_->party_poll(); }
  void party_create(const std::string& m, const std::string& o) override { rest_->party_create(m, o); }
  void party_join(const std::string& c) override { rest_->party_join(c); }
  void party_invite(const std::string& p) override { rest_->party_invite(p); }
  void party_start() override { rest_->party_start(); }
  void party_leave() override { rest_->party_leave(); }
  void party_mode(const std::string& m) override { rest_->party_mode(m); }
  void party_ready(bool r) override { rest_->party_ready(r); }
  void party_kick(const std::string& p) override { rest_->party_kick(p); }
  void party_opponent(const std::string& o) override { rest_->party_opponent(o); }
  void lobby_chat() override { rest_->lobby_chat(); }
  void send_lobby_message(const std::string& t) override { rest_->send_lobby_message(t); }
  void party_team(const std::string& p, int64_t t) override { rest_->party_team(p, t); }
  Task<bool> poll_notifications() override { return rest_->poll_notifications(); }
  Task<bool> poll_party() override { return rest_->poll_party(); }
  Task<bool> poll_party_chat() override { return rest_->poll_party_chat(); }
  Task<bool> poll_social() override { return rest_->poll_social(); }

 protected:
  std::unique_ptr<SocialHandlers> rest_;
};

/// The map view: snapshots drawn, the camera, selection and build mode.
class MatchViewControl {
 public:
  virtual ~MatchViewControl() = default;
  /// A new snapshot, read into records, for the map view.
  virtual void apply_snapshot(const MatchSnapshot& snapshot) = 0;
  /// The map view shows nothing of a match (after leaving one).
  virtual void clear_view() = 0;
  /// Fits the camera to the current map.
  virtual void fit_view() = 0;
  /// The window changed size; `canvas_changed` when the interface took
  /// another canvas (then the camera stays where the player left it).
  virtual void resized(bool canvas_changed) = 0;
  virtual void castle() = 0;
  virtual void hammer() = 0;
  virtual void build_pick(const std::string& building) = 0;
  virtual void unit_info(const std::string& unit) = 0;
  virtual void close_panel() = 0;
};

/// The order armed by a press of the HUD, which the next click on a map
/// node resolves.
enum class ArmedOrder : int { NONE = 0, SEND = 1, HERO = 2, KING = 3, DRAGON = 4 };

/// Orders given in a match (armed or sent at once) and their feedback:
/// results of commands, event sounds and toasts, the screen shake.
class OrderControl {
 public:
  virtual ~OrderControl() = default;
  /// The armed order (NONE: a click on the map selects).
  virtual ArmedOrder armed() const { return ArmedOrder::NONE; }
  virtual void create(const std::string& unit) = 0;
  /// The argument as it came: {"node", "counts"}, or anything else for an
  /// order with no origin.
  virtual void send(const Value& arg) = 0;
  virtual void send_all() = 0;
  virtual void hero() = 0;
  virtual void cast() = 0;
  virtual void king() = 0;
  virtual void dragon() = 0;
  virtual void build_confirm(const std::string& building, const std::string& site) = 0;
  virtual void repair(const std::string& building, const std::string& site) = 0;
  virtual void upgrade_unit(const std::string& unit) = 0;
  virtual void upgrade_building(const std::string& building) = 0;
  /// One new match event, in order.
  virtual void handle_event(const Value& event) = 0;
  /// The results of commands sent and not yet answered.
  virtual void report_results() = 0;
  virtual void shake(double dt) = 0;
  /// Armed orders and open panels cancelled.
  virtual void cancel_all() = 0;
  /// March plans, effect state and pending commands forgotten.
  virtual void reset_match_state() = 0;
  /// A new snapshot, before the screens see it: sounds and flashes of what
  /// changed since the previous one.
  virtual void react_to_snapshot(const MatchSnapshot&) {}
  /// The new snapshot reached the screens: march plans step.
  virtual void snapshot_applied() {}
  /// A click on a map node; true when an armed order took it.
  virtual bool node_clicked(const std::string&) { return false; }
  /// The overhead "Tout envoyer" of a selected node: its whole garrison armed.
  virtual void send_all_from(const std::string&) {}
};

}  // namespace vh::client
