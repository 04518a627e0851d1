// Friends (requests, accepting, removing, favourites, blocks), the direct
// messages between friends, and the notification counts.

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iostream>
#include <limits>
#include <optional>
#include <string_view>

#include "backend/Identity.h"
#include "backend/LadderService.h"
#include "backend/LobbyService.h"
#include "backend/MatchServerService.h"
#include "backend/MatchService.h"
#include "backend/Router.h"
#include "backend/ServiceSupport.h"
#include "backend/SocialService.h"
#include "backend/SocialSupport.h"
#include "backend/SquadService.h"
#include "core/Credentials.h"
#include "core/JsonWriter.h"
#include "core/TextFormat.h"
#include "core/Utf8.h"

namespace vh::backend {

namespace {

constexpr int64_t FRIENDS_MAX = 18;
constexpr int64_t PENDING_MAX = 100;  // friend requests waiting, each way
constexpr int64_t MESSAGE_MAX_CHARS = 500;
constexpr double ONLINE_S = 60.0;  // seen this recently: online
constexpr size_t CARD_KEYS = 8;    // a card's keys, with the ones the lists add

}  // namespace

SocialService::SocialService(ServiceContext& ctx)
    : DomainService(ctx), message_pace_(cfg_.message_burst, cfg_.message_every_s) {}

void SocialService::purge(double now) { message_pace_.purge(now); }

void SocialService::bind(Router& router) {
  router.bind("notifications", this, &SocialService::route_notifications);
  router.bind("friends", this, &SocialService::route_friends);
  router.bind("friend_request", this, &SocialService::route_friend_request);
  router.bind("friend_accept", this, &SocialService::route_friend_accept);
  router.bind("friend_favourite", this, &SocialService::route_friend_favourite);
  router.bind("block", this, &SocialService::route_block);
  router.bind("unblock", this, &SocialService::route_unblock);
  router.bind("friend_remove", this, &SocialService::route_friend_remove);
  router.bind("messages", this, &SocialService::route_messages);
  router.bind("send_message", this, &SocialService::route_send_message);
}

// --- shared by the social routes -----------------------------------------------------------------

int64_t path_id(const std::string& text, const char* unknown) {
  if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw ApiError{404, unknown};
  return std::stoll(text);
}

std::string iso_time(int64_t unix_s) {
  const std::time_t t = static_cast<std::time_t>(unix_s);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::string checked_line(const std::string& raw, int64_t max_chars, const std::string& empty_error,
                         const std::string& long_error) {
  if (!utf8::valid(raw)) throw ApiError{400, "texte invalide"};
  const std::string text = trim_spaces(raw);
  if (has_control_characters(text)) throw ApiError{400, "texte invalide"};
  // A text of zero-width characters alone would show as an empty line.
  if (shows_nothing(text)) throw ApiError{400, empty_error};
  if (static_cast<int64_t>(utf8::length(text)) > max_chars) throw ApiError{400, long_error};
  return text;
}

std::string SocialService::checked_message(const Value& body) {
  return checked_line(text_field(body, "body"), MESSAGE_MAX_CHARS, "message vide",
                      "message trop long (500 caractères au plus)");
}

void SocialService::pace_message(int64_t account_id) {
  const std::string key = std::to_string(account_id);
  const double now = clock_();
  if (const double wait = message_pace_.wait(key, now); wait > 0) {
    const int64_t s = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(wait)));
    if (log_allowed("message pace")) std::cerr << "[backend] messages of one account held back for " << s << " s\n";
    throw ApiError{429, format_text("trop de messages, réessaie dans %d s", {s}), s};
  }
  message_pace_.hit(key, now);
}

Value SocialService::message_value(const std::string& from, const std::string& body, int64_t sent_at, bool mine) {
  // A body that is exactly an emote's token (":id:" of a catalogue id) is
  // marked with that id, so the pages draw the face.
  Value emote = nullptr;
  if (body.size() > 2 && body.front() == ':' && body.back() == ':') {
    const std::string id = body.substr(1, body.size() - 2);
    if (std::find(data_.emotes.begin(), data_.emotes.end(), id) != data_.emotes.end()) emote = id;
  }
  return Value{{"from", from}, {"body", body}, {"mine", mine}, {"emote", emote}, {"at", iso_time(sent_at)}};
}

uint32_t SocialService::seen_place(int64_t account_id) {
  const auto [it, added] = seen_places_.try_emplace(account_id, static_cast<uint32_t>(seen_at_.size()));
  if (added) seen_at_.push_back(-std::numeric_limits<double>::infinity());
  return it->second;
}

void SocialService::seen_now(int64_t account_id) { seen_at_[seen_place(account_id)] = clock_(); }

SocialService::Presence SocialService::seen_presence(uint32_t place, double now) const {
  return now - seen_at_[place] <= ONLINE_S ? Presence::ONLINE : Presence::OFFLINE;
}

namespace {

/// Each presence's text, and its two keys as a list row writes them.
constexpr const char* PRESENCE_TEXT[] = {"offline", "online", "queued", "ranked", "friendly", "training"};
constexpr std::string_view PRESENCE_KEYS[] = {
    R"(,"online":false,"status":"offline")", R"(,"online":true,"status":"online")",
    R"(,"online":true,"status":"queued")",   R"(,"online":true,"status":"ranked")",
    R"(,"online":true,"status":"friendly")", R"(,"online":true,"status":"training")"};

}  // namespace

SocialService::Presence SocialService::match_presence(int64_t match_id) {
  const auto m = store_.match_by_id(match_id);
  if (m && m->training) return Presence::TRAINING;
  if (m && m->ranked) return Presence::RANKED;
  return Presence::FRIENDLY;
}

SocialService::Presence SocialService::presence_of(int64_t account_id, double now) {
  if (auto match_id = matches().active_match_of(account_id)) return match_presence(*match_id);
  if (matches().is_queued(account_id)) return Presence::QUEUED;
  const auto it = seen_places_.find(account_id);
  return it == seen_places_.end() ? Presence::OFFLINE : seen_presence(it->second, now);
}

std::vector<std::pair<int64_t, SocialService::Presence>> SocialService::busy_among(const std::vector<int64_t>& shown) {
  std::vector<int64_t> ids = shown;
  std::sort(ids.begin(), ids.end());
  auto listed = [&](int64_t id) { return std::binary_search(ids.begin(), ids.end(), id); };
  std::vector<std::pair<int64_t, Presence>> out;
  // The matches first, in the order `presence_of` looks through them, then
  // the queue: the first found of each account is its presence.
  for (const auto& [match_id, live] : servers().live()) {
    if (!live.open) continue;
    std::optional<Presence> kind;
    for (const int64_t player : live.players) {
      if (!listed(player)) continue;
      if (!kind) kind = match_presence(match_id);
      out.emplace_back(player, *kind);
    }
  }
  for (const QueueEntry& e : matches().queue())
    if (listed(e.account_id)) out.emplace_back(e.account_id, Presence::QUEUED);
  auto by_account = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::stable_sort(out.begin(), out.end(), by_account);
  out.erase(std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
            out.end());
  return out;
}

std::string SocialService::status_of(int64_t account_id) {
  return PRESENCE_TEXT[static_cast<size_t>(presence_of(account_id, clock_()))];
}

Value SocialService::player_card(const Account& a) {
  // Built in place: a friends list holds one per friend and is polled often.
  const std::string status = status_of(a.id);
  Value card = Value::object();
  card.get_ref<Value::object_t&>().reserve(CARD_KEYS);
  card.emplace("pseudo", a.pseudo);
  card.emplace("king", king_of(a));
  card.emplace("level", ladder().level_of(a));
  card.emplace("online", status != "offline");
  card.emplace("status", status);
  return card;
}

// Lists send the stored packed texts ("" for the default), which the
// client reads as it reads a config, at a fraction of the size.
Value SocialService::king_of(const Account& a) { return a.king; }

Value SocialService::standard_of(const Account& a) { return a.standard; }

Account SocialService::player_named(const std::string& typed) {
  // Pseudos are stored in NFKC form.
  const std::string pseudo = nfkc(trim_spaces(typed));
  if (pseudo.empty()) throw ApiError{400, "pseudo manquant"};
  auto a = store_.account_by_pseudo(pseudo);
  if (!a) throw ApiError{404, "joueur introuvable"};
  return *a;
}

void SocialService::add_relation(Value& profile, int64_t viewer_id, const Account& player) {
  std::string relation = "none";
  int64_t link_id = 0, block_id = 0;
  if (player.id == viewer_id) {
    relation = "self";
  } else if (const auto block = store_.block_id(viewer_id, player.id)) {
    // A block the other made on the viewer is not told.
    relation = "blocked";
    block_id = *block;
  } else if (const auto link = store_.link_between(viewer_id, player.id)) {
    relation = link->accepted ? "friend" : link->requester_id == viewer_id ? "outgoing" : "incoming";
    link_id = link->id;
  }
  const std::string status = status_of(player.id);
  profile["relation"] = relation;
  profile["link_id"] = link_id;
  profile["block_id"] = block_id;
  profile["online"] = status != "offline";
  profile["status"] = status;
  profile["friend_code"] = player.friend_code;
}

// --- friends -------------------------------------------------------------------------------------

const FriendReplyCache::Reply& SocialService::friends_reply(int64_t me) {
  if (const FriendReplyCache::Reply* kept = friend_replies_.find(me, store_.links_stamp(me))) return *kept;
  // Written straight as JSON text, each row a player's card with the
  // link's own keys; each row's presence is left out, its place marked.
  const std::vector<FriendRow> links = store_.links_of(me);
  FriendReplyCache::Reply r;
  r.stamp = store_.links_stamp(me);
  // Kept for as long as the list does not change: reserved to about its size.
  size_t size = 64;
  for (const FriendRow& row : links) size += 80 + row.other.pseudo.size() + row.other.king.size();
  r.text.reserve(size);
  r.holes.reserve(links.size());
  r.shown.reserve(links.size());
  r.seen.reserve(links.size());
  JsonWriter w(r.text);
  w.begin_object();
  // The store gives favourites first, each group in pseudo order; each
  // list keeps that order.
  enum class List { FRIENDS, INCOMING, OUTGOING };
  for (const auto& [list, name] : {std::pair{List::FRIENDS, "friends"}, std::pair{List::INCOMING, "incoming"},
                                   std::pair{List::OUTGOING, "outgoing"}}) {
    w.key(name).begin_array();
    for (const FriendRow& row : links) {
      const List of = row.link.accepted ? List::FRIENDS : row.link.addressee_id == me ? List::INCOMING : List::OUTGOING;
      if (of != list) continue;
      w.begin_object()
          .key("pseudo").text(row.other.pseudo)
          .key("king").text(row.other.king)
          .key("level").number(ladder().level_info(row.other.xp).level);
      // "online" and "status" go here.
      r.holes.push_back(static_cast<uint32_t>(r.text.size()));
      r.shown.push_back(row.other.id);
      r.seen.push_back(seen_place(row.other.id));
      w.key("id").number(row.link.id)
          .key("favourite").boolean(row.link.accepted && row.link.favourite_of(me))
          .key("unread").number(row.unread)
          .end_object();
      r.unread_total += row.unread;
    }
    w.end_array();
  }
  return friend_replies_.keep(me, std::move(r));
}

Value SocialService::route_friends(Ctx& c) {
  // Polled often and up to 218 rows long: the rows are written again only
  // when the list changed; their presence, which changes with time, and
  // the blocked players are put in at each call.
  const int64_t me = c.me->id;
  const FriendReplyCache::Reply& kept = friends_reply(me);
  const std::vector<BlockRow> blocks = store_.blocks_of(me);
  std::string text;
  text.reserve(kept.text.size() + PRESENCE_KEYS[0].size() * kept.shown.size() + 64 * blocks.size() + 64);
  const double now = clock_();
  // The rows' accounts in a match or the queue, then for the others the
  // time each was last heard from.
  const std::vector<std::pair<int64_t, Presence>> busy =
      matches().anyone_queued_or_playing() ? busy_among(kept.shown) : std::vector<std::pair<int64_t, Presence>>{};
  size_t at = 0;
  for (size_t i = 0; i < kept.shown.size(); ++i) {
    text.append(kept.text, at, kept.holes[i] - at);
    Presence p = seen_presence(kept.seen[i], now);
    if (!busy.empty()) {
      const auto it = std::lower_bound(busy.begin(), busy.end(), std::pair{kept.shown[i], Presence::OFFLINE},
                                       [](const auto& a, const auto& b) { return a.first < b.first; });
      if (it != busy.end() && it->first == kept.shown[i]) p = it->second;
    }
    text += PRESENCE_KEYS[static_cast<size_t>(p)];
    at = kept.holes[i];
  }
  text.append(kept.text, at);
  text += ',';  // after the last list
  JsonWriter w(text);
  w.key("blocked").begin_array();
  for (const BlockRow& b : blocks)
    w.begin_object().key("id").number(b.id).key("pseudo").text(b.blocked.pseudo).key("level").number(ladder().level_of(b.blocked)).end_object();
  w.end_array();
  w.key("max").number(FRIENDS_MAX).key("unread_total").number(kept.unread_total).end_object();
  c.page = HttpResponse{200, std::move(text)};
  return Value();
}

Value SocialService::route_friend_request(Ctx& c) {
  const int64_t me = c.me->id;
  const std::string typed = nfkc(trim_spaces(text_field(c.body, "pseudo")));
  if (typed.empty()) throw ApiError{400, "pseudo manquant"};
  // A pseudo first, then a friend code.
  auto other = store_.account_by_pseudo(typed);
  if (!other) other = store_.account_by_friend_code(typed);
  if (!other) throw ApiError{404, "joueur introuvable"};
  if (other->id == me) throw ApiError{400, "tu ne peux pas t'ajouter toi-même"};
  Value reply;
  store_.transaction([&] {
    if (store_.block_id(me, other->id)) throw ApiError{403, "tu as bloqué ce joueur : débloque-le d'abord"};
    if (store_.block_id(other->id, me)) throw ApiError{403, "ce joueur n'accepte pas ta demande"};
    const auto link = store_.link_between(me, other->id);
    if (link && link->accepted) throw ApiError{409, "vous êtes déjà amis"};
    if (link && link->requester_id == me) throw ApiError{409, "demande déjà envoyée"};
    if (store_.friend_count(me) >= FRIENDS_MAX) throw ApiError{409, "ta liste d'amis est pleine (18 au plus)"};
    if (!link && store_.outgoing_requests(me) >= PENDING_MAX)
      throw ApiError{409, "trop de demandes en attente (100 au plus) : annule-en d'abord"};
    if (!link && store_.incoming_requests(other->id) >= PENDING_MAX)
      throw ApiError{409, "ce joueur a trop de demandes en attente"};
    if (link) {
      // He had asked already: the two are friends now.
      if (store_.friend_count(other->id) >= FRIENDS_MAX) throw ApiError{409, "la liste d'amis de ce joueur est pleine"};
      store_.accept_link(link->id);
      reply = Value{{"status", "accepted"}, {"id", link->id}, {"pseudo", other->pseudo}};
    } else {
      const int64_t id = store_.add_link(me, other->id, static_cast<int64_t>(clock_()));
      reply = Value{{"status", "pending"}, {"id", id}, {"pseudo", other->pseudo}};
    }
    return true;
  });
  return reply;
}

Value SocialService::route_friend_accept(Ctx& c) {
  const int64_t me = c.me->id;
  const int64_t id = whole_field(c.body, "id");
  store_.transaction([&] {
    const auto link = store_.link_by_id(id);
    if (!link || link->accepted || link->addressee_id != me) throw ApiError{404, "demande introuvable"};
    if (store_.friend_count(me) >= FRIENDS_MAX) throw ApiError{409, "ta liste d'amis est pleine (18 au plus)"};
    if (store_.friend_count(link->requester_id) >= FRIENDS_MAX)
      throw ApiError{409, "la liste d'amis de ce joueur est pleine"};
    store_.accept_link(id);
    return true;
  });
  return Value{{"status", "accepted"}, {"id", id}};
}

Value SocialService::route_friend_remove(Ctx& c) {
  const int64_t me = c.me->id;
  const int64_t id = path_id(c.params.at(0), "lien introuvable");
  int64_t other = 0;
  store_.transaction([&] {
    const auto link = store_.link_by_id(id);
    if (!link || (link->requester_id != me && link->addressee_id != me)) throw ApiError{404, "lien introuvable"};
    store_.delete_link(id);
    other = link->other(me);
    return true;
  });
  // Only friends are invited into private lobbies.
  lobbies().forget_invitations_between(me, other);
  return Value{{"removed", id}};
}

Value SocialService::route_friend_favourite(Ctx& c) {
  const int64_t me = c.me->id;
  const bool favourite = bool_field(c.body, "favourite");
  const Account other = player_named(text_field(c.body, "pseudo"));
  store_.transaction([&] {
    const auto link = store_.link_between(me, other.id);
    if (!link || !link->accepted) throw ApiError{404, "ami introuvable"};
    store_.set_favourite(link->id, me, favourite);
    return true;
  });
  return Value{{"pseudo", other.pseudo}, {"favourite", favourite}};
}

Value SocialService::route_block(Ctx& c) {
  const int64_t me = c.me->id;
  const Account other = player_named(text_field(c.body, "pseudo"));
  if (other.id == me) throw ApiError{400, "tu ne peux pas te bloquer toi-même"};
  int64_t id = 0;
  std::vector<int64_t> left;
  store_.transaction([&] {
    // Blocking twice keeps the first block.
    if (auto existing = store_.block_id(me, other.id)) {
      id = *existing;
      return true;
    }
    id = store_.add_block(me, other.id, static_cast<int64_t>(clock_()));
    // A block ends the friendship or the request, whichever way it went.
    if (const auto link = store_.link_between(me, other.id)) store_.delete_link(link->id);
    // and every squad the two share: the blocker leaves it.
    for (const SquadRow& s : store_.squads_of(me))
      for (const SquadMemberRow& m : store_.squad_members(s.id))
        if (m.account.id == other.id) {
          squads().leave_squad(s, me);
          left.push_back(s.id);
          break;
        }
    return true;
  });
  for (int64_t squad_id : left) matches().drop_squad_from_queue(squad_id);
  // Invitations between the two into private lobbies go too.
  lobbies().forget_invitations_between(me, other.id);
  return Value{{"id", id}, {"pseudo", other.pseudo}};
}

Value SocialService::route_unblock(Ctx& c) {
  const int64_t id = path_id(c.params.at(0), "blocage introuvable");
  bool done = false;
  store_.transaction([&] {
    done = store_.delete_block(id, c.me->id);
    return done;
  });
  if (!done) throw ApiError{404, "blocage introuvable"};
  return Value{{"unblocked", id}};
}

// --- messages ------------------------------------------------------------------------------------

/// The friend a thread is with: a thread exists only between friends, and
/// never once either blocked the other.
Account SocialService::thread_partner(int64_t me, const std::string& pseudo) {
  auto other = store_.account_by_pseudo(nfkc(trim_spaces(pseudo)));
  if (!other || other->id == me) throw ApiError{404, "conversation introuvable"};
  if (store_.blocked_either(me, other->id)) throw ApiError{403, "ce joueur est bloqué"};
  const auto link = store_.link_between(me, other->id);
  if (!link || !link->accepted) throw ApiError{404, "conversation introuvable : vous n'êtes pas amis"};
  return *other;
}

Value SocialService::route_messages(Ctx& c) {
  const int64_t me = c.me->id;
  const std::string asked = c.params.at(0);
  const Account other = thread_partner(me, asked);
  Value list = Value::array();
  bool unread = false;
  for (const MessageRow& m : store_.thread(me, other.id, THREAD_TAIL)) {
    list.push_back(message_value(m.from_pseudo, m.body, m.sent_at, m.from_id == me));
    unread = unread || (m.from_id != me && !m.seen);
  }
  // The thread is polled every few seconds: a write only when it changes something.
  if (unread)
    store_.transaction([&] {
      store_.mark_seen(me, other.id);
      return true;
    });
  // "with" is the pseudo as asked, which the client compares with its own.
  return Value{{"with", asked}, {"messages", list}};
}

Value SocialService::route_send_message(Ctx& c) {
  const int64_t me = c.me->id;
  const std::string pseudo = text_field(c.body, "pseudo");
  const std::string body = checked_message(c.body);
  int64_t id = 0, now = 0;
  store_.transaction([&] {
    const Account other = thread_partner(me, pseudo);
    pace_message(me);
    now = static_cast<int64_t>(clock_());
    id = store_.add_message(me, other.id, body, now);
    return true;
  });
  return Value{{"id", id}, {"at", iso_time(now)}};
}

// --- notifications -------------------------------------------------------------------------------

Value SocialService::route_notifications(Ctx& c) {
  const int64_t me = c.me->id;
  const int64_t messages = store_.unread_from_friends(me);
  const int64_t requests = store_.incoming_requests(me);
  const int64_t invites = static_cast<int64_t>(lobbies().invitations_of(me).size());
  return Value{{"messages", messages}, {"requests", requests}, {"invites", invites},
               {"total", messages + requests + invites}};
}

}  // namespace vh::backend
