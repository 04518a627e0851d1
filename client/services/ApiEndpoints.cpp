// The backend calls of ApiClient: one method per call that builds its
// body and makes the call of the backend's route table by name. A few
// methods also update the session.

#include <string_view>

#include "client/services/ApiClient.h"
#include "client/services/ApiEndpoints.h"

namespace vh::client {

// Gives the row that call() reads the method, the path and the session flag from. The name is the
// link between a method here and its route, so the two must change together.
const api::Route& endpoint(std::string_view name) { return api::route_named(name); }

namespace {

/// White space trimmed at both ends.
std::string trimmed(const std::string& s) {
  const char* ws = " \t\n\r\f\v";
  const size_t a = s.find_first_not_of(ws);
  // Text of nothing but white space ends here; without this, substr would get npos as its start
  // and throw.
  if (a == std::string::npos) return "";
  // For "  Ann " a is 2 and the last kept character is at 4, so the length is 4 - 2 + 1 = 3 and
  // "Ann" comes back.
  return s.substr(a, s.find_last_not_of(ws) - a + 1);
}

}  // namespace

// Not a coroutine: the route lookup and the path are done before the task is returned, so
// path_args may be a temporary list, and an unknown name throws from this call instead of showing
// up in an ApiResult.
Task<ApiResult> ApiClient::call(const char* name, const std::vector<std::string>& path_args, Value body) {
  const api::Route& route = endpoint(name);
  return _request(std::string(route.method), api::call_path(route, path_args), std::move(body), route.session);
}

// Accounts and sessions.

Task<ApiResult> ApiClient::register_account(std::string email, std::string pseudo_text, std::string password) {
  return create_account("register", Value{{"email", email}, {"pseudo", pseudo_text}, {"password", password}});
}

// Goes through create_account like register_account, with an empty object as the body because a
// guest gives no email, name or password.
Task<ApiResult> ApiClient::guest() { return create_account("guest", Value::object()); }

// The arguments are taken by value and this is a coroutine, so its frame holds its own copies,
// which outlive the caller's strings while the reply is awaited.
Task<ApiResult> ApiClient::claim(std::string email, std::string pseudo_text, std::string password) {
  Value body{{"email", email}, {"password", password}};
  const std::string p = trimmed(pseudo_text);
  // The name is optional: "  Ann " is sent as "Ann", while "   " leaves the key out of the body.
  if (!p.empty()) body["pseudo"] = p;
  Task<ApiResult> pending = call("claim", {}, body);
  ApiResult r = co_await pending;
  // Runs whatever r.ok says, so keep_session is handed failed replies too; it comes before
  // co_return, so the caller resumes after it has run.
  keep_session(r);
  co_return r;
}

Task<ApiResult> ApiClient::login(std::string email, std::string password) {
  Task<ApiResult> pending = call("login", {}, Value{{"email", email}, {"password", password}});
  ApiResult r = co_await pending;
  keep_session(r);
  co_return r;
}

// Refreshes the session from the backend's user. A failed call, or a reply whose user is missing
// or empty, leaves the fields as they were, and the result is still returned.
Task<ApiResult> ApiClient::me() {
  Task<ApiResult> pending = call("me", {});
  ApiResult r = co_await pending;
  if (r.ok) {
    const Value& user = member(r.json, "user");
    if (user.is_object() && !user.empty()) {
      // user_data is replaced whole, while the three fields below fall back to their present
      // value: with pseudo "Ann" and a reply user of {"verified": true}, verified is set and
      // pseudo stays "Ann".
      user_data = user;
      pseudo = read_text(user, "pseudo", pseudo);
      verified = read_bool(user, "verified", verified);
      express = read_bool(user, "express", express);
    }
  }
  co_return r;
}

// Hands back call()'s task without awaiting it, so no session field is touched here.
Task<ApiResult> ApiClient::forgot_password(std::string email) { return call("forgot_password", {}, Value{{"email", email}}); }
Task<ApiResult> ApiClient::resend_verification() { return call("resend_verification", {}); }
Task<ApiResult> ApiClient::pow_challenge() { return call("pow_challenge", {}); }

// Profile, ladder and season.

Task<ApiResult> ApiClient::ladder(std::string mode) { return call("ladder", {mode}); }

// Clears the recap in the local user once the backend has accepted the call, without fetching the
// user again; after a failure user_data is left alone.
Task<ApiResult> ApiClient::season_ack() {
  Task<ApiResult> pending = call("season_ack", {});
  ApiResult r = co_await pending;
  if (r.ok) {
    if (!user_data.is_object()) user_data = Value::object();
    user_data["season_recap"] = nullptr;
  }
  co_return r;
}

// The name becomes a path argument, so it is encoded here; calls that put a name in the body, such
// as friend_request, send it as it is.
Task<ApiResult> ApiClient::player_profile(std::string p) { return call("player_profile", {uri_encode(p)}); }
Task<ApiResult> ApiClient::matches() { return call("matches", {}); }
Task<ApiResult> ApiClient::notifications() { return call("notifications", {}); }

// Shares the "profile" route with save_pseudo, each sending the one key it changes. The reply's
// user replaces user_data whole, so keys absent from the reply do not survive.
Task<ApiResult> ApiClient::save_bio(std::string text) {
  Task<ApiResult> pending = call("profile", {}, Value{{"bio", text}});
  ApiResult r = co_await pending;
  if (r.ok && member(r.json, "user").is_object()) user_data = member(r.json, "user");
  co_return r;
}

Task<ApiResult> ApiClient::save_pseudo(std::string text) {
  Task<ApiResult> pending = call("profile", {}, Value{{"pseudo", text}});
  ApiResult r = co_await pending;
  if (r.ok && member(r.json, "user").is_object()) {
    user_data = member(r.json, "user");
    // Read from the reply and not from text, so the session carries the name the backend returned;
    // the present name is the fallback.
    pseudo = read_text(user_data, "pseudo", pseudo);
  }
  co_return r;
}

// Queue and matches.

Task<ApiResult> ApiClient::queue_join(std::string mode, std::string hero, bool ranked) {
  return call("queue_join", {}, Value{{"mode", mode}, {"hero", hero}, {"ranked", ranked}});
}
Task<ApiResult> ApiClient::queue_poll() { return call("queue_poll", {}); }
Task<ApiResult> ApiClient::queue_leave() { return call("queue_leave", {}); }
Task<ApiResult> ApiClient::training(std::string hero, std::string mode) {
  return call("training", {}, Value{{"hero", hero}, {"mode", mode}});
}

// Shop, heroes, king and banner.

Task<ApiResult> ApiClient::shop() { return call("shop", {}); }
Task<ApiResult> ApiClient::buy_skin(std::string skin_id, std::string currency) {
  return call("buy_skin", {}, Value{{"skin_id", skin_id}, {"currency", currency}});
}
Task<ApiResult> ApiClient::buy_pack(std::string pack_id, std::string currency) {
  return call("buy_pack", {}, Value{{"pack_id", pack_id}, {"currency", currency}});
}
Task<ApiResult> ApiClient::equip_skin(std::string skin_id) { return call("equip_skin", {}, Value{{"skin_id", skin_id}}); }
Task<ApiResult> ApiClient::heroes() { return call("heroes", {}); }
Task<ApiResult> ApiClient::buy_hero(std::string hero_id) { return call("buy_hero", {}, Value{{"hero", hero_id}}); }
Task<ApiResult> ApiClient::select_hero(std::string hero_id) { return call("select_hero", {}, Value{{"hero", hero_id}}); }
// The configuration is wrapped under one key, "king" here and "standard" in save_standard, and its
// content is not checked.
Task<ApiResult> ApiClient::save_king(Value config) { return call("save_king", {}, Value{{"king", config}}); }
Task<ApiResult> ApiClient::buy_king_piece(std::string slot, std::string piece_id) {
  return call("buy_king_piece", {}, Value{{"slot", slot}, {"piece", piece_id}});
}
Task<ApiResult> ApiClient::save_standard(Value config) { return call("save_standard", {}, Value{{"standard", config}}); }
Task<ApiResult> ApiClient::buy_standard_piece(std::string slot, std::string piece_id) {
  return call("buy_standard_piece", {}, Value{{"slot", slot}, {"piece", piece_id}});
}

// Friends and messages.

Task<ApiResult> ApiClient::friends() { return call("friends", {}); }
Task<ApiResult> ApiClient::friend_request(std::string p) { return call("friend_request", {}, Value{{"pseudo", p}}); }
Task<ApiResult> ApiClient::friend_accept(int64_t link_id) { return call("friend_accept", {}, Value{{"id", link_id}}); }
// The link id travels as text in the path here, but as a number in the body for friend_accept.
Task<ApiResult> ApiClient::friend_remove(int64_t link_id) { return call("friend_remove", {std::to_string(link_id)}); }
// Sends the wanted state rather than a toggle, so one method both sets and clears the mark, and
// repeating a call sends the same request.
Task<ApiResult> ApiClient::friend_favourite(std::string p, bool favourite) {
  return call("friend_favourite", {}, Value{{"pseudo", p}, {"favourite", favourite}});
}
Task<ApiResult> ApiClient::block(std::string p) { return call("block", {}, Value{{"pseudo", p}}); }
Task<ApiResult> ApiClient::unblock(int64_t block_id) { return call("unblock", {std::to_string(block_id)}); }
Task<ApiResult> ApiClient::messages(std::string p) { return call("messages", {uri_encode(p)}); }
Task<ApiResult> ApiClient::send_message(std::string p, std::string body) {
  return call("send_message", {}, Value{{"pseudo", p}, {"body", body}});
}

// Squads.

Task<ApiResult> ApiClient::squads() { return call("squads", {}); }
Task<ApiResult> ApiClient::squad_create(int64_t size, std::string name) {
  return call("squad_create", {}, Value{{"size", size}, {"name", name}});
}
Task<ApiResult> ApiClient::squad_rename(int64_t id, std::string name) {
  return call("squad_rename", {std::to_string(id)}, Value{{"name", name}});
}
// Calls on an existing squad carry its id as a path argument; what changes, here the member's
// name, goes in the body.
Task<ApiResult> ApiClient::squad_add(int64_t id, std::string p) {
  return call("squad_add", {std::to_string(id)}, Value{{"pseudo", p}});
}
Task<ApiResult> ApiClient::squad_kick(int64_t id, std::string p) {
  return call("squad_kick", {std::to_string(id)}, Value{{"pseudo", p}});
}
Task<ApiResult> ApiClient::squad_play(int64_t id) { return call("squad_play", {std::to_string(id)}); }
Task<ApiResult> ApiClient::squad_leave(int64_t id) { return call("squad_leave", {std::to_string(id)}); }
Task<ApiResult> ApiClient::squad_disband(int64_t id) { return call("squad_disband", {std::to_string(id)}); }
Task<ApiResult> ApiClient::squad_messages(int64_t id) { return call("squad_messages", {std::to_string(id)}); }
Task<ApiResult> ApiClient::squad_send(int64_t id, std::string body) {
  return call("squad_send", {std::to_string(id)}, Value{{"body", body}});
}

// Private lobbies.

Task<ApiResult> ApiClient::party_state() { return call("party_state", {}); }
Task<ApiResult> ApiClient::party_create(std::string mode, std::string hero) {
  return call("party_create", {}, Value{{"mode", mode}, {"hero", hero}});
}
// Of the party calls this alone sends a code; the others name no lobby, unlike the squad calls
// with their id.
Task<ApiResult> ApiClient::party_join(std::string code, std::string hero) {
  return call("party_join", {}, Value{{"code", code}, {"hero", hero}});
}
Task<ApiResult> ApiClient::party_opponent(std::string opponent) {
  return call("party_opponent", {}, Value{{"opponent", opponent}});
}
Task<ApiResult> ApiClient::party_invite(std::string p) { return call("party_invite", {}, Value{{"pseudo", p}}); }
Task<ApiResult> ApiClient::party_team(std::string p, int64_t team) {
  return call("party_team", {}, Value{{"pseudo", p}, {"team", team}});
}
Task<ApiResult> ApiClient::party_mode(std::string mode) { return call("party_mode", {}, Value{{"mode", mode}}); }
Task<ApiResult> ApiClient::party_ready(bool ready) { return call("party_ready", {}, Value{{"ready", ready}}); }
Task<ApiResult> ApiClient::party_hero(std::string hero) { return call("party_hero", {}, Value{{"hero", hero}}); }
Task<ApiResult> ApiClient::party_kick(std::string p) { return call("party_kick", {}, Value{{"pseudo", p}}); }
Task<ApiResult> ApiClient::party_start() { return call("party_start", {}); }
Task<ApiResult> ApiClient::party_leave() { return call("party_leave", {}); }
Task<ApiResult> ApiClient::party_messages() { return call("party_messages", {}); }
Task<ApiResult> ApiClient::party_send(std::string body) { return call("party_send", {}, Value{{"body", body}}); }

}  // namespace vh::client
