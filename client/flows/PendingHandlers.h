#pragma once
// Stand-ins for the handler groups that are not written yet: every call
// does nothing, so the router can already route every action kind. Each
// class names the work that replaces it.

#include "client/flows/ShellHandlers.h"

namespace vh::client {

/// Stands in for the skin handlers (the king and banner editors' saves and
/// piece purchases) behind the account, hero and shop handlers (AccountFlow,
/// HeroFlow, ShopFlow), which hand those operations on to it; replaced when
/// they are written. Its other operations are never reached from there.
class PendingAccountHandlers final : public AccountHandlers {
 public:
  void login(const std::string&, const std::string&) override {}
  void save_account(const std::string&, const std::string&, const std::string&) override {}
  void forgot_password(const std::string&) override {}
  void open_account() override {}
  void open_ladder(const std::string&) override {}
  void open_profile() override {}
  void save_bio(const std::string&) override {}
  void save_pseudo(const std::string&) override {}
  void open_player(const std::string&) override {}
  void page_shown(const std::string&) override {}
  void open_shop(const std::string&) override {}
  void buy_skin(const std::string&, const std::string&) override {}
  void buy_pack(const std::string&, const std::string&) override {}
  void equip_skin(const std::string&) override {}
  void king_save(const Value&) override {}
  void king_buy(const std::string&, const std::string&) override {}
  void standard_save(const Value&) override {}
  void standard_buy(const std::string&, const std::string&) override {}
  void hero_choice(const std::string&) override {}
  void hero_buy(const std::string&) override {}
  void refresh_shop() override {}
  void refresh_heroes() override {}
};

/// Stands in for the friend, message, squad and notification handlers and
/// their polls behind the private-lobby handlers (PartyFlow), which hand
/// those operations on to it; its private-lobby operations are never
/// reached from there.
class PendingSocialHandlers final : public SocialHandlers {
 public:
  void friend_request(const std::string&) override {}
  void friend_accept(int64_t) override {}
  void friend_remove(int64_t) override {}
  void open_thread(const std::string&) override {}
  void send_message(const std::string&, const std::string&) override {}
  void block(const std::string&) override {}
  void unblock(int64_t) override {}
  void friend_favourite(const std::string&) override {}
  void open_squad(int64_t) override {}
  void send_squad_message(int64_t, const std::string&) override {}
  void squad_create(int64_t) override {}
  void squad_add(int64_t, const std::string&) override {}
  void squad_play(int64_t) override {}
  void squad_rename(int64_t, const std::string&) override {}
  void squad_kick(int64_t, const std::string&) override {}
  void squad_leave(int64_t) override {}
  void squad_disband(int64_t) override {}
  void refresh_social() override {}
  void party_poll() override {}
  void party_create(const std::string&, const std::string&) override {}
  void party_join(const std::string&) override {}
  void party_invite(const std::string&) override {}
  void party_start() override {}
  void party_leave() override {}
  void party_mode(const std::string&) override {}
  void party_ready(bool) override {}
  void party_kick(const std::string&) override {}
  void party_opponent(const std::string&) override {}
  void lobby_chat() override {}
  void send_lobby_message(const std::string&) override {}
  void party_team(const std::string&, int64_t) override {}
  Task<bool> poll_notifications() override { co_return true; }
  Task<bool> poll_party() override { co_return true; }
  Task<bool> poll_party_chat() override { co_return true; }
  Task<bool> poll_social() override { co_return true; }
};

}  // namespace vh::client
