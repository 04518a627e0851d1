// The SQLite store: friend links, blocks, direct messages, squads and their
// threads.

#include <algorithm>
#include <string_view>

#include "backend/Sqlite.h"
#include "backend/SqliteStore.h"

namespace vh::backend {

using sqlite::Query;

namespace {

// read_link takes the columns by this order, so both change together.
#define VH_LINK_COLUMNS \
  "id, requester_id, addressee_id, accepted, requester_favourite, addressee_favourite, created_at"

FriendLink read_link(const Query& q) {
  FriendLink l;
  l.id = q.int64(0);
  l.requester_id = q.int64(1);
  l.addressee_id = q.int64(2);
  l.accepted = q.boolean(3);
  l.requester_favourite = q.boolean(4);
  l.addressee_favourite = q.boolean(5);
  l.created_at = q.int64(6);
  return l;
}

// Ends the query with the call and gives nullopt when no link matched.
std::optional<FriendLink> one_link(Query q) {
  if (!q.step()) return std::nullopt;
  return read_link(q);
}

/// A sort key of a list's row: favourites first, then SQLite's NOCASE
/// collation of the pseudo, which compares the bytes with the ASCII letters
/// folded to small ones (and no other), the shorter text first, as a plain
/// comparison of these keys does.
std::string nocase_key(bool favourite, std::string_view pseudo) {
  std::string key;
  key.reserve(pseudo.size() + 1);
  // The first byte outranks the name: a favourite "Bob" becomes 0 then "bob", another friend "Al"
  // becomes 1 then "al", and Bob comes first although "al" sorts before "bob".
  key += favourite ? '\0' : '\1';
  for (const char c : pseudo) key += c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
  return key;
}

#define VH_SQUAD_COLUMNS "id, size, name, leader_id, wins, losses, created_at"

// The braces fill SquadRow by position, so a query read here has to give its columns in the order
// of VH_SQUAD_COLUMNS.
SquadRow read_squad(const Query& q) {
  return SquadRow{q.int64(0), q.int64(1), q.text(2), q.int64(3), q.int64(4), q.int64(5), q.int64(6)};
}

/// Messages with their senders' pseudos, from a query whose columns are
/// id, from_id, pseudo, body, sent_at.
/// id, from_id, pseudo, body, sent_at and, for direct messages, seen; the
/// query gives them newest first, the list is oldest first.
std::vector<MessageRow> all_messages(Query q, bool with_seen) {
  std::vector<MessageRow> out;
  // Squad queries have no sixth column. With with_seen false the test stops before q.boolean(5),
  // and the message counts as seen.
  while (q.step())
    out.push_back(MessageRow{q.int64(0), q.int64(1), q.text(2), q.text(3), q.int64(4), !with_seen || q.boolean(5)});
  // The LIMIT has to cut off the oldest messages, so the query runs newest first and the rows are
  // turned round here: ids 9, 8, 7 become 7, 8, 9.
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Friend links

std::optional<Account> SqliteStore::account_by_friend_code(const std::string& code) {
  // An empty code names nobody, even if rows with an empty friend_code exist.
  if (code.empty()) return std::nullopt;
  Query q = db_->query("SELECT id FROM accounts WHERE friend_code = ? COLLATE NOCASE LIMIT 1", code);
  if (!q.step()) return std::nullopt;
  const int64_t id = q.int64(0);
  return account_by_id(id);
}

// Finds the link whichever side asked. The two-argument min and max order the pair on both sides
// of the comparison, so (7, 3) and (3, 7) both look for 3 and 7.
std::optional<FriendLink> SqliteStore::link_between(int64_t a, int64_t b) {
  return one_link(db_->query("SELECT " VH_LINK_COLUMNS " FROM friend_links "
                             "WHERE min(requester_id, addressee_id) = min(?1, ?2) "
                             "AND max(requester_id, addressee_id) = max(?1, ?2)",
                             a, b));
}

std::optional<FriendLink> SqliteStore::link_by_id(int64_t id) {
  return one_link(db_->query("SELECT " VH_LINK_COLUMNS " FROM friend_links WHERE id = ?", id));
}

// Tells the cache that the lists of both ends change. It reads the ends from the link's row, so it
// has to run before a delete: afterwards there would be nothing to read. An unknown link touches
// no list.
void SqliteStore::forget_lists_of_link(int64_t id) {
  Query q = db_->query("SELECT requester_id, addressee_id FROM friend_links WHERE id = ?", id);
  if (!q.step()) return;
  friends_.written(q.int64(0));
  friends_.written(q.int64(1));
}

// Both accounts list the link, so both kept lists are marked. The new row sets neither accepted
// nor the favourite marks and leaves them to the defaults of the table.
int64_t SqliteStore::add_link(int64_t requester_id, int64_t addressee_id, int64_t now) {
  friends_.written(requester_id);
  friends_.written(addressee_id);
  db_->query("INSERT INTO friend_links (requester_id, addressee_id, created_at) VALUES (?, ?, ?)", requester_id,
             addressee_id, now)
      .run();
  return db_->last_insert_id();
}

// Besides the accepted mark this can change the unread count shown, since links_of gives 0 for as
// long as a link is pending.
void SqliteStore::accept_link(int64_t id) {
  forget_lists_of_link(id);
  db_->query("UPDATE friend_links SET accepted = 1 WHERE id = ?", id).run();
}

void SqliteStore::delete_link(int64_t id) {
  forget_lists_of_link(id);
  db_->query("DELETE FROM friend_links WHERE id = ?", id).run();
}

// Each end has its own mark, and the CASEs change the one that belongs to account_id. On a link
// from 3 to 7, account 7 sets addressee_favourite and leaves requester_favourite alone; an account
// at neither end changes nothing.
void SqliteStore::set_favourite(int64_t link_id, int64_t account_id, bool favourite) {
  forget_lists_of_link(link_id);
  db_->query("UPDATE friend_links SET "
             "requester_favourite = CASE WHEN requester_id = ?2 THEN ?3 ELSE requester_favourite END, "
             "addressee_favourite = CASE WHEN addressee_id = ?2 THEN ?3 ELSE addressee_favourite END "
             "WHERE id = ?1",
             link_id, account_id, favourite)
      .run();
}

// An account can stand on either side of a friendship, so each side is counted by itself and the
// two are added. Pending requests are left out.
int64_t SqliteStore::friend_count(int64_t account_id) {
  Query q = db_->query("SELECT (SELECT COUNT(*) FROM friend_links WHERE requester_id = ?1 AND accepted = 1) + "
                       "(SELECT COUNT(*) FROM friend_links WHERE addressee_id = ?1 AND accepted = 1)",
                       account_id);
  return q.step() ? q.int64(0) : 0;
}

int64_t SqliteStore::incoming_requests(int64_t account_id) {
  Query q = db_->query("SELECT COUNT(*) FROM friend_links WHERE addressee_id = ? AND accepted = 0", account_id);
  return q.step() ? q.int64(0) : 0;
}

int64_t SqliteStore::outgoing_requests(int64_t account_id) {
  Query q = db_->query("SELECT COUNT(*) FROM friend_links WHERE requester_id = ? AND accepted = 0", account_id);
  return q.step() ? q.int64(0) : 0;
}

// SQLite changes data_version when another connection commits, not for writes of this one. So a
// changed number drops the whole cache here, while this class's own writes have to report to
// friends_ themselves.
void SqliteStore::check_outside_writes() {
  Query q = db_->query("PRAGMA data_version");
  const int64_t version = q.step() ? q.int64(0) : -1;
  if (version != friends_.data_version) {
    friends_.forget_all();
    friends_.data_version = version;
  }
}

// Works in two halves. If no list is kept for the account, the first half reads its links, loads
// the other accounts not yet in memory, sorts, and keeps the result. The second half builds the
// rows from the cache in either case, so a kept list costs no query beyond the version check.
std::vector<FriendRow> SqliteStore::links_of(int64_t account_id) {
  check_outside_writes();
  const FriendListCache::List* kept = friends_.list(account_id);
  if (!kept) {
    // Room is made before anything for this list goes in. Done later, it could drop accounts that
    // the pointers in others below refer to.
    friends_.make_room();
    // Each side's links from its covering index (no visit of the table)
    // and, for a friendship, the messages from the other not yet read; the
    // other accounts' shown fields from those kept, or read once.
#define VH_LINK_ROW(OTHER, ASKED)                                                                           \
  "SELECT id, " OTHER ", created_at, CASE WHEN accepted = 0 THEN 0 ELSE (SELECT COUNT(*) FROM direct_messages m " \
  "WHERE m.to_id = ?1 AND m.from_id = l." OTHER " AND m.seen = 0) END, " ASKED ", accepted, "                 \
  "requester_favourite, addressee_favourite FROM friend_links l "
    // Each half takes the links on one side of the account and names the opposite end as the
    // other. For account 7, a link from 3 to 7 comes from the second half, with other 3 and asked
    // 0. Messages are counted for accepted links alone.
    Query q = db_->query(VH_LINK_ROW("addressee_id", "1") "WHERE l.requester_id = ?1 UNION ALL "
                         VH_LINK_ROW("requester_id", "0") "WHERE l.addressee_id = ?1",
                         account_id);
#undef VH_LINK_ROW
    FriendListCache::List list;
    list.reserve(64);
    // The braces fill Link by position: id, other account, creation time, unread count, whether
    // the owner asked, accepted, then the two favourite marks. That is the column order of
    // VH_LINK_ROW.
    while (q.step())
      list.push_back(FriendListCache::Link{q.int64(0), q.int64(1), q.int64(2), q.int64(3), q.boolean(4), q.boolean(5),
                                           q.boolean(6), q.boolean(7)});
    // Runs parallel to list: others[i] belongs to list[i]. The pointers lead into the cache while
    // keep_account goes on adding to it, so the cache must not move an account it already holds.
    std::vector<const ListedAccount*> others;
    others.reserve(list.size());
    size_t shown = 0;
    for (const FriendListCache::Link& l : list) {
      const ListedAccount* other = friends_.account(l.other_id);
      if (!other) {
        Query a = db_->query("SELECT id, pseudo, xp, king FROM accounts WHERE id = ?", l.other_id);
        if (a.step()) {
          friends_.keep_account(ListedAccount{a.int64(0), a.text(1), a.int64(2), a.text(3)});
          // Asked for again to get the cache's own copy, as the account handed over was a
          // temporary.
          other = friends_.account(l.other_id);
        }
      }
      others.push_back(other);  // null: no such account, the link is not listed
      shown += other != nullptr;
    }
    // Sorted here rather than by SQLite's sorter: the owner's favourites
    // first, then in the order of the pseudo column's NOCASE collation,
    // then by link. Each row's key is made once: a mark of the favourite,
    // then the pseudo folded as the collation folds it.
    std::vector<std::string> keys(list.size());
    // Holds indexes into list, so the sort moves small numbers instead of rows and strings.
    std::vector<uint32_t> order;
    order.reserve(shown);
    for (uint32_t i = 0; i < list.size(); ++i) {
      // A link without its other account gets no entry in order, and so drops out of the kept list
      // too. Its key stays empty and is not compared.
      if (!others[i]) continue;
      const FriendListCache::Link& l = list[i];
      // The owner's own mark decides, not the other side's: the requester's if the owner asked,
      // the addressee's if not.
      keys[i] = nocase_key(l.owner_asked ? l.requester_favourite : l.addressee_favourite, others[i]->pseudo);
      order.push_back(i);
    }
    // std::string compares bytes as unsigned, so letters beyond ASCII come after the ASCII ones,
    // as in SQLite. NOCASE can give two pseudos the same key, and std::sort does not keep the
    // order of equals, so the link id decides then.
    std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
      if (const int c = keys[x].compare(keys[y]); c != 0) return c < 0;
      return list[x].id < list[y].id;
    });
    FriendListCache::List sorted;
    sorted.reserve(order.size());
    for (uint32_t i : order) sorted.push_back(list[i]);
    friends_.keep_list(account_id, std::move(sorted));
    // sorted has been moved from, so the list is fetched back from the cache. It is used below
    // without a null test, which relies on keep_list having stored it.
    kept = friends_.list(account_id);
  }
  std::vector<FriendRow> out;
  out.reserve(kept->size());
  for (const FriendListCache::Link& l : *kept) {
    // The account's fields are looked up on each call instead of being copied into the kept list,
    // so a new xp handed over by update_account can show without the links being read again.
    const ListedAccount* other = friends_.account(l.other_id);
    if (!other) {
      // Every account of a kept list is kept with it; should one be
      // missing all the same, everything is read again.
      friends_.forget_all();
      // kept and l refer to what was just forgotten, so neither may be used from here on. The rows
      // built so far are dropped and the call starts over, this time reading from the database.
      return links_of(account_id);
    }
    FriendRow& r = out.emplace_back();
    r.link.id = l.id;
    // Turns the owner's view back into the stored direction: for owner 7 and other 3 with
    // owner_asked false, the requester is 3 and the addressee 7.
    r.link.requester_id = l.owner_asked ? account_id : l.other_id;
    r.link.addressee_id = l.owner_asked ? l.other_id : account_id;
    r.link.accepted = l.accepted;
    r.link.requester_favourite = l.requester_favourite;
    r.link.addressee_favourite = l.addressee_favourite;
    r.link.created_at = l.created_at;
    r.other = *other;
    r.unread = l.unread;
  }
  return out;
}

// Looks for outside writes first, so the stamp is taken after any forgetting they call for and not
// before.
uint64_t SqliteStore::links_stamp(int64_t account_id) {
  check_outside_writes();
  return friends_.stamp(account_id);
}

// ---------------------------------------------------------------------------
// Blocks

std::optional<int64_t> SqliteStore::block_id(int64_t blocker_id, int64_t blocked_id) {
  // Looks in one direction: that 3 blocked 7 says nothing about 7 blocking 3. blocked_either tests
  // both.
  Query q = db_->query("SELECT id FROM blocks WHERE blocker_id = ? AND blocked_id = ?", blocker_id, blocked_id);
  if (!q.step()) return std::nullopt;
  return q.int64(0);
}

int64_t SqliteStore::add_block(int64_t blocker_id, int64_t blocked_id, int64_t now) {
  db_->query("INSERT INTO blocks (blocker_id, blocked_id, created_at) VALUES (?, ?, ?)", blocker_id, blocked_id, now)
      .run();
  return db_->last_insert_id();
}

// The blocker is part of the condition, so an account cannot lift another's block by its id. Such
// an attempt returns false, just as an unknown id does.
bool SqliteStore::delete_block(int64_t id, int64_t blocker_id) {
  db_->query("DELETE FROM blocks WHERE id = ? AND blocker_id = ?", id, blocker_id).run();
  return sqlite3_changes(db_->handle()) > 0;
}

// The ids are collected first and their query ended, then each account is read with a query of its
// own. A block whose account no longer exists is left out.
std::vector<BlockRow> SqliteStore::blocks_of(int64_t blocker_id) {
  std::vector<std::pair<int64_t, int64_t>> ids;
  {
    Query q = db_->query("SELECT id, blocked_id FROM blocks WHERE blocker_id = ? ORDER BY id", blocker_id);
    while (q.step()) ids.emplace_back(q.int64(0), q.int64(1));
  }
  std::vector<BlockRow> out;
  for (const auto& [id, blocked] : ids)
    if (auto a = account_by_id(blocked)) out.push_back(BlockRow{id, std::move(*a)});
  return out;
}

// One row in either direction is enough, and the answer does not depend on the order of a and b.
bool SqliteStore::blocked_either(int64_t a, int64_t b) {
  Query q = db_->query("SELECT 1 FROM blocks WHERE (blocker_id = ?1 AND blocked_id = ?2) "
                       "OR (blocker_id = ?2 AND blocked_id = ?1) LIMIT 1",
                       a, b);
  return q.step();
}

// ---------------------------------------------------------------------------
// Direct messages

int64_t SqliteStore::add_message(int64_t from_id, int64_t to_id, const std::string& body, int64_t now) {
  // The receiver's list alone changes: unread counts the messages sent to a list's owner, so the
  // sender's own list shows the same as before.
  friends_.written(to_id);  // its unread count
  db_->query("INSERT INTO direct_messages (from_id, to_id, body, sent_at) VALUES (?, ?, ?, ?)", from_id, to_id, body,
             now)
      .run();
  return db_->last_insert_id();
}

// Messages from a to b and from b to a form one thread, since both give the same min and max. The
// join supplies the sender's pseudo, as it is now and not as it was when the message was sent.
std::vector<MessageRow> SqliteStore::thread(int64_t a, int64_t b, int64_t limit) {
  // The pair's index gives the latest messages first without reading the rest.
  return all_messages(db_->query("SELECT m.id, m.from_id, acc.pseudo, m.body, m.sent_at, m.seen FROM direct_messages m "
                                 "JOIN accounts acc ON acc.id = m.from_id "
                                 "WHERE min(m.from_id, m.to_id) = min(?1, ?2) AND max(m.from_id, m.to_id) = max(?1, ?2) "
                                 "ORDER BY m.id DESC LIMIT ?3",
                                 a, b, limit),
                      true);
}

// Marks what other_id sent to reader_id, not the other direction. The reader's kept list holds the
// old unread count, so it is reported as written; the seen = 0 test spares messages already read
// another write.
void SqliteStore::mark_seen(int64_t reader_id, int64_t other_id) {
  friends_.written(reader_id);
  db_->query("UPDATE direct_messages SET seen = 1 WHERE to_id = ? AND from_id = ? AND seen = 0", reader_id, other_id)
      .run();
}

// Counts unread messages whose sender is a friend at this moment; those from a former friend or a
// pending request do not count. EXISTS looks for a link without joining it, so a message counts
// once.
int64_t SqliteStore::unread_from_friends(int64_t account_id) {
  Query q = db_->query("SELECT COUNT(*) FROM direct_messages m WHERE m.to_id = ?1 AND m.seen = 0 AND EXISTS "
                       "(SELECT 1 FROM friend_links l WHERE l.accepted = 1 AND "
                       "min(l.requester_id, l.addressee_id) = min(?1, m.from_id) AND "
                       "max(l.requester_id, l.addressee_id) = max(?1, m.from_id))",
                       account_id);
  return q.step() ? q.int64(0) : 0;
}

// ---------------------------------------------------------------------------
// Squads

int64_t SqliteStore::create_squad(const SquadRow& s) {
  // Writes the squad's row alone. leader_id does not make the leader a member: squads_of and
  // squad_members go by squad_members rows, which add_squad_member creates.
  db_->query("INSERT INTO squads (size, name, leader_id, wins, losses, created_at) VALUES (?, ?, ?, ?, ?, ?)", s.size,
             s.name, s.leader_id, s.wins, s.losses, s.created_at)
      .run();
  return db_->last_insert_id();
}

std::optional<SquadRow> SqliteStore::squad_by_id(int64_t id) {
  Query q = db_->query("SELECT " VH_SQUAD_COLUMNS " FROM squads WHERE id = ?", id);
  if (!q.step()) return std::nullopt;
  return read_squad(q);
}

// size and created_at are not written: changes to them in the given row are ignored.
void SqliteStore::update_squad(const SquadRow& s) {
  db_->query("UPDATE squads SET name = ?, leader_id = ?, wins = ?, losses = ? WHERE id = ?", s.name, s.leader_id,
             s.wins, s.losses, s.id)
      .run();
}

// SQLite carries out the cascade just on connections where foreign keys are switched on.
void SqliteStore::delete_squad(int64_t id) {
  // Members and messages go with it (ON DELETE CASCADE).
  db_->query("DELETE FROM squads WHERE id = ?", id).run();
}

// seq is one more than the highest in the squad: 1 for the first member, 5 after 1, 2 and 4. So
// members keep the order in which they joined, even when some have left. COALESCE turns the NULL
// of an empty squad or thread into 0.
void SqliteStore::add_squad_member(int64_t squad_id, int64_t account_id, int64_t now) {
  // A new member has read nothing that was written before he came.
  db_->query("INSERT INTO squad_members (squad_id, account_id, joined_at, seq, read_up_to) VALUES (?1, ?2, ?3, "
             "(SELECT COALESCE(MAX(seq), 0) + 1 FROM squad_members WHERE squad_id = ?1), "
             "(SELECT COALESCE(MAX(id), 0) FROM squad_messages WHERE squad_id = ?1))",
             squad_id, account_id, now)
      .run();
}

// The other members keep their seq, so gaps are normal. The squad's leader_id is not touched, even
// if it names the account that leaves.
void SqliteStore::remove_squad_member(int64_t squad_id, int64_t account_id) {
  db_->query("DELETE FROM squad_members WHERE squad_id = ? AND account_id = ?", squad_id, account_id).run();
}

std::vector<SquadMemberRow> SqliteStore::squad_members(int64_t squad_id) {
  std::vector<SquadMemberRow> out;
  // Runs parallel to out, so that the accounts can be loaded once the member query has ended.
  std::vector<int64_t> ids;
  {
    Query q = db_->query("SELECT account_id, seq, read_up_to FROM squad_members WHERE squad_id = ? ORDER BY seq",
                         squad_id);
    while (q.step()) {
      SquadMemberRow m;
      m.squad_id = squad_id;
      ids.push_back(q.int64(0));
      m.seq = q.int64(1);
      m.read_up_to = q.int64(2);
      out.push_back(std::move(m));
    }
  }
  for (size_t i = 0; i < out.size(); ++i) {
    if (auto a = account_by_id(ids[i])) out[i].account = std::move(*a);
    // Set after the account is moved in, because that assignment replaces all its fields. If the
    // account was not found, the member is still listed, with its id and otherwise default fields.
    out[i].account.id = ids[i];
  }
  return out;
}

std::vector<SquadRow> SqliteStore::squads_of(int64_t account_id) {
  // The columns are written out with their table, since the bare names of VH_SQUAD_COLUMNS could
  // be ambiguous in the join. Their order has to stay that of the macro, for read_squad.
  Query q = db_->query("SELECT s.id, s.size, s.name, s.leader_id, s.wins, s.losses, s.created_at FROM squads s "
                       "JOIN squad_members m ON m.squad_id = s.id WHERE m.account_id = ? ORDER BY s.id",
                       account_id);
  std::vector<SquadRow> out;
  while (q.step()) out.push_back(read_squad(q));
  return out;
}

int64_t SqliteStore::add_squad_message(int64_t squad_id, int64_t from_id, const std::string& body, int64_t now) {
  db_->query("INSERT INTO squad_messages (squad_id, from_id, body, sent_at) VALUES (?, ?, ?, ?)", squad_id, from_id,
             body, now)
      .run();
  return db_->last_insert_id();
}

// The query has no seen column, hence the false: each message comes back marked as seen, and what
// is unread is told by squad_unread instead.
std::vector<MessageRow> SqliteStore::squad_thread(int64_t squad_id, int64_t limit) {
  return all_messages(db_->query("SELECT m.id, m.from_id, a.pseudo, m.body, m.sent_at FROM squad_messages m "
                                 "JOIN accounts a ON a.id = m.from_id WHERE m.squad_id = ? ORDER BY m.id DESC LIMIT ?",
                                 squad_id, limit),
                      false);
}

// Counts what others wrote after the member's mark: with read_up_to 10 and messages 11 (his own),
// 12 and 13, the answer is 2. For an account that is not a member the inner SELECT gives NULL, no
// id is greater than that, and the count is 0.
int64_t SqliteStore::squad_unread(int64_t squad_id, int64_t account_id) {
  Query q = db_->query("SELECT COUNT(*) FROM squad_messages WHERE squad_id = ?1 AND from_id <> ?2 AND id > "
                       "(SELECT read_up_to FROM squad_members WHERE squad_id = ?1 AND account_id = ?2)",
                       squad_id, account_id);
  return q.step() ? q.int64(0) : 0;
}

// Moves the mark to the squad's latest message, or to 0 if there is none, after which squad_unread
// gives 0 until someone else writes. For an account outside the squad no row matches and nothing
// changes.
void SqliteStore::mark_squad_read(int64_t squad_id, int64_t account_id) {
  db_->query("UPDATE squad_members SET read_up_to = "
             "(SELECT COALESCE(MAX(id), 0) FROM squad_messages WHERE squad_id = ?1) "
             "WHERE squad_id = ?1 AND account_id = ?2",
             squad_id, account_id)
      .run();
}

}  // namespace vh::backend
