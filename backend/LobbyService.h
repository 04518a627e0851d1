#pragma once
// Private lobbies: a host creates one with a code, others join by the code
// or by an invitation; the host sets the mode, the opponent, the teams, and
// starts the match once everyone is ready. Lobbies live in the service's
// memory, like the queue.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backend/ServiceContext.h"

namespace vh::backend {

class LobbyService : public DomainService {
 public:
  explicit LobbyService(ServiceContext& ctx);
  void bind(Router& router) override;

  /// The lobby invitations an account has.
  Value invitations_of(int64_t account_id);
  void forget_invitations_between(int64_t a, int64_t b);
  /// Ends the lobbies none of whose members called for the idle time.
  void end_idle_lobbies(double now);
  /// Forgets the counts past their windows.
  void purge(double now);

 private:
  struct LobbyMember {
    int64_t account_id;
    int64_t team;        ///< 0 (the host's side at first) or 1
    bool ready;
    std::string hero;
    int64_t read;        ///< messages of the room chat he has seen (of `messages_total`)
    std::string address; ///< the client address he joined from
  };
  struct LobbyMessage {
    int64_t from_id;
    std::string body;
    int64_t sent_at;
  };
  struct Lobby {
    std::string code;
    std::string mode;
    std::string opponent = "friend";  ///< "friend" (players) or "ia" (bots)
    int64_t host_id = 0;
    std::vector<LobbyMember> members;  ///< in joining order
    std::set<int64_t> invited;
    std::deque<LobbyMessage> messages;  ///< the latest ones, oldest first
    int64_t messages_total = 0;         ///< every message the room ever had
    int64_t match_id = 0;  ///< the lobby's match while it runs
    double last_call = 0;  ///< when a member last called about it
  };

  Value route_party_state(Ctx& c);
  Value route_party_create(Ctx& c);
  Value route_party_join(Ctx& c);
  Value route_party_leave(Ctx& c);
  Value route_party_opponent(Ctx& c);
  Value route_party_invite(Ctx& c);
  Value route_party_team(Ctx& c);
  Value route_party_mode(Ctx& c);
  Value route_party_ready(Ctx& c);
  Value route_party_hero(Ctx& c);
  Value route_party_kick(Ctx& c);
  Value route_party_start(Ctx& c);
  Value route_party_messages(Ctx& c);
  Value route_party_send(Ctx& c);
  /// The lobby state of an account (status, invitations, its lobby, the
  /// seat of its match).
  Value party_state(int64_t account_id);
  Lobby* lobby_of(int64_t account_id);
  /// The caller's lobby (404 without one); `host_only` refuses others (403).
  Lobby& my_lobby(Ctx& c, bool host_only);
  static LobbyMember* member_of(Lobby& lobby, int64_t account_id);
  /// A lobby whose match is over waits again.
  void settle_lobby(Lobby& lobby);
  bool lobby_ready(const Lobby& lobby, std::vector<std::string>* waiting);
  std::optional<int64_t> free_team(const Lobby& lobby);
  void invite(Lobby& lobby, int64_t account_id);
  void uninvite(Lobby& lobby, int64_t account_id);
  void leave_lobby(int64_t account_id);
  /// Ends the lobby: its members are out of it, its invitations gone.
  void end_lobby(const std::string& code);
  std::string fresh_lobby_code();
  std::string owned_hero(const Account& a, const Value& body);

  std::map<std::string, Lobby> lobbies_;       ///< private lobbies by code
  std::map<int64_t, std::string> lobby_by_member_;
  std::map<int64_t, std::set<std::string>> invited_to_;  ///< account -> codes of the lobbies inviting it
  Throttle lobby_by_account_, lobby_by_address_, code_by_account_, code_by_address_;
};

}  // namespace vh::backend
