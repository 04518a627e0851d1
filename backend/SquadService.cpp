// Squads of two or three friends: made, named and managed by their leader,
// with a thread of their own; the leader puts the whole squad in the queue
// and the queue seats it on one team.

#include <algorithm>
#include <iostream>

#include "backend/MatchService.h"
#include "backend/Router.h"
#include "backend/ServiceSupport.h"
#include "backend/SocialService.h"
#include "backend/SocialSupport.h"
#include "backend/SquadService.h"

namespace vh::backend {

namespace {

// The limit counts per size, so a player can be in three duos and three trios at once. It is
// checked against the caller when a squad is created and against the invited player when one is
// added. The refusal texts spell out the 3, so they change along with this value.
constexpr int64_t SQUADS_PER_SIZE = 3;  // squads of each size a player may belong to
constexpr int64_t SQUAD_NAME_MAX_CHARS = 24;
// The same text answers for a squad that does not exist and for one the caller is not in, so the
// reply does not tell the two apart.
const char* const NO_SQUAD = "équipe introuvable";
const char* const LEADER_ONLY = "seul le chef gère l'équipe";

// Any size but 3 maps to "2v2"; this holds because route_squad_create accepts no size other than 2
// and 3.
std::string squad_mode(int64_t size) { return size == 3 ? "3v3" : "2v2"; }

std::string checked_squad_name(const Value& body) {
  return checked_line(text_field(body, "name"), SQUAD_NAME_MAX_CHARS, "nom d'équipe vide",
                      "nom d'équipe trop long (24 caractères au plus)");
}

}  // namespace

void SquadService::bind(Router& router) {
  router.bind("squads", this, &SquadService::route_squads);
  router.bind("squad_create", this, &SquadService::route_squad_create);
  router.bind("squad_rename", this, &SquadService::route_squad_rename);
  router.bind("squad_add", this, &SquadService::route_squad_add);
  router.bind("squad_kick", this, &SquadService::route_squad_kick);
  router.bind("squad_play", this, &SquadService::route_squad_play);
  router.bind("squad_leave", this, &SquadService::route_squad_leave);
  router.bind("squad_disband", this, &SquadService::route_squad_disband);
  router.bind("squad_messages", this, &SquadService::route_squad_messages);
  router.bind("squad_send", this, &SquadService::route_squad_send);
}

/// The squads list of an account: one section per size.
Value SquadService::squads_reply(int64_t me) {
  Value duos = Value::array(), trios = Value::array();
  for (const SquadRow& s : store_.squads_of(me)) {
    Value members = Value::array();
    const std::vector<SquadMemberRow> rows = store_.squad_members(s.id);
    for (const SquadMemberRow& m : rows) {
      Value card = social().player_card(m.account);
      // Leadership is worked out from the squad row, not kept per member, so changing leader_id is
      // enough to move the crown.
      card["leader"] = m.account.id == s.leader_id;
      card["me"] = m.account.id == me;
      members.push_back(std::move(card));
    }
    // "complete" compares the member rows with the size: a trio with two rows gives 2 >= 3, false.
    Value entry{{"id", s.id},
                {"name", s.name},
                {"size", s.size},
                {"mode", squad_mode(s.size)},
                {"complete", static_cast<int64_t>(rows.size()) >= s.size},
                {"is_leader", s.leader_id == me},
                {"unread", store_.squad_unread(s.id, me)},
                {"wins", s.wins},
                {"losses", s.losses},
                {"members", members}};
    (s.size == 3 ? trios : duos).push_back(std::move(entry));
  }
  // Both sections are present even when the player has no squad of that size, duos first.
  return Value{{"sections", Value{Value{{"size", 2}, {"max", SQUADS_PER_SIZE}, {"squads", duos}},
                                  Value{{"size", 3}, {"max", SQUADS_PER_SIZE}, {"squads", trios}}}}};
}

// Checks run from existence to membership to leadership, so an outsider gets the 404 before the
// 403 could reveal the squad. Routes that write call this inside their transaction, so that the
// rights checked and the rows changed belong to the same state.
SquadRow SquadService::squad_for(Ctx& c, bool leader_only) {
  const int64_t id = path_id(c.params.at(0), NO_SQUAD);
  const auto s = store_.squad_by_id(id);
  // A squad the caller is not in is one he cannot see.
  if (!s) throw ApiError{404, NO_SQUAD};
  bool member = false;
  for (const SquadRow& mine : store_.squads_of(c.me->id)) member = member || mine.id == id;
  if (!member) throw ApiError{404, NO_SQUAD};
  if (leader_only && s->leader_id != c.me->id) throw ApiError{403, LEADER_ONLY};
  return *s;
}

int64_t SquadService::squads_of_size(int64_t account_id, int64_t size) {
  int64_t n = 0;
  // The comparison adds 0 or 1: squads of sizes 2, 3 and 2 counted for size 2 give 2.
  for (const SquadRow& s : store_.squads_of(account_id)) n += s.size == size;
  return n;
}

Value SquadService::route_squads(Ctx& c) { return squads_reply(c.me->id); }

Value SquadService::route_squad_create(Ctx& c) {
  const int64_t size = whole_field(c.body, "size");
  if (size != 2 && size != 3) throw ApiError{400, "une équipe compte 2 ou 3 joueurs"};
  const std::string name = checked_squad_name(c.body);
  const int64_t now = static_cast<int64_t>(clock_());
  store_.transaction([&] {
    // Counted inside the transaction, so no other squad can slip in between the count and the
    // insert. With three already, 3 >= 3 refuses the fourth; the throw rolls the transaction back
    // and goes on to the caller.
    if (squads_of_size(c.me->id, size) >= SQUADS_PER_SIZE)
      throw ApiError{409, size == 2 ? "3 duos au plus" : "3 trios au plus"};
    SquadRow s;
    s.size = size;
    s.name = name;
    s.leader_id = c.me->id;
    s.created_at = now;
    s.id = store_.create_squad(s);
    // Being leader_id does not make the creator a member: squad_for looks at squads_of, so he
    // needs a member row too, and being the first one he heads the joining order.
    store_.add_squad_member(s.id, c.me->id, now);
    return true;
  });
  return squads_reply(c.me->id);
}

Value SquadService::route_squad_rename(Ctx& c) {
  const std::string name = checked_squad_name(c.body);
  store_.transaction([&] {
    // update_squad takes a whole row, so the row is read in the same transaction and only its name
    // replaced; an older copy could write back a former leader or record.
    SquadRow s = squad_for(c, true);
    s.name = name;
    store_.update_squad(s);
    return true;
  });
  return squads_reply(c.me->id);
}

Value SquadService::route_squad_add(Ctx& c) {
  const int64_t me = c.me->id;
  const Account other = social().player_named(text_field(c.body, "pseudo"));
  store_.transaction([&] {
    const SquadRow s = squad_for(c, true);
    const std::vector<SquadMemberRow> members = store_.squad_members(s.id);
    for (const SquadMemberRow& m : members)
      if (m.account.id == other.id) throw ApiError{409, "déjà dans l'équipe"};
    if (store_.blocked_either(me, other.id)) throw ApiError{403, "ce joueur est bloqué"};
    const auto link = store_.link_between(me, other.id);
    // A link can also be a request still waiting for an answer, so its existence is not enough.
    if (!link || !link->accepted) throw ApiError{403, "seuls tes amis entrent dans tes équipes"};
    if (static_cast<int64_t>(members.size()) >= s.size) throw ApiError{409, "l'équipe est complète"};
    // The limit applies here to the player being added, whose squads may be led by others.
    if (squads_of_size(other.id, s.size) >= SQUADS_PER_SIZE)
      throw ApiError{409, "ce joueur a déjà 3 équipes de cette taille"};
    store_.add_squad_member(s.id, other.id, static_cast<int64_t>(clock_()));
    return true;
  });
  return squads_reply(me);
}

Value SquadService::route_squad_kick(Ctx& c) {
  const Account other = social().player_named(text_field(c.body, "pseudo"));
  // Removing the leader this way would bypass leave_squad, which hands over the crown, and leave
  // leader_id pointing at someone outside the squad.
  if (other.id == c.me->id) throw ApiError{400, "le chef ne s'exclut pas : il quitte l'équipe"};
  store_.transaction([&] {
    const SquadRow s = squad_for(c, true);
    bool member = false;
    for (const SquadMemberRow& m : store_.squad_members(s.id)) member = member || m.account.id == other.id;
    if (!member) throw ApiError{404, "ce joueur n'est pas dans l'équipe"};
    store_.remove_squad_member(s.id, other.id);
    return true;
  });
  // The queue is not covered by the store's transaction, so it is touched after the commit: a
  // refused kick leaves the squad queued.
  matches().drop_squad_from_queue(path_id(c.params.at(0), NO_SQUAD));
  return squads_reply(c.me->id);
}

Value SquadService::route_squad_leave(Ctx& c) {
  const int64_t me = c.me->id;
  int64_t squad_id = 0;
  store_.transaction([&] {
    // Plain members may leave as well as the leader, hence no leadership check.
    const SquadRow s = squad_for(c, false);
    // Kept outside the lambda because the id is still needed for the queue once the squad itself
    // may have been deleted.
    squad_id = s.id;
    leave_squad(s, me);
    return true;
  });
  matches().drop_squad_from_queue(squad_id);
  return squads_reply(me);
}

Value SquadService::route_squad_disband(Ctx& c) {
  int64_t squad_id = 0;
  store_.transaction([&] {
    const SquadRow s = squad_for(c, true);
    squad_id = s.id;
    store_.delete_squad(s.id);
    return true;
  });
  matches().drop_squad_from_queue(squad_id);
  return squads_reply(c.me->id);
}

Value SquadService::route_squad_messages(Ctx& c) {
  const SquadRow s = squad_for(c, false);
  Value list = Value::array();
  for (const MessageRow& m : store_.squad_thread(s.id, THREAD_TAIL))
    list.push_back(social().message_value(m.from_pseudo, m.body, m.sent_at, m.from_id == c.me->id));
  // Fetching the thread also marks it read, which resets the unread count shown by squads_reply.
  store_.transaction([&] {
    store_.mark_squad_read(s.id, c.me->id);
    return true;
  });
  return Value{{"squad", s.id}, {"name", s.name}, {"messages", list}};
}

Value SquadService::route_squad_send(Ctx& c) {
  const std::string body = social().checked_message(c.body);
  int64_t id = 0, now = 0;
  store_.transaction([&] {
    const SquadRow s = squad_for(c, false);
    // Comes after squad_for, so a caller outside the squad is turned away before pacing is
    // considered.
    social().pace_message(c.me->id);
    now = static_cast<int64_t>(clock_());
    id = store_.add_squad_message(s.id, c.me->id, body, now);
    // What one writes he has read.
    store_.mark_squad_read(s.id, c.me->id);
    return true;
  });
  return Value{{"id", id}, {"at", iso_time(now)}};
}

// All members are checked before the queue is touched, so one who cannot play leaves everybody's
// queue entries as they were.
Value SquadService::route_squad_play(Ctx& c) {
  const SquadRow s = squad_for(c, true);
  const std::vector<SquadMemberRow> members = store_.squad_members(s.id);
  if (static_cast<int64_t>(members.size()) < s.size) throw ApiError{409, "l'équipe doit être complète"};
  const std::string mode = squad_mode(s.size);
  for (const SquadMemberRow& m : members) {
    const Account& a = m.account;
    // Either flag is enough; an account with neither holds back the whole squad, and the message
    // names it.
    if (!a.express && !a.verified) throw ApiError{403, "e-mail non vérifié : " + a.pseudo};
    if (matches().active_match_of(a.id)) throw ApiError{409, "une partie est déjà en cours : " + a.pseudo};
  }
  // Every member enters the queue at once, with his own hero, marked with
  // the squad: the queue seats them together on one team.
  matches().check_address_share(c.req.remote_address);
  // Entries members already hold, alone or with another squad, are withdrawn first, so that nobody
  // waits twice.
  for (const SquadMemberRow& m : members) matches().leave_queue(m.account.id);
  const double now = clock_();
  for (const SquadMemberRow& m : members) {
    // Members share one joining time and the leader's address, since his is the single request
    // behind all the entries.
    QueueEntry e = QueueEntry::joining(m.account.id, mode, true, m.account.hero, now, c.req.remote_address);
    e.squad_id = s.id;
    e.squad_name = s.name;
    matches().enqueue(std::move(e));
  }
  std::cout << "[backend] squad " << s.id << " queued for " << mode << " (" << members.size() << " players)\n";
  // Runs once all members are in; matching inside the loop could see half a squad.
  matches().match_queues();
  return squads_reply(c.me->id);
}

// The member is removed before the rest are read, so he cannot inherit his own crown. If leader 7
// leaves a squad joined in the order 7, 9, 4, the list left is 9, 4 and 9 leads; if 9 leaves
// instead, the leader stays 7 and the row is not rewritten.
void SquadService::leave_squad(const SquadRow& squad, int64_t account_id) {
  store_.remove_squad_member(squad.id, account_id);
  const std::vector<SquadMemberRow> left = store_.squad_members(squad.id);
  if (left.empty()) {
    store_.delete_squad(squad.id);
  } else if (squad.leader_id == account_id) {
    // The crown goes to the member who joined first.
    SquadRow s = squad;
    s.leader_id = left.front().account.id;
    store_.update_squad(s);
  }
}

}  // namespace vh::backend
