// Private lobbies: a host creates one with a code, others join by the code
// or by an invitation; the host sets the mode, the opponent (players, or
// bots with "ia"), the teams, and starts the match once everyone is ready.
// Lobbies live in the service's memory, like the queue, and stay bounded:
// a room keeps its latest chat lines, a lobby whose members all stopped
// calling ends, making lobbies and trying codes are throttled per account
// and per address. Every call answers with the caller's lobby state.

#include <algorithm>

#include <iostream>
#include <map>

#include "backend/Crypto.h"
#include "backend/LobbyService.h"
#include "backend/MatchServerService.h"
#include "backend/MatchService.h"
#include "backend/Router.h"
#include "backend/ServiceSupport.h"
#include "backend/SocialService.h"
#include "backend/SocialSupport.h"
#include "core/Credentials.h"

namespace vh::backend {

namespace {

// The room chat's lines kept, as many as a thread read gives.
constexpr size_t LOBBY_MESSAGES_KEPT = static_cast<size_t>(THREAD_TAIL);
const char* const NO_LOBBY = "tu n'es dans aucun salon";
const char* const HOST_ONLY = "seul l'hôte peut le faire";
// Codes avoid the letters and digits that read alike (O and 0, I and 1).
const char* const CODE_LETTERS = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
// Also the number of random bytes drawn for a code, one for each character. With 32 letters to
// choose from, six characters give 32^6, a little over a billion codes.
constexpr size_t CODE_LENGTH = 6;

/// Players a side in a mode ("2v2" gives 2).
int64_t per_side(const std::string& mode) { return mode.empty() ? 1 : std::max(1, mode[0] - '0'); }

// Changes a to z only and leaves other bytes alone, so that a code typed as "ab3k9z" is looked up
// as "AB3K9Z", the case in which codes are made.
std::string upper_ascii(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

}  // namespace

// Two pairs of throttles, each pair sharing one window: lobbies made, and wrong codes tried, both
// counted by account and by address.
LobbyService::LobbyService(ServiceContext& ctx)
    : DomainService(ctx),
      lobby_by_account_(cfg_.lobbies_per_account, cfg_.lobby_window_s),
      lobby_by_address_(cfg_.lobbies_per_address, cfg_.lobby_window_s),
      code_by_account_(cfg_.lobby_codes_per_account, cfg_.lobby_code_window_s),
      code_by_address_(cfg_.lobby_codes_per_address, cfg_.lobby_code_window_s) {}

void LobbyService::purge(double now) {
  // The list holds pointers because a list of the throttles themselves would copy them, and the
  // purge would then touch the copies.
  for (Throttle* t : {&lobby_by_account_, &lobby_by_address_, &code_by_account_, &code_by_address_}) t->purge(now);
}

void LobbyService::bind(Router& router) {
  // Router names of the lobby calls. Apart from the invitation and the two chat calls, the
  // handlers end in party_state, so a client can redraw its room from whichever answer it gets.
  router.bind("party_state", this, &LobbyService::route_party_state);
  router.bind("party_create", this, &LobbyService::route_party_create);
  router.bind("party_leave", this, &LobbyService::route_party_leave);
  router.bind("party_join", this, &LobbyService::route_party_join);
  router.bind("party_opponent", this, &LobbyService::route_party_opponent);
  router.bind("party_invite", this, &LobbyService::route_party_invite);
  router.bind("party_team", this, &LobbyService::route_party_team);
  router.bind("party_mode", this, &LobbyService::route_party_mode);
  router.bind("party_ready", this, &LobbyService::route_party_ready);
  router.bind("party_hero", this, &LobbyService::route_party_hero);
  router.bind("party_kick", this, &LobbyService::route_party_kick);
  router.bind("party_start", this, &LobbyService::route_party_start);
  router.bind("party_messages", this, &LobbyService::route_party_messages);
  router.bind("party_send", this, &LobbyService::route_party_send);
}

// --- lobby records -------------------------------------------------------------------------------

LobbyService::Lobby* LobbyService::lobby_of(int64_t account_id) {
  // Two steps, from account to code and from code to lobby. An entry whose lobby is gone reads as
  // no lobby. The pointer leads into lobbies_, so it must not be used once end_lobby has erased
  // that lobby.
  const auto it = lobby_by_member_.find(account_id);
  if (it == lobby_by_member_.end()) return nullptr;
  const auto lobby = lobbies_.find(it->second);
  return lobby == lobbies_.end() ? nullptr : &lobby->second;
}

// The entry check of the routes that need a lobby. It settles the lobby before handing it out, so
// a caller that then tests match_id sees 0 once the match is over. The call is noted before the
// host check, so a guest refused here still keeps the lobby from going idle.
LobbyService::Lobby& LobbyService::my_lobby(Ctx& c, bool host_only) {
  Lobby* lobby = lobby_of(c.me->id);
  if (!lobby) throw ApiError{404, NO_LOBBY};
  lobby->last_call = clock_();
  settle_lobby(*lobby);
  if (host_only && lobby->host_id != c.me->id) throw ApiError{403, HOST_ONLY};
  return *lobby;
}

// The pointer leads into the member list: use it at once and do not keep it across a join or a
// leave. Null when the account is not in this lobby.
LobbyService::LobbyMember* LobbyService::member_of(Lobby& lobby, int64_t account_id) {
  for (LobbyMember& m : lobby.members)
    if (m.account_id == account_id) return &m;
  return nullptr;
}

void LobbyService::settle_lobby(Lobby& lobby) {
  // Once the lobby's match is over the lobby is back to waiting, every
  // member but the host to be ready again.
  if (lobby.match_id == 0) return;
  const auto& live = servers().live();
  // The match still runs only while it is listed and open. One that has left the list counts as
  // over, like one that is listed but closed.
  if (const auto it = live.find(lobby.match_id); it != live.end() && it->second.open) return;
  lobby.match_id = 0;
  // The host is set ready because he has no other way to be: route_party_ready passes him over.
  for (LobbyMember& m : lobby.members) m.ready = m.account_id == lobby.host_id;
}

// Draws until the code belongs to no lobby in memory, so a code can come back once its lobby has
// ended.
std::string LobbyService::fresh_lobby_code() {
  for (;;) {
    // Two hex digits give one byte, and the byte modulo 32 picks the character: "41" is 65, which
    // gives 1, the letter B. As 256 is a multiple of 32, each character is equally likely.
    const std::string bytes = random_hex(CODE_LENGTH);
    std::string code;
    for (size_t i = 0; i < CODE_LENGTH; ++i)
      code.push_back(CODE_LETTERS[std::stoi(bytes.substr(2 * i, 2), nullptr, 16) % 32]);
    if (!lobbies_.count(code)) return code;
  }
}

/// Whether the lobby can start, and whom it waits for.
bool LobbyService::lobby_ready(const Lobby& lobby, std::vector<std::string>* waiting) {
  // In a "2v2" n is 2: against players both sides must hold exactly two, while against bots one or
  // two on side 0 are enough and side 1 must be empty, its places going to bots.
  const int64_t n = per_side(lobby.mode);
  std::map<int64_t, int64_t> by_team;
  bool all_ready = true;
  for (const LobbyMember& m : lobby.members) {
    ++by_team[m.team];
    // One member not ready is enough to hold the start, but the loop goes on so that the list
    // names them all. The list may be null when only the answer matters. A member whose account is
    // not found holds the start without being named.
    if (!m.ready) {
      all_ready = false;
      if (waiting)
        if (const auto a = store_.account_by_id(m.account_id)) waiting->push_back(a->pseudo);
    }
  }
  // A side without players has no entry in the map yet; reading it with [] gives 0, which is what
  // these tests rely on.
  if (lobby.opponent == "ia") return all_ready && by_team[0] >= 1 && by_team[0] <= n && by_team[1] == 0;
  return all_ready && by_team[0] == n && by_team[1] == n;
}

// Reads the index kept by account, so that the lobbies need not all be searched. The number needed
// follows the opponent: a "2v2" shows 4 against players and 2 against bots.
Value LobbyService::invitations_of(int64_t account_id) {
  Value out = Value::array();
  const auto codes = invited_to_.find(account_id);
  if (codes == invited_to_.end()) return out;
  for (const std::string& code : codes->second) {
    const auto it = lobbies_.find(code);
    // A code without a lobby is passed over, and so is a lobby the player already sits in.
    if (it == lobbies_.end()) continue;
    Lobby& lobby = it->second;
    if (member_of(lobby, account_id)) continue;
    const auto host = store_.account_by_id(lobby.host_id);
    const int64_t n = per_side(lobby.mode);
    out.push_back(Value{{"code", code},
                        {"from", host ? host->pseudo : "?"},
                        {"mode", lobby.mode},
                        {"players", static_cast<int64_t>(lobby.members.size())},
                        {"needed", lobby.opponent == "ia" ? n : 2 * n}});
  }
  return out;
}

// An invitation is held twice, in the lobby and in the index by account, and both must change
// together. Both are sets, so inviting a player again adds nothing.
void LobbyService::invite(Lobby& lobby, int64_t account_id) {
  lobby.invited.insert(account_id);
  invited_to_[account_id].insert(lobby.code);
}

// The counterpart of invite, harmless when there was no invitation. The account's entry goes with
// its last code, so the index does not fill up with empty sets.
void LobbyService::uninvite(Lobby& lobby, int64_t account_id) {
  lobby.invited.erase(account_id);
  const auto it = invited_to_.find(account_id);
  if (it == invited_to_.end()) return;
  it->second.erase(lobby.code);
  if (it->second.empty()) invited_to_.erase(it);
}

// Order does not matter: each of the two is tried as host with the other as guest. A player who is
// only a guest in his lobby is passed over, so invitations made by another host stay.
void LobbyService::forget_invitations_between(int64_t a, int64_t b) {
  // Each one's lobby, where he hosts it, forgets the other.
  for (const auto& [host, guest] : {std::pair{a, b}, std::pair{b, a}})
    if (Lobby* lobby = lobby_of(host); lobby && lobby->host_id == host) uninvite(*lobby, guest);
}

// Clears both indexes before the lobby itself goes, so that no member or invited player is left
// pointing to a code that no longer exists. An unknown code does nothing.
void LobbyService::end_lobby(const std::string& code) {
  const auto it = lobbies_.find(code);
  if (it == lobbies_.end()) return;
  Lobby& lobby = it->second;
  for (const LobbyMember& m : lobby.members) lobby_by_member_.erase(m.account_id);
  // Goes over a copy, because uninvite erases from lobby.invited and would break a loop over the
  // set itself.
  for (int64_t id : std::set<int64_t>(lobby.invited)) uninvite(lobby, id);
  // Nothing may read the code after this line: leave_lobby passes the lobby's own string, which is
  // destroyed here with the lobby.
  lobbies_.erase(it);
}

void LobbyService::end_idle_lobbies(double now) {
  // The codes are gathered first and the lobbies ended afterwards, since end_lobby erases from the
  // map this loop walks through.
  std::vector<std::string> idle;
  for (auto& [code, lobby] : lobbies_) {
    // Settled first, so that a match just over no longer counts as use. As last_call moves at each
    // pass while a match runs, the idle time starts from the last such pass or from a later call.
    // With a limit of 600 seconds and a last call at 1000, a pass at 1600 ends the lobby.
    settle_lobby(lobby);
    // A lobby whose match runs is in use.
    if (lobby.match_id != 0) lobby.last_call = now;
    else if (now - lobby.last_call >= cfg_.lobby_idle_s) idle.push_back(code);
  }
  // Its members find themselves out of it at their next call, as when the
  // host closes it.
  for (const std::string& code : idle) {
    std::cout << "[backend] private lobby " << code << " ended: no call from its members for "
              << static_cast<int64_t>(cfg_.lobby_idle_s) << " s\n";
    end_lobby(code);
  }
}

// Reading the state also counts as a call, so a client that keeps asking for it keeps its lobby
// alive. Invitations are given in or out of a lobby. The status goes from "idle" to "lobby", then
// to "matched" when there is a seat to hand out.
Value LobbyService::party_state(int64_t me) {
  Value state{{"status", "idle"}, {"invites", invitations_of(me)}};
  Lobby* lobby = lobby_of(me);
  if (!lobby) return state;
  lobby->last_call = clock_();
  settle_lobby(*lobby);
  std::vector<std::string> waiting;
  const bool ready = lobby_ready(*lobby, &waiting);
  Value members = Value::array();
  const LobbyMember* mine = member_of(*lobby, me);
  for (const LobbyMember& m : lobby->members) {
    const auto a = store_.account_by_id(m.account_id);
    Value row{{"pseudo", a ? a->pseudo : "?"},
              {"me", m.account_id == me},
              {"host", m.account_id == lobby->host_id},
              {"team", m.team},
              {"ready", m.ready},
              {"hero", m.hero}};
    if (a) {
      row["king"] = social().king_of(*a);
      row["standard"] = social().standard_of(*a);
    }
    members.push_back(std::move(row));
  }
  Value waiting_list = Value::array();
  for (const std::string& p : waiting) waiting_list.push_back(p);
  // Lines missed, but no more than the room still keeps: with 250 lines written, 100 read and 50
  // kept, the result is 50 and not 150.
  const int64_t unread =
      mine ? std::min(lobby->messages_total - mine->read, static_cast<int64_t>(lobby->messages.size())) : 0;
  state["status"] = "lobby";
  state["lobby"] = Value{{"code", lobby->code},
                         {"mode", lobby->mode},
                         {"opponent", lobby->opponent},
                         {"is_host", lobby->host_id == me},
                         {"ready", ready},
                         {"waiting", waiting_list},
                         {"unread", std::max<int64_t>(0, unread)},
                         {"starting", lobby->match_id != 0},
                         {"members", members}};
  if (lobby->match_id != 0) {
    // The match is made; its seat is handed out once its server listens.
    const auto m = store_.match_by_id(lobby->match_id);
    // Until the match reads "running" the status stays "lobby" with "starting" true, so the client
    // knows it has to ask again.
    if (m && m->status == "running")
      for (const MatchSeatRow& s : store_.seats_of(m->id))
        if (s.account_id == me) {
          state["status"] = "matched";
          state["match"] = matches().seat_of(*m, s);
        }
  }
  return state;
}

// Also serves to put a player out: route_party_kick uses it. The lobby is looked up before the
// index entry is erased, because lobby_of goes through that entry. A player in no lobby is left as
// he is.
void LobbyService::leave_lobby(int64_t account_id) {
  Lobby* lobby = lobby_of(account_id);
  lobby_by_member_.erase(account_id);
  if (!lobby) return;
  std::erase_if(lobby->members, [&](const LobbyMember& m) { return m.account_id == account_id; });
  if (lobby->members.empty()) {
    // The lobby is destroyed by this call, so the method has to return at once: the pointer is no
    // longer valid.
    end_lobby(lobby->code);
    return;
  }
  if (lobby->host_id == account_id) {
    // The member who came first after the host takes over.
    lobby->host_id = lobby->members.front().account_id;
    // A new host who was not ready would block the start, since route_party_ready does not change
    // the host's mark.
    lobby->members.front().ready = true;
  }
}

/// The hero a player asks to play, which he must own.
std::string LobbyService::owned_hero(const Account& a, const Value& body) {
  const std::string hero = text_field(body, "hero");
  // Compared exactly as stored, with no change of case. Creating a lobby, joining one and changing
  // hero all go through this check, so a member's hero was owned when it was set.
  const auto owned = store_.items_of(a.id, "hero");
  if (std::find(owned.begin(), owned.end(), hero) == owned.end()) throw ApiError{400, "héros non possédé"};
  return hero;
}

/// The team a newcomer takes: the host's side against bots, else the side
/// with fewer players (the host's on a tie); none when the lobby is full.
std::optional<int64_t> LobbyService::free_team(const Lobby& lobby) {
  // In a "2v2" with two on side 0 and one on side 1, the newcomer goes to side 1; with one on each
  // he goes to side 0.
  const int64_t n = per_side(lobby.mode);
  int64_t counts[2] = {0, 0};
  // Whatever is not 1 counts as side 0, which keeps the index inside the two counters.
  for (const LobbyMember& m : lobby.members) ++counts[m.team == 1 ? 1 : 0];
  if (lobby.opponent == "ia") return counts[0] < n ? std::optional<int64_t>(0) : std::nullopt;
  if (counts[0] >= n && counts[1] >= n) return std::nullopt;
  if (counts[0] >= n) return 1;
  if (counts[1] >= n) return 0;
  return counts[1] < counts[0] ? 1 : 0;
}

// --- routes ---------------------------------------------------------------------------------------

Value LobbyService::route_party_state(Ctx& c) { return party_state(c.me->id); }

// Refusals come first and the throttles are hit last, so a request refused for its mode, its hero
// or a lobby already joined does not use up the caller's allowance.
Value LobbyService::route_party_create(Ctx& c) {
  const std::string mode = text_field(c.body, "mode");
  if (!is_mode(mode)) throw ApiError{400, "mode inconnu"};
  const std::string hero = owned_hero(*c.me, c.body);
  if (lobby_of(c.me->id)) throw ApiError{409, "tu es déjà dans un salon : quitte-le d'abord"};
  if (matches().active_match_of(c.me->id)) throw ApiError{409, "une partie est déjà en cours"};
  const std::string account = std::to_string(c.me->id), address = c.req.remote_address;
  check_throttle(lobby_by_account_, account, "lobby account", "private lobbies of one account");
  check_throttle(lobby_by_address_, address, "lobby address", "private lobbies from " + address);
  const double now = clock_();
  // Both are hit only after both checks have passed, so a refusal by the address limit does not
  // count against the account.
  lobby_by_account_.hit(account, now);
  lobby_by_address_.hit(address, now);
  Lobby lobby;
  lobby.code = fresh_lobby_code();
  lobby.mode = mode;
  lobby.host_id = c.me->id;
  lobby.last_call = now;
  // The host sits on side 0 and is ready from the start. His read mark is 0, as the chat is still
  // empty.
  lobby.members.push_back(LobbyMember{c.me->id, 0, true, hero, 0, c.req.remote_address});
  // The index and the log line read lobby.code, so they have to come before the lobby is moved
  // into the map.
  lobby_by_member_[c.me->id] = lobby.code;
  std::cout << "[backend] private lobby " << lobby.code << " made for " << mode << "\n";
  lobbies_.emplace(lobby.code, std::move(lobby));
  return party_state(c.me->id);
}

Value LobbyService::route_party_join(Ctx& c) {
  const std::string code = upper_ascii(trim_spaces(text_field(c.body, "code")));
  if (code.empty()) throw ApiError{400, "code du salon manquant"};
  const std::string hero = owned_hero(*c.me, c.body);
  // Wrong codes are counted per account and per address, so that codes
  // cannot be guessed by trying them.
  const std::string account = std::to_string(c.me->id), address = c.req.remote_address;
  // Tested before the code is looked up, so that a caller over the limit does not learn whether
  // his code was right.
  check_throttle(code_by_account_, account, "lobby code account", "lobby codes tried by one account");
  check_throttle(code_by_address_, address, "lobby code address", "lobby codes tried from " + address);
  const auto it = lobbies_.find(code);
  // Only a code that matches no lobby is counted. A right code costs nothing, even when the join
  // is refused further down.
  if (it == lobbies_.end()) {
    const double now = clock_();
    code_by_account_.hit(account, now);
    code_by_address_.hit(address, now);
    throw ApiError{404, "aucun salon n'a ce code"};
  }
  Lobby& lobby = it->second;
  // Without this a lobby whose match is over would still look busy, and the newcomer would be
  // refused.
  settle_lobby(lobby);
  // Joining the lobby one is already in is answered with its state, so a repeated request does no
  // harm. This has to come before the next test, which would refuse it.
  if (member_of(lobby, c.me->id)) return party_state(c.me->id);
  if (lobby_of(c.me->id)) throw ApiError{409, "tu es déjà dans un salon : quitte-le d'abord"};
  if (store_.blocked_either(c.me->id, lobby.host_id)) throw ApiError{403, "tu ne peux pas rejoindre ce salon"};
  if (lobby.match_id != 0) throw ApiError{409, "la partie de ce salon a déjà commencé"};
  if (matches().active_match_of(c.me->id)) throw ApiError{409, "une partie est déjà en cours"};
  const auto team = free_team(lobby);
  if (!team) throw ApiError{409, "le salon est complet"};
  // The newcomer is not ready, and his read mark starts at the lines written so far, so that older
  // chat does not show as unread.
  lobby.members.push_back(LobbyMember{c.me->id, *team, false, hero, lobby.messages_total, c.req.remote_address});
  // The invitation has served: left in place, it would show again once the player leaves.
  uninvite(lobby, c.me->id);
  lobby.last_call = clock_();
  lobby_by_member_[c.me->id] = code;
  return party_state(c.me->id);
}

Value LobbyService::route_party_leave(Ctx& c) {
  // No error when the caller is in no lobby: the answer is then the idle state with his
  // invitations.
  leave_lobby(c.me->id);
  return party_state(c.me->id);
}

Value LobbyService::route_party_opponent(Ctx& c) {
  const std::string opponent = text_field(c.body, "opponent");
  if (opponent != "friend" && opponent != "ia") throw ApiError{400, "adversaire inconnu (friend ou ia)"};
  Lobby& lobby = my_lobby(c, true);
  if (lobby.match_id != 0) throw ApiError{409, "la partie du salon a déjà commencé"};
  if (opponent == "ia") {
    // Against bots every player sits on the host's side.
    if (static_cast<int64_t>(lobby.members.size()) > per_side(lobby.mode))
      throw ApiError{409, "trop de joueurs pour jouer contre l'IA dans ce mode"};
    // Going back to "friend" later does not spread the players out again: they stay on side 0
    // until the host moves them with route_party_team.
    for (LobbyMember& m : lobby.members) m.team = 0;
  }
  lobby.opponent = opponent;
  return party_state(c.me->id);
}

Value LobbyService::route_party_invite(Ctx& c) {
  const Account other = social().player_named(text_field(c.body, "pseudo"));
  Lobby& lobby = my_lobby(c, true);
  if (other.id == c.me->id) throw ApiError{400, "tu es déjà dans ton salon"};
  if (store_.blocked_either(c.me->id, other.id)) throw ApiError{403, "ce joueur est bloqué"};
  // The link must be accepted, so a friend request still waiting is not enough. The block is
  // tested before it and so gives its own answer.
  const auto link = store_.link_between(c.me->id, other.id);
  if (!link || !link->accepted) throw ApiError{403, "seuls tes amis peuvent être invités"};
  if (member_of(lobby, other.id)) throw ApiError{409, "ce joueur est déjà dans le salon"};
  if (lobby.match_id != 0) throw ApiError{409, "la partie du salon a déjà commencé"};
  invite(lobby, other.id);
  // Answers with the name and the code rather than the lobby state, which does not list invited
  // players.
  return Value{{"invited", other.pseudo}, {"code", lobby.code}};
}

Value LobbyService::route_party_team(Ctx& c) {
  const Account other = social().player_named(text_field(c.body, "pseudo"));
  const int64_t team = whole_field(c.body, "team");
  if (team != 0 && team != 1) throw ApiError{400, "équipe inconnue (0 ou 1)"};
  Lobby& lobby = my_lobby(c, true);
  if (lobby.match_id != 0) throw ApiError{409, "la partie du salon a déjà commencé"};
  LobbyMember* m = member_of(lobby, other.id);
  if (!m) throw ApiError{404, "ce joueur n'est pas dans le salon"};
  if (lobby.opponent == "ia" && team != 0) throw ApiError{409, "contre l'IA, tous les joueurs sont alliés"};
  // A player already on that side is left alone, even if it is full. Otherwise a place must be
  // free there: in a "2v2" with two on each side nobody can be moved, as the call moves one player
  // and does not swap two.
  if (m->team != team) {
    int64_t there = 0;
    for (const LobbyMember& o : lobby.members) there += o.team == team;
    if (there >= per_side(lobby.mode)) throw ApiError{409, "cette équipe est complète"};
    m->team = team;
  }
  return party_state(c.me->id);
}

Value LobbyService::route_party_mode(Ctx& c) {
  const std::string mode = text_field(c.body, "mode");
  if (!is_mode(mode)) throw ApiError{400, "mode inconnu"};
  Lobby& lobby = my_lobby(c, true);
  if (lobby.match_id != 0) throw ApiError{409, "la partie du salon a déjà commencé"};
  int64_t counts[2] = {0, 0};
  for (const LobbyMember& m : lobby.members) ++counts[m.team == 1 ? 1 : 0];
  // Each side is tested, not the total: two players on side 0 cannot go to a mode of one a side
  // until the host has moved one of them across.
  if (counts[0] > per_side(mode) || counts[1] > per_side(mode)) throw ApiError{409, "trop de joueurs pour ce mode"};
  lobby.mode = mode;
  return party_state(c.me->id);
}

Value LobbyService::route_party_ready(Ctx& c) {
  const bool ready = bool_field(c.body, "ready");
  Lobby& lobby = my_lobby(c, false);
  // The host is ready by starting.
  if (lobby.host_id != c.me->id) member_of(lobby, c.me->id)->ready = ready;
  return party_state(c.me->id);
}

Value LobbyService::route_party_hero(Ctx& c) {
  const std::string hero = owned_hero(*c.me, c.body);
  Lobby& lobby = my_lobby(c, false);
  // The hero is handed to the match when it is created, so a change made after that would not
  // reach it.
  if (lobby.match_id != 0) throw ApiError{409, "la partie du salon a déjà commencé"};
  member_of(lobby, c.me->id)->hero = hero;
  return party_state(c.me->id);
}

Value LobbyService::route_party_kick(Ctx& c) {
  const Account other = social().player_named(text_field(c.body, "pseudo"));
  Lobby& lobby = my_lobby(c, true);
  // Refusing the host here also means that he remains after leave_lobby, so the lobby can neither
  // end nor change host during this call.
  if (other.id == c.me->id) throw ApiError{400, "l'hôte ne s'exclut pas : il quitte le salon"};
  if (!member_of(lobby, other.id)) throw ApiError{404, "ce joueur n'est pas dans le salon"};
  uninvite(lobby, other.id);
  leave_lobby(other.id);
  return party_state(c.me->id);
}

// Seats each member in a slot of the mode's map, creates the match and launches its server. The
// lobby takes the match id only once the launch has worked, so until then a refusal leaves it
// waiting as it was.
Value LobbyService::route_party_start(Ctx& c) {
  Lobby& lobby = my_lobby(c, true);
  // Started already: the same state again.
  if (lobby.match_id != 0) return party_state(c.me->id);
  std::vector<std::string> waiting;
  // An empty list means that no member is named as late, so the answer speaks of missing players
  // instead.
  if (!lobby_ready(lobby, &waiting))
    throw ApiError{409, waiting.empty() ? "il manque des joueurs" : "tous les joueurs ne sont pas prêts"};
  for (const LobbyMember& m : lobby.members)
    if (matches().active_match_of(m.account_id)) throw ApiError{409, "un joueur du salon est déjà en partie"};
  // Lobby team k plays on the map's k-th team; the players take its slots
  // in order and bots every slot left.
  const ModeInfo& info = matches().mode_info(lobby.mode);
  // The distinct teams of the map in rising order. Slots of teams 5, 5, 7, 7 give 5 and 7, so
  // lobby side 0 plays as 5 and side 1 as 7.
  std::vector<int64_t> teams;
  for (int64_t t : info.slot_teams)
    if (std::find(teams.begin(), teams.end(), t) == teams.end()) teams.push_back(t);
  std::sort(teams.begin(), teams.end());
  std::vector<QueueEntry> players;
  std::vector<int64_t> slots;
  std::vector<bool> taken(info.slot_teams.size(), false);
  const double now = clock_();
  for (const LobbyMember& m : lobby.members) {
    // Held to the last team, so that on a map with a single team both sides play on it.
    const int64_t map_team = teams.at(static_cast<size_t>(std::min<int64_t>(m.team, teams.size() - 1)));
    // Takes the first free slot of the team. With slots 5, 5, 7, 7, the first member of side 1
    // gets slot 2 and the next one slot 3. Players and slots grow together, so the same position
    // in both lists is the same person.
    for (size_t s = 0; s < info.slot_teams.size(); ++s)
      if (!taken[s] && info.slot_teams[s] == map_team) {
        taken[s] = true;
        players.push_back(QueueEntry::joining(m.account_id, lobby.mode, false, m.hero, now, m.address));
        slots.push_back(static_cast<int64_t>(s));
        break;
      }
  }
  // Comes before create_match, so that a refusal leaves no match to undo.
  matches().check_address_share(c.req.remote_address);
  const int64_t match_id = matches().create_match(lobby.mode, false, false, players, slots);
  bool started = false;
  // An exception and a plain false end the same way below: the error is only logged here, and
  // started stays false.
  try {
    started = servers().launch(servers().live(match_id));
  } catch (const std::exception& e) {
    std::cerr << "[backend] match " << match_id << " could not start: " << e.what() << "\n";
  }
  // The match already exists at this point, so it has to be discarded. The lobby's match_id is
  // still 0 and its ready marks are untouched, so the host can try again.
  if (!started) {
    servers().discard(match_id);
    throw ApiError{503, "serveur de partie indisponible"};
  }
  // From here on the room is locked: joining, inviting, and changes of mode, side, hero or
  // opponent are refused until settle_lobby sets this back to 0.
  lobby.match_id = match_id;
  // Seated: whoever waited in the queue meanwhile leaves it.
  for (const LobbyMember& m : lobby.members) matches().leave_queue(m.account_id);
  std::cout << "[backend] private lobby " << lobby.code << " starts match " << match_id << "\n";
  return party_state(c.me->id);
}

Value LobbyService::route_party_messages(Ctx& c) {
  Lobby& lobby = my_lobby(c, false);
  Value list = Value::array();
  for (const LobbyMessage& m : lobby.messages) {
    const auto a = store_.account_by_id(m.from_id);
    list.push_back(social().message_value(a ? a->pseudo : "?", m.body, m.sent_at, m.from_id == c.me->id));
  }
  // Set to the count of all lines ever written, not to the number listed: once old lines are
  // dropped the two differ, and the unread count is taken from the total.
  member_of(lobby, c.me->id)->read = lobby.messages_total;
  return Value{{"code", lobby.code}, {"messages", list}};
}

Value LobbyService::route_party_send(Ctx& c) {
  const std::string body = social().checked_message(c.body);
  Lobby& lobby = my_lobby(c, false);
  // Comes after my_lobby, so that a player in no lobby gets that answer first. The text itself was
  // checked before either.
  social().pace_message(c.me->id);
  const int64_t now = static_cast<int64_t>(clock_());
  lobby.messages.push_back(LobbyMessage{c.me->id, body, now});
  // Goes up with each line and never down when one is dropped, which is what keeps the members'
  // read marks valid.
  ++lobby.messages_total;
  // A room keeps its latest lines; read marks count every line it had.
  if (lobby.messages.size() > LOBBY_MESSAGES_KEPT) lobby.messages.pop_front();
  // Sending also marks the earlier lines as read for the sender, so his own line never shows as
  // unread to him.
  member_of(lobby, c.me->id)->read = lobby.messages_total;
  return Value{{"at", iso_time(now)}};
}

}  // namespace vh::backend
