// The backend's routes, by domain.

#include "core/ApiRoutes.h"

#include <stdexcept>

namespace vh::api {

// The table is built on the first call and the same object is returned afterwards, so a reference
// to a row stays valid while the program runs. The fields are views over string literals, which
// outlive the table.
const std::vector<Route>& routes() {
  // Rows are positional: name, method, pattern, session flag, then the query parameter, which
  // stays empty where a row stops at the flag. One pattern may serve several methods, as "queue"
  // does for GET, POST and DELETE, so code that needs one row asks for it by name.
  static const std::vector<Route> table{
      // Accounts and sessions.
      {"pow_challenge", "GET", "pow/challenge", false},
      {"guest", "POST", "guest", false},
      {"register", "POST", "register", false},
      {"claim", "POST", "claim", true},
      {"login", "POST", "login", false},
      {"me", "GET", "me", true},
      {"forgot_password", "POST", "forgot-password", false},
      {"resend_verification", "POST", "resend-verification", true},
      {"verify_email", "GET", "verify-email", false, "token"},
      {"reset_password", "POST", "reset-password", false},
      // Profile, ladder and season.
      {"ladder", "GET", "ladder", false, "mode"},
      {"season_ack", "POST", "season/ack", true},
      {"player_profile", "GET", "players/*", true},
      {"profile", "POST", "profile", true},
      // Heroes.
      {"heroes", "GET", "heroes", true},
      {"buy_hero", "POST", "heroes/buy", true},
      {"select_hero", "POST", "heroes/select", true},
      // Match history, queue, training and the match servers' reports.
      {"matches", "GET", "matches", true},
      {"queue_join", "POST", "queue", true},
      {"queue_poll", "GET", "queue", true},
      {"queue_leave", "DELETE", "queue", true},
      {"training", "POST", "training", true},
      {"match_result", "POST", "matches/*/result", false},
      // Shop and ready-made kings.
      {"shop", "GET", "shop", true},
      {"buy_skin", "POST", "shop/buy", true},
      {"buy_pack", "POST", "shop/buy-pack", true},
      {"equip_skin", "POST", "skins/equip", true},
      // King and banner.
      {"save_king", "POST", "king", true},
      {"buy_king_piece", "POST", "king/buy", true},
      {"save_standard", "POST", "standard", true},
      {"buy_standard_piece", "POST", "standard/buy", true},
      // Friends, messages and notifications.
      {"notifications", "GET", "notifications", true},
      {"friends", "GET", "friends", true},
      {"friend_request", "POST", "friends/request", true},
      {"friend_accept", "POST", "friends/accept", true},
      {"friend_favourite", "POST", "friends/favourite", true},
      {"block", "POST", "friends/block", true},
      {"unblock", "DELETE", "friends/block/*", true},
      {"friend_remove", "DELETE", "friends/*", true},
      {"messages", "GET", "messages/*", true},
      {"send_message", "POST", "messages", true},
      // Squads.
      {"squads", "GET", "squads", true},
      {"squad_create", "POST", "squads", true},
      {"squad_rename", "POST", "squads/*/name", true},
      {"squad_add", "POST", "squads/*/add", true},
      {"squad_kick", "POST", "squads/*/kick", true},
      {"squad_play", "POST", "squads/*/play", true},
      {"squad_leave", "DELETE", "squads/*", true},
      {"squad_disband", "POST", "squads/*/disband", true},
      {"squad_messages", "GET", "squads/*/messages", true},
      {"squad_send", "POST", "squads/*/messages", true},
      // Private lobbies.
      {"party_state", "GET", "private", true},
      {"party_create", "POST", "private", true},
      {"party_leave", "DELETE", "private", true},
      {"party_join", "POST", "private/join", true},
      {"party_opponent", "POST", "private/opponent", true},
      {"party_invite", "POST", "private/invite", true},
      {"party_team", "POST", "private/team", true},
      {"party_mode", "POST", "private/mode", true},
      {"party_ready", "POST", "private/ready", true},
      {"party_hero", "POST", "private/hero", true},
      {"party_kick", "POST", "private/kick", true},
      {"party_start", "POST", "private/start", true},
      {"party_messages", "GET", "private/messages", true},
      {"party_send", "POST", "private/messages", true},
  };
  return table;
}

// Scans from the top and compares the exact text, so letter case counts and the first match wins.
// The result refers into the static table.
const Route& route_named(std::string_view name) {
  for (const Route& r : routes())
    if (r.name == name) return r;
  // Callers get no null to test for: a misspelt name ends here, with the name in the message.
  throw std::out_of_range("no backend route named " + std::string(name));
}

std::string call_path(const Route& route, const std::vector<std::string>& args) {
  std::string path = "/";
  size_t next = 0;
  for (char ch : route.pattern) {
    if (ch == '*') {
      path += next < args.size() ? args[next] : "";
      // Advances even when the argument was absent, so the count follows the stars passed and the
      // query value below takes the argument after the last star.
      ++next;
    } else {
      path.push_back(ch);
    }
  }
  if (!route.query.empty()) {
    path += "?";
    path += route.query;
    path += "=";
    path += next < args.size() ? args[next] : "";
  }
  return path;
}

// An unknown name throws from route_named before any path is built.
std::string path_of(std::string_view name, const std::vector<std::string>& args) {
  return call_path(route_named(name), args);
}

}  // namespace vh::api
