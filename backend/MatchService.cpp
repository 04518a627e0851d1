// The matchmaking queue (players alone and whole squads), training matches,
// the making of a match with its seats, and the match history.

#include <algorithm>
#include <iostream>

#include "backend/Crypto.h"
#include "backend/MatchServerService.h"
#include "backend/MatchService.h"
#include "backend/Router.h"
#include "backend/ServiceSupport.h"
#include "core/TextFormat.h"

namespace vh::backend {

namespace {

// Players wait in one in-memory queue, keep their place by polling, and leave it when match_queues
// finds enough fresh parties to fill every slot of a map. Queued and training matches share the
// same steps: create_match stores the row and its seats and hands the match to the match server
// service, then launch starts its server, and a match that fails to launch is discarded. Queued
// players learn of their match from a later poll, while a training request has its reply held
// until the server listens. Tracking must come before launch, because launch works on the tracked
// entry.
constexpr int64_t HISTORY_ROWS = 30;
constexpr double QUEUE_FRESH_S = 5.0;   // a queued player polled this recently can be seated
constexpr double QUEUE_RETRY_S = 5.0;   // after a match failed to start

}  // namespace

void MatchService::bind(Router& router) {
  router.bind("matches", this, &MatchService::route_matches);
  router.bind("queue_join", this, &MatchService::route_queue_join);
  router.bind("queue_poll", this, &MatchService::route_queue_poll);
  router.bind("queue_leave", this, &MatchService::route_queue_leave);
  router.bind("training", this, &MatchService::route_training);
}

Value MatchService::route_matches(Ctx& c) {
  Value out = Value::array();
  // The viewer's id goes along with each row because a summary is told from that account's side.
  for (const MatchRow& m : store_.matches_of(c.me->id, HISTORY_ROWS)) out.push_back(match_summary(m, c.me->id));
  return Value{{"matches", out}};
}

// The lookup uses at(), so the routes check client input with is_mode before a mode gets here.
const ModeInfo& MatchService::mode_info(const std::string& mode) { return data_.modes.at(mode); }

// Matches no longer open are skipped, so a player can queue again once the match is over, even
// while its entry is still tracked.
std::optional<int64_t> MatchService::active_match_of(int64_t account_id) {
  // Asked at every queue poll: answered from memory, not the database.
  for (const auto& [id, live] : servers().live())
    if (live.open && std::find(live.players.begin(), live.players.end(), account_id) != live.players.end()) return id;
  return std::nullopt;
}

// The reply carries the seat's own join token, so the caller must first pick the seat by account
// id, as route_queue_poll does.
Value MatchService::seat_of(const MatchRow& m, const MatchSeatRow& s) {
  return Value{{"match_id", m.id},
               {"mode", m.mode},
               {"ws_url", format_text("ws://%s:%d/", {cfg_.match_host, m.port})},
               {"join_token", s.join_token},
               {"training", m.training},
               {"slot", s.slot},
               {"team", s.team}};
}

Value MatchService::match_summary(const MatchRow& m, int64_t account_id) {
  Value players = Value::array();
  Value mine = Value::object();
  const std::vector<MatchSeatRow> seats = store_.seats_of(m.id);
  // Stays -1 when the account has no seat here; `mine` then stays empty too and adds no keys to
  // the summary.
  int64_t my_team = -1;
  for (const MatchSeatRow& s : seats) {
    players.push_back(Value{{"pseudo", s.pseudo}, {"team", s.team}, {"hero", s.hero}, {"bot", !s.bot.empty()}});
    if (s.account_id == account_id) {
      my_team = s.team;
      // Only a rated match moved a rating; the others have none to tell.
      const Value delta = m.ranked && !m.training ? Value(s.rating_after - s.rating_before) : Value();
      // The rating change is signed: 1200 before and 1185 after gives -15.
      mine = Value{{"team", s.team},
                   {"hero", s.hero},
                   {"result", s.result},
                   {"rating_delta", delta},
                   {"xp", s.xp_gained},
                   {"gold", s.gold_gained},
                   {"trophy", s.trophy_gained}};
    }
  }
  // The player's team mates and the other teams' players, by pseudo.
  Value allies = Value::array(), opponents = Value::array();
  // This needs a second pass: seats come by slot, so the player's own team may not be known until
  // after other seats were read.
  for (const MatchSeatRow& s : seats) {
    if (s.account_id == account_id) continue;
    (s.team == my_team ? allies : opponents).push_back(s.pseudo);
  }
  Value out{{"id", m.id},         {"mode", m.mode},     {"ranked", m.ranked},          {"training", m.training},
            {"status", m.status}, {"reason", m.reason}, {"winner_team", m.winner_team}, {"duration_s", m.duration_s},
            {"created_at", m.created_at}, {"ended_at", m.ended_at}};
  for (const auto& [k, v] : mine.items()) out[k] = v;
  out["allies"] = allies;
  out["opponents"] = opponents;
  out["players"] = players;
  return out;
}

Value MatchService::route_queue_join(Ctx& c) {
  const std::string mode = text_field(c.body, "mode");
  const std::string hero = text_field(c.body, "hero");
  // A request without the field queues for ranked play.
  const bool ranked = c.body.contains("ranked") ? bool_field(c.body, "ranked") : true;
  if (!is_mode(mode)) throw ApiError{400, "mode inconnu"};
  const auto owned = store_.items_of(c.me->id, "hero");
  if (std::find(owned.begin(), owned.end(), hero) == owned.end()) throw ApiError{400, "héros non possédé"};
  // A guest has no address to confirm; a secured account must confirm its own.
  if (!c.me->express && !c.me->verified) throw ApiError{403, "e-mail non vérifié"};
  if (active_match_of(c.me->id)) throw ApiError{409, "une partie est déjà en cours"};
  const int64_t id = c.me->id;
  // Leaving first keeps the account to one entry, so joining again moves it to the back. It must
  // also precede the address check, or the account's old place would count against its own
  // address.
  leave_queue(id);
  check_address_share(c.req.remote_address);
  const double now = clock_();
  queue_.push_back(QueueEntry::joining(id, mode, ranked, hero, now, c.req.remote_address));
  std::cout << "[backend] account " << id << " queued for " << mode << (ranked ? " (ranked)" : "") << "\n";
  // The new player may complete a match right here. The poll route then builds the reply, since it
  // looks at live matches before the queue and so covers both outcomes.
  match_queues();
  return route_queue_poll(c);
}

Value MatchService::route_queue_poll(Ctx& c) {
  const int64_t id = c.me->id;
  if (auto match_id = active_match_of(id)) {
    const auto m = store_.match_by_id(*match_id);
    // The seat is given out only once the stored status is "running"; until then the player is
    // told to keep waiting.
    if (m && m->status == "running")
      for (const MatchSeatRow& s : store_.seats_of(m->id))
        if (s.account_id == id) return Value{{"status", "matched"}, {"mode", m->mode}, {"match", seat_of(*m, s)}};
    // Made, but its server is still starting.
    const int64_t needed = m ? static_cast<int64_t>(mode_info(m->mode).slot_teams.size()) : 2;
    // All seats are already taken, so waiting equals needed. If the row could not be read, the
    // mode is empty and both counts fall back to 2.
    return Value{{"status", "waiting"}, {"mode", m ? m->mode : ""}, {"waiting", needed},
                 {"needed", needed},    {"position", 1},             {"squad", nullptr}};
  }
  for (QueueEntry& e : queue_) {
    if (e.account_id != id) continue;
    // Each poll renews the entry. Without it pick_match would soon pass the player over, and
    // drop_silent would later remove the entry.
    e.last_poll = clock_();
    // Both counts cover only entries with the same mode and ranked flag, and positions start at 1.
    // With ranked entries A in 1v1, B in 2v2 and C in 1v1, C gets waiting 2 and position 2.
    int64_t waiting = 0, position = 0;
    for (const QueueEntry& o : queue_)
      if (o.mode == e.mode && o.ranked == e.ranked) {
        ++waiting;
        if (o.account_id == id) position = waiting;
      }
    return Value{{"status", "waiting"},
                 {"mode", e.mode},
                 {"ranked", e.ranked},
                 {"waiting", waiting},
                 {"needed", static_cast<int64_t>(mode_info(e.mode).slot_teams.size())},
                 {"position", position},
                 {"squad", e.squad_id > 0 ? Value(e.squad_name) : Value(nullptr)}};
  }
  return Value{{"status", "idle"}};
}

void MatchService::leave_queue(int64_t account_id) {
  // A squad is queued whole or not at all.
  for (const QueueEntry& e : queue_)
    if (e.account_id == account_id && e.squad_id > 0) {
      drop_squad_from_queue(e.squad_id);
      // The loop must stop here, because dropping the squad erased elements from the vector being
      // walked.
      break;
    }
  std::erase_if(queue_, [account_id](const QueueEntry& e) { return e.account_id == account_id; });
}

Value MatchService::route_queue_leave(Ctx& c) {
  const int64_t id = c.me->id;
  leave_queue(id);
  return Value{{"status", "idle"}};
}

Value MatchService::route_training(Ctx& c) {
  const std::string hero = text_field(c.body, "hero");
  const std::string mode = text_field(c.body, "mode");
  if (!is_mode(mode)) throw ApiError{400, "mode inconnu"};
  const auto owned = store_.items_of(c.me->id, "hero");
  if (std::find(owned.begin(), owned.end(), hero) == owned.end()) throw ApiError{400, "héros non possédé"};
  if (active_match_of(c.me->id)) throw ApiError{409, "une partie est déjà en cours"};
  const int64_t id = c.me->id;
  leave_queue(id);
  check_address_share(c.req.remote_address);
  const double now = clock_();
  // No slots are given, so the player takes slot 0 and bots fill the rest.
  const int64_t match_id =
      create_match(mode, false, true, {QueueEntry::joining(id, mode, false, hero, now, c.req.remote_address)});
  LiveMatch& live = servers().live(match_id);
  live.trainee = id;
  bool started = false;
  // An exception is treated like a launch that returned false, so the match is discarded in both
  // cases.
  try {
    started = servers().launch(live);
  } catch (const std::exception& e) {
    std::cerr << "[backend] match " << match_id << " could not start: " << e.what() << "\n";
  }
  if (!started) {
    // Discarding forgets the tracked entry, so `live` must not be used after this call.
    servers().discard(match_id);
    throw ApiError{503, "serveur de partie indisponible"};
  }
  // The responder is kept with the match and the request marked as deferred, so the empty value
  // returned below is not the client's answer.
  live.waiting.push_back(c.respond);
  c.deferred = true;
  return Value();
}

int64_t MatchService::create_match(const std::string& mode, bool ranked, bool training,
                                     const std::vector<QueueEntry>& players, const std::vector<int64_t>& slots) {
  const ModeInfo& info = mode_info(mode);
  MatchRow m;
  m.mode = mode;
  m.map = info.map;
  m.ranked = ranked;
  m.training = training;
  m.status = "starting";
  m.created_at = static_cast<int64_t>(clock_());
  // Only the hash goes into the row. The secret itself is handed to track() at the end and kept in
  // memory.
  const std::string secret = random_hex(32);
  m.secret_hash = sha256_hex(secret);
  // The match and its seats are written in one transaction, so a failure part way does not leave a
  // match with only some of its seats.
  store_.transaction([&] {
    m.id = store_.create_match(m);
    int64_t bots = 0;
    // The player of each slot, if any.
    std::vector<const QueueEntry*> seated(info.slot_teams.size(), nullptr);
    for (size_t i = 0; i < players.size(); ++i) {
      // Slots run parallel to players: slots {0, 2} put the second player at slot 2. A list
      // shorter than the players makes at() throw.
      const size_t slot = slots.empty() ? i : static_cast<size_t>(slots.at(i));
      if (slot < seated.size()) seated[slot] = &players[i];
    }
    for (size_t slot = 0; slot < info.slot_teams.size(); ++slot) {
      MatchSeatRow s;
      s.match_id = m.id;
      s.slot = static_cast<int64_t>(slot);
      s.team = info.slot_teams[slot];
      s.join_token = random_hex(16);
      if (const QueueEntry* p = seated[slot]) {
        const auto a = store_.account_by_id(p->account_id);
        s.account_id = p->account_id;
        s.pseudo = a ? a->pseudo : "";
        s.hero = p->hero;
        // Before and after start equal, so the change reads 0 until a result moves it. Unranked
        // seats keep both at 0.
        if (ranked) {
          const auto r = store_.rating_of(s.account_id, mode);
          s.rating_before = s.rating_after = r ? r->rating : cfg_.initial_rating;
        }
      } else {
        s.bot = "attacker";
        s.pseudo = "Bot " + std::to_string(++bots);
        s.hero = data_.roster.front();
      }
      store_.add_seat(s);
    }
    return true;
  });
  LiveMatch live;
  live.id = m.id;
  // The live entry repeats the accounts, addresses and squad teams so that polls and address
  // checks need no database. Members of a squad picked by pick_match share a team, so their
  // repeated writes to `squads` agree.
  for (size_t i = 0; i < players.size(); ++i) {
    const QueueEntry& p = players[i];
    live.players.push_back(p.account_id);
    live.addresses.push_back(p.address);
    if (p.squad_id > 0) {
      const size_t slot = slots.empty() ? i : static_cast<size_t>(slots.at(i));
      if (slot < info.slot_teams.size()) live.squads[p.squad_id] = info.slot_teams[slot];
    }
  }
  servers().track(std::move(live), secret);
  std::cout << "[backend] match " << m.id << " made: " << mode << (training ? " training" : ranked ? " ranked" : "")
            << ", " << players.size() << " player(s)\n";
  return m.id;
}

// Counts places, not matches: two players from one address in the same open match count as 2.
int64_t MatchService::held_by_address(const std::string& address) const {
  int64_t n = 0;
  for (const auto& [id, live] : servers().live())
    if (live.open) n += std::count(live.addresses.begin(), live.addresses.end(), address);
  for (const QueueEntry& e : queue_) n += e.address == address;
  return n;
}

void MatchService::check_address_share(const std::string& address) {
  // The limit is the number that may be held: with a limit of 4, a caller holding 3 passes and one
  // holding 4 is refused.
  if (held_by_address(address) < cfg_.matches_per_address) return;
  if (log_allowed("matches per address"))
    std::cerr << "[backend] " << address << " already holds " << cfg_.matches_per_address
              << " matches or queue places: refused\n";
  throw ApiError{429, "trop de parties en cours depuis cette adresse", 30};
}

// Fills slots greedily without changing queue_. On false, `picked` and `slots` may hold a partial
// choice that the caller must throw away. With slot teams {0, 0, 1, 1}, a lone A takes slot 0, a
// squad of two no longer fits team 0 and takes 2 and 3, then a lone C takes 1, which completes the
// match.
bool MatchService::pick_match(const ModeInfo& info, const std::string& mode, bool ranked, double now,
                                std::vector<QueueEntry>& picked, std::vector<int64_t>& slots) {
  // The free slots of each team of the map.
  std::map<int64_t, std::vector<int64_t>> free;
  for (size_t slot = 0; slot < info.slot_teams.size(); ++slot)
    free[info.slot_teams[slot]].push_back(static_cast<int64_t>(slot));
  // Parties in arrival order: a player alone, or a whole squad.
  std::vector<std::vector<const QueueEntry*>> parties;
  // Gives the index in `parties` of each squad already met, so a squad holds the place of its
  // first member even when others are queued between its members.
  std::map<int64_t, size_t> party_of_squad;
  for (const QueueEntry& e : queue_) {
    if (e.mode != mode || e.ranked != ranked) continue;
    if (e.squad_id > 0 && party_of_squad.count(e.squad_id)) {
      parties[party_of_squad[e.squad_id]].push_back(&e);
      continue;
    }
    if (e.squad_id > 0) party_of_squad[e.squad_id] = parties.size();
    parties.push_back({&e});
  }
  size_t left = info.slot_teams.size();
  for (const auto& party : parties) {
    // Only players whose client still polls are seated: one that went away
    // without leaving the queue would leave the others waiting. A squad
    // waits for all its members.
    if (!std::all_of(party.begin(), party.end(), [&](const QueueEntry* e) { return now - e->last_poll <= QUEUE_FRESH_S; }))
      continue;
    // A party sits on one team: the first with room for all of it.
    for (auto& [team, room] : free) {
      // A party that fits no team is left in the queue, and later, smaller parties may still fill
      // the room.
      if (room.size() < party.size()) continue;
      for (const QueueEntry* e : party) {
        // The entry is copied because the caller erases the original from queue_ before making the
        // match.
        picked.push_back(*e);
        slots.push_back(room.front());
        room.erase(room.begin());
      }
      left -= party.size();
      break;
    }
    if (left == 0) return true;
  }
  return false;
}

void MatchService::match_queues() {
  const double now = clock_();
  for (const std::string& mode : MODES)
    for (bool ranked : {true, false}) {
      const std::string key = mode + (ranked ? "/ranked" : "/normal");
      // A queue that never failed gets a default time of 0 here and is not held back.
      if (now < retry_at_[key]) continue;
      const ModeInfo& info = mode_info(mode);
      // Goes on until the queue cannot fill another match, so one call may start several.
      for (;;) {
        std::vector<QueueEntry> picked;
        std::vector<int64_t> slots;
        if (!pick_match(info, mode, ranked, now, picked, slots)) break;
        // Taken out before the launch, so the next round cannot seat the same players twice.
        for (const QueueEntry& p : picked)
          std::erase_if(queue_, [&](const QueueEntry& e) { return e.account_id == p.account_id; });
        // Stays 0 when create_match throws, which tells the failure path that there is no match to
        // discard.
        int64_t id = 0;
        bool started = false;
        try {
          id = create_match(mode, ranked, false, picked, slots);
          started = servers().launch(servers().live(id));
        } catch (const std::exception& e) {
          std::cerr << "[backend] a " << key << " match could not start: " << e.what() << "\n";
        }
        if (!started) {
          // The players keep their places and the queue tries again later.
          if (id > 0) {
            servers().discard(id);
          }
          // They go back in front, in the order they were picked, so a failed start does not put
          // them behind players who came later.
          queue_.insert(queue_.begin(), picked.begin(), picked.end());
          // Only this mode and ranked flag pause: after a failure at 100 s, the queue is tried
          // again from 105 s. Leaving the loop also avoids picking the same players again at once.
          retry_at_[key] = now + QUEUE_RETRY_S;
          break;
        }
      }
    }
}

// Only appends; the entry is considered when match_queues next runs.
void MatchService::enqueue(QueueEntry e) { queue_.push_back(std::move(e)); }

bool MatchService::is_queued(int64_t account_id) const {
  return std::any_of(queue_.begin(), queue_.end(), [account_id](const QueueEntry& e) { return e.account_id == account_id; });
}

// Counts every tracked match, including one that is closed but not yet forgotten.
bool MatchService::anyone_queued_or_playing() const { return !queue_.empty() || !servers().live().empty(); }

void MatchService::drop_squad_from_queue(int64_t squad_id) {
  // The guard matters because 0 marks players queued alone; without it, an id of 0 would remove
  // all of them.
  if (squad_id > 0) std::erase_if(queue_, [squad_id](const QueueEntry& e) { return e.squad_id == squad_id; });
}

void MatchService::drop_silent(double now) {
  // Ids are collected first because erasing during the walk would break the iteration. A squad
  // listed twice is harmless, as its second drop finds nothing. The last erase then removes the
  // silent players queued alone.
  const size_t before = queue_.size();
  // A squad whose member went silent leaves the queue whole.
  std::vector<int64_t> silent_squads;
  for (const QueueEntry& e : queue_)
    if (now - e.last_poll > cfg_.queue_stale_s && e.squad_id > 0) silent_squads.push_back(e.squad_id);
  for (int64_t squad_id : silent_squads) drop_squad_from_queue(squad_id);
  std::erase_if(queue_, [&](const QueueEntry& e) { return now - e.last_poll > cfg_.queue_stale_s; });
  if (queue_.size() != before) std::cout << "[backend] dropped " << before - queue_.size() << " silent queue entries\n";
}

}  // namespace vh::backend
