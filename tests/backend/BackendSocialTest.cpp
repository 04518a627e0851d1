// The backend's social side against the real service: friends and their
// limits, messages and the counts they raise, blocks, squads queued and
// seated together, private lobbies with their rights and a match against
// bots, and the bounds that keep one account from degrading the others
// (message pace, thread tails, idle lobbies, throttled lobbies and codes,
// capped requests). Cases that take two or three accounts use one service
// each.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/Value.h"
#include "net/NetClient.h"
#include "tests/BackendTestSupport.h"
#include "tests/HttpTestClient.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace testing_support;

/// One signed-in guest.
struct Player {
  // The session token that the call helpers hand to the backend, so each request acts as this
  // account.
  std::string token;
  // The public name. Requests name the other player by it, and replies are compared against it.
  std::string pseudo;
};

// GoogleTest builds a new fixture object for each test, so every case here gets its own backend
// and its own accounts. Cases that need other options or several addresses use plain TEST and
// build a Backend themselves.
class BackendSocial : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so a service without a port gives
  // one failure with the child's description instead of a string of failed calls.
  void SetUp() override { ASSERT_NE(backend.port(), 0) << backend.child().describe(); }

  // Signs in a guest on each call and keeps only the token and the pseudo. A test that needs the
  // friend code reads it from the service later.
  Player player() {
    auto [token, user] = backend.guest();
    return Player{token, read_text(user, "pseudo")};
  }
  // An omitted body is passed on as a default Value, which is how the GET and DELETE calls below
  // go out.
  HttpReply call(const Player& p, const std::string& method, const std::string& path, const Value& body = Value()) {
    return backend.call(method, path, body, p.token);
  }
  /// Two players who are friends.
  std::pair<Player, Player> friends() {
    // The first player asks and the second accepts, so callers get the asker first. The checks are
    // EXPECT because the ASSERT macros return nothing and cannot be used in a function that
    // returns a pair. A failure here is reported, but the calling test goes on.
    Player a = player(), b = player();
    const HttpReply req = call(a, "POST", "/friends/request", Value{{"pseudo", b.pseudo}});
    EXPECT_EQ(req.status, 200) << req.body;
    // The link's id comes from the asker's reply. If that reply lacks one, id 0 is sent and the
    // status check on this line reports it.
    EXPECT_EQ(call(b, "POST", "/friends/accept", Value{{"id", read_whole(req.json, "id", 0)}}).status, 200);
    return {a, b};
  }
  /// A refusal: a 4xx with an error text.
  static void refused(const HttpReply& r, int status, const std::string& error, const std::string& what) {
    // Both checks are non-fatal, so a table of cases runs to its end, and "what" tells which row
    // failed. The error text is compared whole: rewording a message in the service breaks these
    // tests.
    EXPECT_EQ(r.status, status) << what << ": " << r.body;
    EXPECT_EQ(r.error(), error) << what;
  }

  // Made with default options, so the fixture's cases meet the service's ordinary limits, such as
  // ten messages in a burst.
  Backend backend;
};

/// The pseudos of a list of friend rows.
std::vector<std::string> pseudos(const Value& rows) {
  // Order is kept, so comparing the result with a vector checks the order and the absence of extra
  // rows as well as the names.
  std::vector<std::string> out;
  // A missing or mistyped list gives an empty result, and the caller's comparison then shows which
  // names were expected.
  if (rows.is_array())
    for (const Value& r : rows) out.push_back(read_text(r, "pseudo"));
  return out;
}

// --- friends and messages -----------------------------------------------------------------------------

TEST_F(BackendSocial, ARequestAcceptedThenMessagesExchangedWithRealCounts) {
  // Follows one friendship from request to removal. The steps build on each other: the link id
  // read from b's incoming list serves to accept it and, at the end, to delete it, and the unread
  // counts add up from the messages sent just before.
  Player a = player(), b = player();
  const HttpReply req = call(a, "POST", "/friends/request", Value{{"pseudo", b.pseudo}});
  ASSERT_EQ(req.status, 200) << req.body;
  // The answer is "pending" because b has not asked a. When the other side has already asked, the
  // same call answers "accepted".
  EXPECT_EQ(read_text(req.json, "status"), "pending");
  // b sees the request, and so does his badge.
  const Value fb = call(b, "GET", "/friends").json;
  // Comparing with a one-element vector also proves that no other request is listed.
  EXPECT_EQ(pseudos(member(fb, "incoming")), std::vector<std::string>{a.pseudo});
  EXPECT_EQ(pseudos(member(call(a, "GET", "/friends").json, "outgoing")), std::vector<std::string>{b.pseudo});
  // The reply carries the limit itself. It is the same eighteen that the favourites test fills up.
  EXPECT_TRUE(same_value(member(fb, "max"), 18));
  // The whole object is compared, so the total must be the sum of its parts: 0 messages + 1
  // request + 0 invites = 1.
  EXPECT_TRUE(same_value(call(b, "GET", "/notifications").json,
                         Value{{"messages", 0}, {"requests", 1}, {"invites", 0}, {"total", 1}}));
  // Before they are friends there is no thread.
  refused(call(a, "POST", "/messages", Value{{"pseudo", b.pseudo}, {"body", "salut"}}), 404,
          "conversation introuvable : vous n'êtes pas amis", "message before accepting");

  // Read from b's own list, as a client would do it, and not from the reply a got. Both must name
  // the same link for the accept to work.
  const int64_t link = read_whole(member(fb, "incoming")[0], "id", 0);
  ASSERT_EQ(call(b, "POST", "/friends/accept", Value{{"id", link}}).status, 200);
  const Value fa = call(a, "GET", "/friends").json;
  ASSERT_EQ(pseudos(member(fa, "friends")), std::vector<std::string>{b.pseudo});
  const Value& row = member(fa, "friends")[0];
  // Only the presence of these keys is checked. The values of "online" and "status" are looked at
  // just below.
  for (const char* key : {"id", "pseudo", "king", "level", "online", "status", "favourite", "unread"})
    EXPECT_TRUE(has_key(row, key)) << key << " in " << row.dump();
  // The fallback is the opposite of the expected value, so a missing field fails instead of
  // passing by accident. The other read_bool and read_whole checks follow the same pattern.
  EXPECT_TRUE(read_bool(row, "online", false)) << "b has just called the service";
  EXPECT_EQ(read_text(row, "status"), "online");

  // The spaces around the text are deliberate: the thread must give it back trimmed.
  ASSERT_EQ(call(a, "POST", "/messages", Value{{"pseudo", b.pseudo}, {"body", "  Salut, on joue ?  "}}).status, 200);
  ASSERT_EQ(call(a, "POST", "/messages", Value{{"pseudo", b.pseudo}, {"body", ":gg:"}}).status, 200);
  // It has the shape of an emote but no catalogue entry, so it is accepted as ordinary text and
  // its "emote" field stays null.
  ASSERT_EQ(call(a, "POST", "/messages", Value{{"pseudo", b.pseudo}, {"body", ":nope:"}}).status, 200);
  // Three sends give 3 messages, and the accepted request has dropped out of the count, so the
  // total is 3 + 0 + 0.
  EXPECT_TRUE(same_value(call(b, "GET", "/notifications").json,
                         Value{{"messages", 3}, {"requests", 0}, {"invites", 0}, {"total", 3}}));
  const Value fb2 = call(b, "GET", "/friends").json;
  // The sum over all friends and the friend's own row agree here because b has just one friend.
  EXPECT_TRUE(same_value(member(fb2, "unread_total"), 3));
  EXPECT_TRUE(same_value(member(member(fb2, "friends")[0], "unread"), 3));

  // b reads the thread, asking with another case: "with" is what he asked.
  std::string asked = a.pseudo;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  for (char& ch : asked) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const HttpReply thread = call(b, "GET", "/messages/" + asked);
  ASSERT_EQ(thread.status, 200) << thread.body;
  // "with" echoes the lower-case text that was asked for, while "from" below gives the pseudo as
  // registered. This proves that the lookup ignores case without rewriting the stored name.
  EXPECT_EQ(read_text(thread.json, "with"), asked);
  const Value& msgs = member(thread.json, "messages");
  ASSERT_EQ(msgs.size(), 3u);
  // Index 0 is the first message sent, so a thread runs from oldest to newest. The checks on
  // indexes 1 and 2 rely on that order.
  EXPECT_EQ(read_text(msgs[0], "body"), "Salut, on joue ?");
  EXPECT_EQ(read_text(msgs[0], "from"), a.pseudo);
  EXPECT_FALSE(read_bool(msgs[0], "mine", true));
  EXPECT_TRUE(member(msgs[0], "emote").is_null());
  // regex_match has to cover the whole text, so fractions of a second or an offset other than Z
  // would fail.
  EXPECT_TRUE(std::regex_match(read_text(msgs[0], "at"), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
      << read_text(msgs[0], "at");
  EXPECT_EQ(read_text(msgs[1], "emote"), "gg") << "a catalogue emote's token";
  EXPECT_TRUE(member(msgs[2], "emote").is_null()) << "not a catalogue id";
  // Reading the thread is what cleared the count; no separate call marks it read. The fallback of
  // -1 keeps a missing "total" from passing as 0.
  EXPECT_EQ(read_whole(call(b, "GET", "/notifications").json, "total", -1), 0) << "read now";

  ASSERT_EQ(call(b, "POST", "/messages", Value{{"pseudo", a.pseudo}, {"body", "Oui !"}}).status, 200);
  // Held by value because the reply it is taken from is a temporary that ends with this statement.
  const Value back = member(call(a, "GET", "/messages/" + b.pseudo).json, "messages");
  ASSERT_EQ(back.size(), 4u);
  // "mine" depends on who reads. Index 0, which was false for b, is true for a, and index 3,
  // written by b, is false for a.
  EXPECT_TRUE(read_bool(back[0], "mine", false));
  EXPECT_FALSE(read_bool(back[3], "mine", true));
  EXPECT_EQ(read_text(back[3], "from"), b.pseudo);

  // Removed from friends, the thread is gone for both.
  ASSERT_EQ(call(a, "DELETE", "/friends/" + std::to_string(link)).status, 200);
  // The delete came from a and the check is made as b, so one side is enough to end the friendship
  // for both.
  EXPECT_EQ(call(b, "GET", "/messages/" + a.pseudo).status, 404);
  EXPECT_TRUE(member(call(b, "GET", "/friends").json, "friends").empty());
}

// When both ask, the second request acts as an acceptance. Without that rule two pending links
// would face each other, and each player would wait for the other.
TEST_F(BackendSocial, TwoRequestsBetweenTheSamePlayersMakeThemFriendsAtOnce) {
  Player a = player(), b = player();
  ASSERT_EQ(read_text(call(a, "POST", "/friends/request", Value{{"pseudo", b.pseudo}}).json, "status"), "pending");
  const HttpReply back = call(b, "POST", "/friends/request", Value{{"pseudo", a.pseudo}});
  ASSERT_EQ(back.status, 200) << back.body;
  EXPECT_EQ(read_text(back.json, "status"), "accepted");
  EXPECT_EQ(pseudos(member(call(a, "GET", "/friends").json, "friends")), std::vector<std::string>{b.pseudo});
  // The first request must not linger in b's list once it has been turned into a friendship.
  EXPECT_TRUE(member(call(b, "GET", "/friends").json, "incoming").empty());
  // A friend code finds the player too.
  Player c = player();
  // The code is shown to its owner in his own account data, so it is fetched with c's token.
  const std::string code =
      read_text(object_at(backend.call("GET", "/me", Value(), c.token).json, "user"), "friend_code");
  // The code travels in the same "pseudo" field as a name. The reply carries the pseudo of the
  // player found, which is what shows that the code led to c.
  const HttpReply by_code = call(a, "POST", "/friends/request", Value{{"pseudo", code}});
  EXPECT_EQ(read_text(by_code.json, "pseudo"), c.pseudo) << by_code.body;
}

// Walks one pair of players through the relations self, none, outgoing, incoming, friend and
// blocked, reading the profile again from the service at each step.
TEST_F(BackendSocial, AProfileTellsTheViewersRelationWithItsPlayer) {
  Player a = player(), b = player();
  // Takes the viewer first and the viewed player second. Each use is a new request, so nothing
  // from an earlier step is reused.
  auto profile = [&](const Player& viewer, const Player& of) {
    return object_at(call(viewer, "GET", "/players/" + of.pseudo).json, "player");
  };
  auto relation = [&](const Player& viewer, const Player& of) { return read_text(profile(viewer, of), "relation"); };
  EXPECT_EQ(relation(a, a), "self");
  EXPECT_EQ(relation(a, b), "none");
  const int64_t link = read_whole(call(a, "POST", "/friends/request", Value{{"pseudo", b.pseudo}}).json, "id", 0);
  EXPECT_EQ(relation(a, b), "outgoing");
  EXPECT_EQ(relation(b, a), "incoming");
  // The profile carries the same id that the request returned, so a client can accept from the
  // profile page without loading the friends list.
  EXPECT_TRUE(same_value(member(profile(b, a), "link_id"), link)) << "what accepting sends";
  ASSERT_EQ(call(b, "POST", "/friends/accept", Value{{"id", link}}).status, 200);
  EXPECT_EQ(relation(a, b), "friend");
  const Value seen = profile(a, b);
  // Read as a friend of b: his presence and his friend code are both in the profile.
  EXPECT_TRUE(read_bool(seen, "online", false));
  EXPECT_FALSE(read_text(seen, "friend_code").empty());
  const int64_t block = read_whole(call(a, "POST", "/friends/block", Value{{"pseudo", b.pseudo}}).json, "id", 0);
  EXPECT_EQ(relation(a, b), "blocked");
  EXPECT_TRUE(same_value(member(profile(a, b), "block_id"), block)) << "what unblocking sends";
  // The relation is "none" and no longer "friend", so b can tell that the friendship ended but not
  // that there is a block.
  EXPECT_EQ(relation(b, a), "none") << "a block is not told to the one blocked";
}

// Takes a snapshot of the friend lists, sends a table of requests that must be refused, then
// compares the lists with the snapshot. The rows are independent because each of them has to leave
// the state as it was.
TEST_F(BackendSocial, RefusalsChangeNothing) {
  auto [a, b] = friends();
  Player c = player();
  // This request from a to c stays pending throughout. It gives the table a link that a may not
  // accept himself and that b has no part in.
  const HttpReply pending = call(a, "POST", "/friends/request", Value{{"pseudo", c.pseudo}});
  const int64_t pending_id = read_whole(pending.json, "id", 0);
  const int64_t friends_id = read_whole(member(call(a, "GET", "/friends").json, "friends")[0], "id", 0);
  // Taken after the pending request, so that request belongs to the expected state.
  const Value before_a = call(a, "GET", "/friends").json, before_c = call(c, "GET", "/friends").json;

  // One refused call with the exact status and text it must get.
  struct Case {
    const char* what;
    // Points to one of the players above, which outlive the table.
    const Player* who;
    const char* method;
    std::string path;
    Value body;
    int status;
    std::string error;
  };
  // The limits are tried one step past the edge: 501 characters against 500. Some literals are
  // split after a hex escape on purpose, since such an escape takes in every hex digit that
  // follows: "\x85b" would be read as one escape, while "\x85" "b" is two characters.
  const std::vector<Case> cases{
      {"ask oneself", &a, "POST", "/friends/request", Value{{"pseudo", a.pseudo}}, 400, "tu ne peux pas t'ajouter toi-même"},
      {"ask nobody", &a, "POST", "/friends/request", Value{{"pseudo", "Personne"}}, 404, "joueur introuvable"},
      {"ask a friend", &a, "POST", "/friends/request", Value{{"pseudo", b.pseudo}}, 409, "vous êtes déjà amis"},
      {"ask twice", &a, "POST", "/friends/request", Value{{"pseudo", c.pseudo}}, 409, "demande déjà envoyée"},
      {"accept one's own request", &a, "POST", "/friends/accept", Value{{"id", pending_id}}, 404, "demande introuvable"},
      {"accept another's link", &b, "POST", "/friends/accept", Value{{"id", pending_id}}, 404, "demande introuvable"},
      {"remove another's link", &b, "DELETE", "/friends/" + std::to_string(pending_id), Value(), 404, "lien introuvable"},
      {"remove by a word", &a, "DELETE", "/friends/abc", Value(), 404, "lien introuvable"},
      {"favourite a stranger", &a, "POST", "/friends/favourite", Value{{"pseudo", c.pseudo}, {"favourite", true}}, 404,
       "ami introuvable"},
      {"favourite not a boolean", &a, "POST", "/friends/favourite", Value{{"pseudo", b.pseudo}, {"favourite", 1}}, 400,
       "champ invalide : favourite"},
      {"unblock another's block", &c, "DELETE", "/friends/block/1", Value(), 404, "blocage introuvable"},
      {"read a stranger's thread", &c, "GET", "/messages/" + a.pseudo, Value(), 404,
       "conversation introuvable : vous n'êtes pas amis"},
      {"read a thread of nobody", &a, "GET", "/messages/Personne", Value(), 404, "conversation introuvable"},
      {"empty message", &a, "POST", "/messages", Value{{"pseudo", b.pseudo}, {"body", "   "}}, 400, "message vide"},
      {"message too long", &a, "POST", "/messages", Value{{"pseudo", b.pseudo}, {"body", std::string(501, 'x')}}, 400,
       "message trop long (500 caractères au plus)"},
      {"control characters", &a, "POST", "/messages", Value{{"pseudo", b.pseudo}, {"body", "a\x01"}}, 400,
       "texte invalide"},
      {"no body field", &a, "POST", "/messages", Value{{"pseudo", b.pseudo}}, 400, "champ manquant : body"},
      // C1 controls: U+0085 is a line break, U+009B a terminal escape.
      {"a C1 line break", &a, "POST", "/messages", Value{{"pseudo", b.pseudo}, {"body", "a\xc2\x85" "b"}}, 400,
       "texte invalide"},
      {"a C1 escape", &a, "POST", "/messages", Value{{"pseudo", b.pseudo}, {"body", "\xc2\x9b" "31m"}}, 400,
       "texte invalide"},
      // Bodies that show nothing: zero-width spaces; a word joiner, a byte
      // order mark and spaces; a soft hyphen; a variation selector.
      {"zero-width spaces", &a, "POST", "/messages",
       Value{{"pseudo", b.pseudo}, {"body", "\xe2\x80\x8b\xe2\x80\x8b\xe2\x80\x8b"}}, 400, "message vide"},
      {"joiners and spaces", &a, "POST", "/messages",
       Value{{"pseudo", b.pseudo}, {"body", " \xe2\x81\xa0 \xef\xbb\xbf "}}, 400, "message vide"},
      {"a soft hyphen", &a, "POST", "/messages", Value{{"pseudo", b.pseudo}, {"body", "\xc2\xad"}}, 400,
       "message vide"},
      {"a variation selector", &a, "POST", "/messages", Value{{"pseudo", b.pseudo}, {"body", "\xef\xb8\x8f"}}, 400,
       "message vide"},
  };
  // The checks inside are non-fatal, so one wrong refusal does not hide the rows after it.
  for (const Case& k : cases) refused(call(*k.who, k.method, k.path, k.body), k.status, k.error, k.what);
  // 500 characters, accented ones counted as one each, pass.
  std::string longest;
  // In UTF-8 this letter takes two bytes, so the body is 500 characters but 1000 bytes. A limit
  // counted in bytes would refuse it.
  for (int i = 0; i < 500; ++i) longest += "é";
  EXPECT_EQ(call(a, "POST", "/messages", Value{{"pseudo", b.pseudo}, {"body", longest}}).status, 200);
  // Invisible characters beside visible ones are kept: a family emoji is
  // joined by zero-width joiners.
  EXPECT_EQ(call(a, "POST", "/messages",
                 Value{{"pseudo", b.pseudo}, {"body", "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9"}})
                .status,
            200);
  // For c the whole reply must be identical: his incoming request is still there and nothing has
  // been added.
  EXPECT_TRUE(same_value(call(c, "GET", "/friends").json, before_c));
  const Value after_a = call(a, "GET", "/friends").json;
  EXPECT_EQ(pseudos(member(after_a, "outgoing")), pseudos(member(before_a, "outgoing")));
  // The id is compared as well as the name, because a request deleted and made again would show
  // the same pseudo under another link.
  EXPECT_EQ(read_whole(member(after_a, "outgoing")[0], "id", 0), pending_id);
  EXPECT_EQ(read_whole(member(after_a, "friends")[0], "id", 0), friends_id);
  // Both favourite rows of the table were refused, so b must still be unmarked.
  EXPECT_FALSE(read_bool(member(after_a, "friends")[0], "favourite", true));
}

// Fills one list to its limit of eighteen, tries to pass the limit from both sides, then marks a
// friend and looks at the order.
TEST_F(BackendSocial, FavouritesComeFirstAndTheListHoldsEighteenFriends) {
  Player me = player();
  std::vector<Player> others;
  // Eighteen to fill the list and one more, others[18], to go over it.
  for (int i = 0; i < 19; ++i) others.push_back(player());
  for (int i = 0; i < 18; ++i) {
    // The others ask and "me" accepts, so the limit is reached through accepted requests alone.
    const HttpReply r = call(others[i], "POST", "/friends/request", Value{{"pseudo", me.pseudo}});
    ASSERT_EQ(r.status, 200) << r.body;
    ASSERT_EQ(call(me, "POST", "/friends/accept", Value{{"id", read_whole(r.json, "id", 0)}}).status, 200) << i;
  }
  // A nineteenth: neither side can add the other.
  refused(call(me, "POST", "/friends/request", Value{{"pseudo", others[18].pseudo}}), 409,
          "ta liste d'amis est pleine (18 au plus)", "my list is full");
  // The limit counts friendships, not requests. The request is stored, and it is the acceptance
  // that the full list refuses.
  const HttpReply late = call(others[18], "POST", "/friends/request", Value{{"pseudo", me.pseudo}});
  ASSERT_EQ(late.status, 200) << "a request may wait";
  refused(call(me, "POST", "/friends/accept", Value{{"id", read_whole(late.json, "id", 0)}}), 409,
          "ta liste d'amis est pleine (18 au plus)", "accepting past the limit");
  // others[7] sits in the middle of the order of arrival. An order by age, either way round, would
  // put others[0] or others[17] first, so the mark is what must bring him to the top.
  ASSERT_EQ(call(me, "POST", "/friends/favourite", Value{{"pseudo", others[7].pseudo}, {"favourite", true}}).status, 200);
  const Value list = call(me, "GET", "/friends").json;
  // Still eighteen: neither refused attempt left a row behind.
  ASSERT_EQ(member(list, "friends").size(), 18u);
  EXPECT_EQ(read_text(member(list, "friends")[0], "pseudo"), others[7].pseudo);
  EXPECT_TRUE(read_bool(member(list, "friends")[0], "favourite", false));
  // The favourite is mine alone.
  const Value theirs = call(others[7], "GET", "/friends").json;
  // The other side's list holds only "me". The mark belongs to the one who set it, so this row
  // stays false.
  for (const Value& r : member(theirs, "friends"))
    EXPECT_FALSE(read_bool(r, "favourite", true));
}

// Sets up a thread, a lobby and an invitation between two friends, blocks, and tries every way
// back in from both sides. Then it lifts the block to see what returns.
TEST_F(BackendSocial, ABlockStopsMessagesInvitationsAndRequests) {
  auto [a, b] = friends();
  ASSERT_EQ(call(a, "POST", "/messages", Value{{"pseudo", b.pseudo}, {"body", "avant"}}).status, 200);
  // b owns the lobby, so the invitation that the block must remove comes from the blocked player
  // to the blocker.
  ASSERT_EQ(call(b, "POST", "/private", Value{{"mode", "1v1"}, {"hero", "melee"}}).status, 200);
  ASSERT_EQ(call(b, "POST", "/private/invite", Value{{"pseudo", a.pseudo}}).status, 200);
  // Checked before the block, so the empty list further down proves a removal and not an
  // invitation that was never made.
  EXPECT_EQ(member(call(a, "GET", "/private").json, "invites").size(), 1u);

  // The id in this reply is what lifts the block at the end of the test.
  const HttpReply block = call(a, "POST", "/friends/block", Value{{"pseudo", b.pseudo}});
  ASSERT_EQ(block.status, 200) << block.body;
  const Value fa = call(a, "GET", "/friends").json;
  EXPECT_TRUE(member(fa, "friends").empty()) << "the friendship ends";
  ASSERT_EQ(pseudos(member(fa, "blocked")), std::vector<std::string>{b.pseudo});
  EXPECT_TRUE(member(call(a, "GET", "/private").json, "invites").empty()) << "his invitation is gone";
  refused(call(b, "POST", "/messages", Value{{"pseudo", a.pseudo}, {"body", "hé"}}), 403, "ce joueur est bloqué",
          "the blocked one writes");
  // The block works both ways: the one who set it cannot write either.
  refused(call(a, "POST", "/messages", Value{{"pseudo", b.pseudo}, {"body", "hé"}}), 403, "ce joueur est bloqué",
          "the blocker writes");
  // A blocked thread answers 403, whereas a thread between players who are merely not friends
  // answers 404.
  refused(call(b, "GET", "/messages/" + a.pseudo), 403, "ce joueur est bloqué", "the thread");
  refused(call(b, "POST", "/private/invite", Value{{"pseudo", a.pseudo}}), 403, "ce joueur est bloqué", "invitation");
  // This text differs from the one for messages and does not mention a block.
  refused(call(b, "POST", "/friends/request", Value{{"pseudo", a.pseudo}}), 403, "ce joueur n'accepte pas ta demande",
          "request of the blocked one");
  // The code is read from b's own state, which also shows that his lobby still exists. The code is
  // right, so the refusal can only come from the block.
  refused(call(a, "POST", "/private/join",
               Value{{"code", read_text(object_at(call(b, "GET", "/private").json, "lobby"), "code")}, {"hero", "melee"}}),
          403, "tu ne peux pas rejoindre ce salon", "joining his lobby by its code");
  // The invitation refused above left no trace.
  EXPECT_TRUE(member(call(a, "GET", "/private").json, "invites").empty());

  // Unblocked: a request works again; the old thread comes back with the friendship.
  ASSERT_EQ(call(a, "DELETE", "/friends/block/" + std::to_string(read_whole(block.json, "id", 0))).status, 200);
  EXPECT_TRUE(member(call(a, "GET", "/friends").json, "blocked").empty());
  // Lifting the block does not restore the friendship. It takes a new pair of requests, the second
  // of which is answered with "accepted".
  ASSERT_EQ(call(b, "POST", "/friends/request", Value{{"pseudo", a.pseudo}}).status, 200);
  ASSERT_EQ(read_text(call(a, "POST", "/friends/request", Value{{"pseudo", b.pseudo}}).json, "status"), "accepted");
  // One message, the "avant" sent before the block: the history survived and the refused messages
  // were not stored.
  EXPECT_EQ(member(call(b, "GET", "/messages/" + a.pseudo).json, "messages").size(), 1u);
}

// --- squads ---------------------------------------------------------------------------------------------

/// The squad entries of one section of a squads reply.
Value section(const Value& reply, int64_t size) {
  // Returned by value, since callers pass replies that are temporaries. A size that is not listed
  // gives an empty array, so a caller can test empty() without asking first whether the section
  // exists.
  for (const Value& s : member(reply, "sections"))
    if (read_whole(s, "size", 0) == size) return member(s, "squads");
  return Value::array();
}

// Takes one squad from creation to disbanding and checks three levels of rights along the way: the
// leader manages, a member sees and writes, an outsider is told that the squad does not exist.
TEST_F(BackendSocial, OnlyTheLeaderManagesASquadAndOnlyMembersSeeIt) {
  auto [lead, mate] = friends();
  Player third = player();
  ASSERT_EQ(read_text(call(third, "POST", "/friends/request", Value{{"pseudo", lead.pseudo}}).json, "status"), "pending");
  // The crossed request makes the third player a friend of the leader, but not of the mate.
  ASSERT_EQ(read_text(call(lead, "POST", "/friends/request", Value{{"pseudo", third.pseudo}}).json, "status"), "accepted");
  Player stranger = player();

  // The name is padded to show that it is trimmed. The size alone decides the mode: 3 gives "3v3".
  const HttpReply made = call(lead, "POST", "/squads", Value{{"size", 3}, {"name", "  Les Rois  "}});
  ASSERT_EQ(made.status, 200) << made.body;
  ASSERT_EQ(section(made.json, 3).size(), 1u);
  const Value squad = section(made.json, 3)[0];
  // Kept as text because it goes into the path of every later squad call.
  const std::string id = std::to_string(read_whole(squad, "id", 0));
  EXPECT_EQ(read_text(squad, "name"), "Les Rois");
  EXPECT_EQ(read_text(squad, "mode"), "3v3");
  // One member out of three, so the squad is not complete yet.
  EXPECT_FALSE(read_bool(squad, "complete", true));
  EXPECT_TRUE(read_bool(squad, "is_leader", false));
  EXPECT_TRUE(section(made.json, 2).empty());

  // Being signed in is not enough: a player has to be the leader's friend to be added.
  refused(call(lead, "POST", "/squads/" + id + "/add", Value{{"pseudo", stranger.pseudo}}), 403,
          "seuls tes amis entrent dans tes équipes", "a stranger");
  ASSERT_EQ(call(lead, "POST", "/squads/" + id + "/add", Value{{"pseudo", mate.pseudo}}).status, 200);
  refused(call(lead, "POST", "/squads/" + id + "/add", Value{{"pseudo", mate.pseudo}}), 409, "déjà dans l'équipe",
          "twice");
  // The member sees the squad, but does not manage it.
  const Value seen = section(call(mate, "GET", "/squads").json, 3);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(read_bool(seen[0], "is_leader", true));
  ASSERT_EQ(member(seen[0], "members").size(), 2u);
  // Members come in the order they entered, so the leader is at index 0 and the mate at index 1.
  // "leader" describes the member, while "me" depends on who asks.
  EXPECT_TRUE(read_bool(member(seen[0], "members")[0], "leader", false));
  EXPECT_TRUE(read_bool(member(seen[0], "members")[1], "me", false));
  // The mate tries each of the leader's actions. He is a member, so the refusal is a 403 about his
  // rights. The stranger below gets a 404 instead, which does not confirm that the squad exists.
  for (const auto& [path, body] : std::vector<std::pair<std::string, Value>>{
           {"/name", Value{{"name", "X"}}}, {"/add", Value{{"pseudo", third.pseudo}}},
           {"/kick", Value{{"pseudo", lead.pseudo}}}, {"/disband", Value()}, {"/play", Value()}})
    refused(call(mate, "POST", "/squads/" + id + path, body), 403, "seul le chef gère l'équipe", path);
  // Strangers do not even see it.
  for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
           {"GET", "/messages"}, {"POST", "/name"}, {"DELETE", ""}, {"POST", "/disband"}})
    refused(call(stranger, method, "/squads/" + id + path, method == "POST" ? Value{{"name", "X"}} : Value()), 404,
            "équipe introuvable", "stranger " + method + path);
  refused(call(lead, "POST", "/squads", Value{{"size", 4}, {"name", "X"}}), 400, "une équipe compte 2 ou 3 joueurs",
          "size");
  // 25 characters, one past the limit of 24.
  refused(call(lead, "POST", "/squads/" + id + "/name", Value{{"name", std::string(25, 'n')}}), 400,
          "nom d'équipe trop long (24 caractères au plus)", "long name");

  // The thread: members write and read, with unread counts.
  ASSERT_EQ(call(mate, "POST", "/squads/" + id + "/messages", Value{{"body", "prêt"}}).status, 200);
  // The mate's message counts as unread for the leader, who did not write it.
  EXPECT_TRUE(same_value(member(section(call(lead, "GET", "/squads").json, 3)[0], "unread"), 1));
  const HttpReply thread = call(lead, "GET", "/squads/" + id + "/messages");
  ASSERT_EQ(thread.status, 200);
  EXPECT_TRUE(same_value(member(thread.json, "squad"), read_whole(squad, "id", 0)));
  EXPECT_EQ(read_text(member(thread.json, "messages")[0], "from"), mate.pseudo);
  // Fetching the thread just above has set the count back to 0.
  EXPECT_TRUE(same_value(member(section(call(lead, "GET", "/squads").json, 3)[0], "unread"), 0));

  // Renamed, then the leader leaves: the crown passes to the mate.
  ASSERT_EQ(call(lead, "POST", "/squads/" + id + "/name", Value{{"name", "Trio"}}).status, 200);
  ASSERT_EQ(call(lead, "POST", "/squads/" + id + "/add", Value{{"pseudo", third.pseudo}}).status, 200);
  // Leader, mate and third make three of three.
  EXPECT_TRUE(read_bool(section(call(lead, "GET", "/squads").json, 3)[0], "complete", false));
  const HttpReply kicked = call(lead, "POST", "/squads/" + id + "/kick", Value{{"pseudo", third.pseudo}});
  ASSERT_EQ(kicked.status, 200) << kicked.body;
  EXPECT_TRUE(section(call(third, "GET", "/squads").json, 3).empty());
  // Kicked, he is treated as an outsider, with the same 404 that a stranger gets.
  EXPECT_EQ(call(third, "GET", "/squads/" + id + "/messages").status, 404) << "his thread is gone";
  // DELETE on the squad means leaving it, even for the leader. The squad lives on with the mate,
  // whereas "/disband" below ends it.
  ASSERT_EQ(call(lead, "DELETE", "/squads/" + id).status, 200);
  const Value now_mate = section(call(mate, "GET", "/squads").json, 3);
  ASSERT_EQ(now_mate.size(), 1u);
  EXPECT_EQ(read_text(now_mate[0], "name"), "Trio");
  // This also shows that the rights follow the crown: the disband call just below, refused to him
  // earlier, now works.
  EXPECT_TRUE(read_bool(now_mate[0], "is_leader", false));
  ASSERT_EQ(call(mate, "POST", "/squads/" + id + "/disband").status, 200);
  EXPECT_TRUE(section(call(mate, "GET", "/squads").json, 3).empty());
  EXPECT_EQ(call(mate, "GET", "/squads/" + id + "/messages").status, 404);
}

// Two solo players and a squad of two fill one 2v2. The solos enter the queue before and after the
// squad, so the seats must be shared out by squad and not by order of arrival.
TEST(BackendSquadQueue, ASquadOfTwoIsSeatedOnOneTeamOfOneMatch) {
  Backend backend;
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  // Does what the fixture's player() does, since this test is not part of the fixture.
  auto make = [&] {
    auto [token, user] = backend.guest();
    return Player{token, read_text(user, "pseudo")};
  };
  Player a = make(), b = make(), solo1 = make(), solo2 = make();
  // Only friends can be added to a squad, so the friendship has to come first.
  const HttpReply req = backend.call("POST", "/friends/request", Value{{"pseudo", b.pseudo}}, a.token);
  ASSERT_EQ(backend.call("POST", "/friends/accept", Value{{"id", read_whole(req.json, "id", 0)}}, b.token).status, 200);
  const HttpReply made = backend.call("POST", "/squads", Value{{"size", 2}, {"name", "DUO"}}, a.token);
  const std::string id = std::to_string(read_whole(section(made.json, 2)[0], "id", 0));
  // At this point the squad has one member out of two.
  EXPECT_EQ(backend.call("POST", "/squads/" + id + "/play", Value(), a.token).error(), "l'équipe doit être complète");
  ASSERT_EQ(backend.call("POST", "/squads/" + id + "/add", Value{{"pseudo", b.pseudo}}, a.token).status, 200);

  // One player queues alone first: seated in order, the squad would be
  // split across the two teams.
  const Value join{{"mode", "2v2"}, {"hero", "melee"}, {"ranked", true}};
  // A match needs four players. With solo1 and then the squad there are three, so nobody can be
  // seated before solo2 arrives.
  ASSERT_EQ(backend.call("POST", "/queue", join, solo1.token).status, 200);
  const HttpReply play = backend.call("POST", "/squads/" + id + "/play", Value(), a.token);
  ASSERT_EQ(play.status, 200) << play.body;
  ASSERT_TRUE(member(play.json, "sections").is_array());
  // The other member follows: his queue names the squad.
  const Value qb = backend.call("GET", "/queue", Value(), b.token).json;
  // b has sent no queue request himself: the leader's call put him there.
  EXPECT_EQ(read_text(qb, "status"), "waiting") << qb.dump();
  EXPECT_EQ(read_text(qb, "squad"), "DUO");
  EXPECT_EQ(read_text(qb, "mode"), "2v2");
  ASSERT_EQ(backend.call("POST", "/queue", join, solo2.token).status, 200);

  // Keyed by pseudo, so a player who answers "matched" in several rounds still counts once and the
  // size tells how many have a seat.
  std::map<std::string, Value> seats;
  const std::vector<Player*> everyone{&a, &b, &solo1, &solo2};
  ASSERT_TRUE(wait_until([&] {
    // Every player is asked in each round, because the queue's answer concerns only the caller.
    for (Player* p : everyone) {
      const Value q = backend.call("GET", "/queue", Value(), p->token).json;
      if (read_text(q, "status") == "matched") seats[p->pseudo] = object_at(q, "match");
    }
    return seats.size() == everyone.size();
  }, [] { sleep_ms(100); }, 30)) << backend.child().describe();
  // The reference stays good while seats is used with operator[] below, since a std::map does not
  // move its elements.
  const Value& sa = seats[a.pseudo];
  EXPECT_EQ(read_text(seats[b.pseudo], "ws_url"), read_text(sa, "ws_url"));
  // The two fallbacks differ on purpose: if both replies lacked the field, 0 and -1 would still
  // not compare equal. The team checks use -1 and -2 in the same way.
  EXPECT_EQ(read_whole(seats[b.pseudo], "match_id", 0), read_whole(sa, "match_id", -1)) << "one match";
  EXPECT_EQ(read_whole(seats[b.pseudo], "team", -1), read_whole(sa, "team", -2)) << "one team";
  EXPECT_EQ(read_whole(seats[solo1.pseudo], "team", -1), read_whole(seats[solo2.pseudo], "team", -2));
  // Here the fallbacks are the same, because the check is for a difference: two missing fields
  // would compare equal and fail.
  EXPECT_NE(read_whole(seats[solo1.pseudo], "team", -1), read_whole(sa, "team", -1));
  EXPECT_EQ(read_whole(seats[solo1.pseudo], "match_id", 0), read_whole(sa, "match_id", -1));
  // In the match, friends see the squad playing.
  const Value fa = backend.call("GET", "/friends", Value(), a.token).json;
  ASSERT_EQ(member(fa, "friends").size(), 1u);
  // The friends list shows what the friend is doing. A friend who is merely connected reads
  // "online", while b, now in a ranked match, reads "ranked".
  EXPECT_EQ(read_text(member(fa, "friends")[0], "status"), "ranked");
}

// --- private lobbies ------------------------------------------------------------------------------------

TEST_F(BackendSocial, LobbyRightsAndEveryCallAnsweringTheCallersState) {
  // The guest may be invited because he is the host's friend. The late player is not, and plays
  // the outsider to the end of the test.
  auto [host, guest] = friends();
  Player late = player();
  const HttpReply made = call(host, "POST", "/private", Value{{"mode", "1v1"}, {"hero", "melee"}});
  ASSERT_EQ(made.status, 200) << made.body;
  EXPECT_EQ(read_text(made.json, "status"), "lobby");
  const Value& lobby = object_at(made.json, "lobby");
  const std::string code = read_text(lobby, "code");
  // Six characters, without the digits 0 and 1.
  EXPECT_TRUE(std::regex_match(code, std::regex("[A-Z2-9]{6}"))) << code;
  EXPECT_TRUE(read_bool(lobby, "is_host", false));
  EXPECT_EQ(read_text(lobby, "opponent"), "friend");
  // In 1v1 against a friend, a host alone has no opponent, so the lobby cannot be ready.
  EXPECT_FALSE(read_bool(lobby, "ready", true)) << "nobody on the other side";

  ASSERT_EQ(call(host, "POST", "/private/invite", Value{{"pseudo", guest.pseudo}}).status, 200);
  // Only friends are invited: a stranger's notifications never count one.
  refused(call(host, "POST", "/private/invite", Value{{"pseudo", late.pseudo}}), 403,
          "seuls tes amis peuvent être invités", "inviting a stranger");
  // The refused invitation must not raise the stranger's count. With -1 as the fallback, a missing
  // field fails.
  EXPECT_EQ(read_whole(call(late, "GET", "/notifications").json, "invites", -1), 0);
  EXPECT_TRUE(member(call(late, "GET", "/private").json, "invites").empty());
  // A player without a lobby still gets a normal answer, with the status "idle" and his
  // invitations.
  const Value idle = call(guest, "GET", "/private").json;
  EXPECT_EQ(read_text(idle, "status"), "idle");
  ASSERT_EQ(member(idle, "invites").size(), 1u);
  // The entry is compared whole. "players" is the host alone, 1, and "needed" is the two seats of
  // a 1v1.
  EXPECT_TRUE(same_value(member(idle, "invites")[0],
                         Value{{"code", code}, {"from", host.pseudo}, {"mode", "1v1"}, {"players", 1}, {"needed", 2}}));
  EXPECT_EQ(read_whole(call(guest, "GET", "/notifications").json, "invites", 0), 1);

  // Joined by the code, typed in lower case: his own state comes back.
  std::string lower = code;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // The spaces and the lower case are there on purpose: the code must be found all the same.
  const HttpReply joined = call(guest, "POST", "/private/join", Value{{"code", " " + lower + " "}, {"hero", "melee"}});
  ASSERT_EQ(joined.status, 200) << joined.body;
  const Value& gl = object_at(joined.json, "lobby");
  EXPECT_FALSE(read_bool(gl, "is_host", true));
  ASSERT_EQ(member(gl, "members").size(), 2u);
  EXPECT_TRUE(read_bool(member(gl, "members")[1], "me", false));
  // In 1v1 the one who joins is put on the side facing the host.
  EXPECT_TRUE(same_value(member(member(gl, "members")[1], "team"), 1));
  EXPECT_FALSE(read_bool(gl, "ready", true));
  // Only the guest is waited for. The host does not have to declare himself ready.
  EXPECT_TRUE(same_value(member(gl, "waiting"), Value{guest.pseudo}));
  // Joining uses up the invitation, even though it was done by typing the code.
  EXPECT_TRUE(member(call(guest, "GET", "/private").json, "invites").empty());
  // Both seats of the 1v1 are taken, and knowing the code does not add a third.
  refused(call(late, "POST", "/private/join", Value{{"code", code}, {"hero", "melee"}}), 409, "le salon est complet",
          "a third in 1v1");
  refused(call(late, "POST", "/private/join", Value{{"code", "ZZZZZZ"}, {"hero", "melee"}}), 404,
          "aucun salon n'a ce code", "unknown code");
  refused(call(late, "POST", "/private/ready", Value{{"ready", true}}), 404, "tu n'es dans aucun salon", "no lobby");

  // The bodies are well formed, so what stops each call is that the guest is not the host.
  for (const auto& [path, body] : std::vector<std::pair<std::string, Value>>{
           {"/private/mode", Value{{"mode", "2v2"}}}, {"/private/opponent", Value{{"opponent", "ia"}}},
           {"/private/kick", Value{{"pseudo", host.pseudo}}}, {"/private/team", Value{{"pseudo", guest.pseudo}, {"team", 0}}},
           {"/private/invite", Value{{"pseudo", late.pseudo}}}, {"/private/start", Value()}})
    refused(call(guest, "POST", path, body), 403, "seul l'hôte peut le faire", "guest " + path);
  refused(call(host, "POST", "/private/start"), 409, "tous les joueurs ne sont pas prêts", "not ready");
  refused(call(host, "POST", "/private/mode", Value{{"mode", "4v4"}}), 400, "mode inconnu", "mode");
  // Against bots the players share one side. A 1v1 side has one seat and the lobby holds two
  // people.
  refused(call(host, "POST", "/private/opponent", Value{{"opponent", "ia"}}), 409,
          "trop de joueurs pour jouer contre l'IA dans ce mode", "ia with two in 1v1");

  // Settings each answer with the caller's state.
  const HttpReply mode = call(host, "POST", "/private/mode", Value{{"mode", "2v2"}});
  EXPECT_EQ(read_text(object_at(mode.json, "lobby"), "mode"), "2v2");
  const HttpReply team = call(host, "POST", "/private/team", Value{{"pseudo", guest.pseudo}, {"team", 0}});
  // The guest moves from side 1, given to him on joining, to side 0.
  EXPECT_TRUE(same_value(member(member(object_at(team.json, "lobby"), "members")[1], "team"), 0)) << team.body;
  const HttpReply ready = call(guest, "POST", "/private/ready", Value{{"ready", true}});
  EXPECT_TRUE(read_bool(member(object_at(ready.json, "lobby"), "members")[1], "ready", false));
  EXPECT_TRUE(read_bool(member(object_at(ready.json, "lobby"), "members")[1], "me", false));
  // Guest accounts have "melee", used everywhere else here, but not this hero.
  ASSERT_EQ(call(host, "POST", "/private/hero", Value{{"hero", "tank"}}).error(), "héros non possédé");

  // The room chat, with its unread count.
  ASSERT_EQ(call(guest, "POST", "/private/messages", Value{{"body", ":hello:"}}).status, 200);
  // The room keeps its own unread count, shown in the lobby's state.
  EXPECT_TRUE(same_value(member(object_at(call(host, "GET", "/private").json, "lobby"), "unread"), 1));
  const Value chat = call(host, "GET", "/private/messages").json;
  ASSERT_EQ(member(chat, "messages").size(), 1u);
  EXPECT_EQ(read_text(member(chat, "messages")[0], "emote"), "hello");
  // As with friends and squads, reading the room clears it.
  EXPECT_TRUE(same_value(member(object_at(call(host, "GET", "/private").json, "lobby"), "unread"), 0));
  EXPECT_EQ(call(late, "GET", "/private/messages").status, 404);

  // Kicked, the guest is out; the host leaving hands nothing to nobody.
  const HttpReply kick = call(host, "POST", "/private/kick", Value{{"pseudo", guest.pseudo}});
  // The reply to the kick is the host's state, which already lacks the guest.
  EXPECT_EQ(member(object_at(kick.json, "lobby"), "members").size(), 1u);
  EXPECT_EQ(read_text(call(guest, "GET", "/private").json, "status"), "idle");
  // A kick does not ban: the same code lets the guest in again.
  ASSERT_EQ(call(guest, "POST", "/private/join", Value{{"code", code}, {"hero", "melee"}}).status, 200);
  const HttpReply left = call(host, "DELETE", "/private");
  // Leaving answers with the caller's new state too.
  EXPECT_EQ(read_text(left.json, "status"), "idle");
  const Value now_host = object_at(call(guest, "GET", "/private").json, "lobby");
  EXPECT_TRUE(read_bool(now_host, "is_host", false)) << "the host's crown passed on";
}

// Follows a lobby against bots all the way into the running match: both members ready, a start
// pressed several times, seats handed out, then real connections that check who plays on which
// side.
TEST(BackendLobbyMatch, ALobbyAgainstBotsStartsOnceAndSeatsEveryMemberBesideBots) {
  Backend backend;
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  auto [host, host_user] = backend.guest();
  auto [mate, mate_user] = backend.guest();
  const std::string host_pseudo = read_text(host_user, "pseudo"), mate_pseudo = read_text(mate_user, "pseudo");
  const HttpReply made = backend.call("POST", "/private", Value{{"mode", "2v2"}, {"hero", "melee"}}, host);
  const std::string code = read_text(object_at(made.json, "lobby"), "code");
  const HttpReply ia = backend.call("POST", "/private/opponent", Value{{"opponent", "ia"}}, host);
  ASSERT_EQ(read_text(object_at(ia.json, "lobby"), "opponent"), "ia") << ia.body;
  // The bots fill the empty seats, so one player is enough here, whereas a host alone against a
  // friend is not ready.
  EXPECT_TRUE(read_bool(object_at(ia.json, "lobby"), "ready", false)) << "the host alone can play the bots";
  ASSERT_EQ(backend.call("POST", "/private/join", Value{{"code", code}, {"hero", "melee"}}, mate).status, 200);
  // The mate looks at his own row, index 1. Against a friend a joiner was put on side 1.
  EXPECT_TRUE(same_value(member(member(object_at(backend.call("GET", "/private", Value(), mate).json, "lobby"),
                                       "members")[1],
                                "team"),
                         0))
      << "against bots every player is on the host's side";
  // Needed before the start: a member who is not ready makes the service refuse it.
  ASSERT_EQ(backend.call("POST", "/private/ready", Value{{"ready", true}}, mate).status, 200);

  const HttpReply start = backend.call("POST", "/private/start", Value(), host);
  ASSERT_EQ(start.status, 200) << start.body << backend.child().describe();
  // Pressed again: nothing more is started.
  ASSERT_EQ(backend.call("POST", "/private/start", Value(), host).status, 200);
  // Keyed by session token, so the connections below can look up each player's seat.
  std::map<std::string, Value> seats;
  ASSERT_TRUE(wait_until([&] {
    // Both members are polled, since each gets only his own seat in his state.
    for (const std::string& token : {host, mate}) {
      const Value state = backend.call("GET", "/private", Value(), token).json;
      if (read_text(state, "status") == "matched") seats[token] = object_at(state, "match");
    }
    return seats.size() == 2;
  }, [] { sleep_ms(50); }, 30)) << backend.child().describe();
  // The join token belongs to a player and the address to the match, so the first must differ and
  // the second must be the same.
  EXPECT_NE(read_text(seats[host], "join_token"), read_text(seats[mate], "join_token")) << "each his own seat";
  EXPECT_EQ(read_text(seats[host], "ws_url"), read_text(seats[mate], "ws_url"));
  EXPECT_EQ(read_whole(seats[host], "team", -1), read_whole(seats[mate], "team", -2));
  EXPECT_FALSE(read_bool(seats[host], "training", true));
  // Pressed a third time, now that the match exists: the host gets back exactly the seat he
  // already had.
  EXPECT_TRUE(same_value(object_at(backend.call("POST", "/private/start", Value(), host).json, "match"), seats[host]))
      << "started once: the same seat";
  // The replies alone could not reveal a second match started in the background, so the service's
  // own output is searched too.
  const std::string log = backend.child().out();
  const size_t first = log.find("starts match");
  ASSERT_NE(first, std::string::npos);
  // Searching again from one character past the first hit finds a second occurrence if there is
  // one.
  EXPECT_EQ(log.find("starts match", first + 1), std::string::npos) << "one match only";

  std::vector<std::unique_ptr<NetClient>> clients;
  for (const std::string& token : {host, mate}) {
    auto c = std::make_unique<NetClient>();
    c->name = token == host ? "host" : "mate";
    c->join_token = read_text(seats[token], "join_token");
    // connect_to gives back an error text, and an empty one means that it worked.
    ASSERT_EQ(c->connect_to(read_text(seats[token], "ws_url")), "");
    clients.push_back(std::move(c));
  }
  // 2v2 has four players, so the wait ends once humans and bots are all in the snapshot. Both
  // clients are polled in the second lambda, since a snapshot changes only when its client is
  // polled, but only the first one's is examined.
  ASSERT_TRUE(wait_until([&] { return member(clients[0]->snapshot, "players").size() == 4; }, [&] {
    for (auto& c : clients) c->poll();
    sleep_ms(5);
  }, 30));
  // Groups the names by side without assuming which number the host's side has.
  std::map<int64_t, std::vector<std::string>> teams;
  for (const Value& p : member(clients[0]->snapshot, "players"))
    teams[read_whole(p, "team", -1)].push_back(read_text(p, "pseudo"));
  ASSERT_EQ(teams.size(), 2u);
  // With exactly two entries, begin and rbegin are the two sides. They are swapped if the host
  // turns out to be in the other one.
  std::vector<std::string> ours = teams.begin()->second, theirs = teams.rbegin()->second;
  if (std::find(ours.begin(), ours.end(), host_pseudo) == ours.end()) std::swap(ours, theirs);
  // Both lists of humans are sorted, so the order of players in the snapshot does not matter.
  std::sort(ours.begin(), ours.end());
  std::vector<std::string> humans{host_pseudo, mate_pseudo};
  std::sort(humans.begin(), humans.end());
  EXPECT_EQ(ours, humans);
  // Four seats less two humans leave two bots, all of them on the far side.
  EXPECT_EQ(theirs, (std::vector<std::string>{"Bot 1", "Bot 2"}));
  for (auto& c : clients) c->close();
}

// --- bounds --------------------------------------------------------------------------------------------

/// A signed-in guest of a given backend, from a given loopback address.
Player guest_of(Backend& b, const std::string& from = "") {
  // The address matters to the throttling test, which needs requests to come from different
  // places. The other cases leave it empty.
  auto [token, user] = b.guest(from);
  return Player{token, read_text(user, "pseudo")};
}

HttpReply call_on(Backend& b, const Player& p, const std::string& method, const std::string& path,
                  const Value& body = Value(), const std::string& from = "") {
  // Does the work of the fixture's call() for tests that own their backend, with the source
  // address added.
  return b.call(method, path, body, p.token, from);
}

/// Makes two players of a backend friends.
void befriend(Backend& b, const Player& x, const Player& y) {
  // A fatal failure here ends only this function, not the test that called it. The failure is
  // recorded, and the test goes on without the friendship.
  const HttpReply r = call_on(b, x, "POST", "/friends/request", Value{{"pseudo", y.pseudo}});
  ASSERT_EQ(r.status, 200) << r.body;
  ASSERT_EQ(call_on(b, y, "POST", "/friends/accept", Value{{"id", read_whole(r.json, "id", 0)}}).status, 200);
}

/// The bodies of a thread reply's messages.
std::vector<std::string> bodies(const Value& reply) {
  // Keeps the order of the reply, so a comparison checks the order of the thread as well.
  std::vector<std::string> out;
  for (const Value& m : member(reply, "messages")) out.push_back(read_text(m, "body"));
  return out;
}

// One person has one allowance for all his chats together. The test uses it up in the friend
// thread, then finds every other chat closed until the wait is over.
TEST_F(BackendSocial, MessagesKeepAPersonsPaceEveryChatAlike) {
  auto [a, b] = friends();
  const HttpReply made = call(a, "POST", "/squads", Value{{"size", 2}, {"name", "Duo"}});
  const std::string squad = std::to_string(read_whole(section(made.json, 2)[0], "id", 0));
  ASSERT_EQ(call(a, "POST", "/squads/" + squad + "/add", Value{{"pseudo", b.pseudo}}).status, 200);
  // With this, a has three places to write: a friend thread, a squad and a lobby room.
  ASSERT_EQ(call(a, "POST", "/private", Value{{"mode", "1v1"}, {"hero", "melee"}}).status, 200);

  // Ten at once pass, as a burst of quick messages does.
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(call(a, "POST", "/messages", Value{{"pseudo", b.pseudo}, {"body", "m" + std::to_string(i)}}).status, 200)
        << i;
  // The next one waits, whichever chat it goes to.
  struct Case {
    const char* what;
    std::string path;
    Value body;
  };
  const Case cases[] = {
      {"to a friend", "/messages", Value{{"pseudo", b.pseudo}, {"body", "encore"}}},
      {"to the squad", "/squads/" + squad + "/messages", Value{{"body", "encore"}}},
      {"to the lobby room", "/private/messages", Value{{"body", "encore"}}},
  };
  // Declared outside the loop because the pause below uses the last value announced.
  int64_t wait = 0;
  for (const Case& k : cases) {
    const HttpReply r = call(a, "POST", k.path, k.body);
    EXPECT_EQ(r.status, 429) << k.what << ": " << r.body;
    wait = read_whole(r.json, "retry_after", 0);
    // The three refusals come one after the other and each says 2, so being refused does not
    // lengthen the wait. The same number must appear in the JSON, in the text and in the header.
    EXPECT_EQ(wait, 2) << k.what;
    EXPECT_EQ(r.error(), "trop de messages, réessaie dans 2 s") << k.what;
    ASSERT_EQ(r.headers.count("retry-after"), 1u) << k.what;
    EXPECT_EQ(r.headers.at("retry-after"), "2") << k.what;
  }
  // The thread holds the ten messages of the burst and nothing else.
  EXPECT_EQ(bodies(call(b, "GET", "/messages/" + a.pseudo).json).size(), 10u) << "the refused ones were not kept";
  EXPECT_TRUE(member(call(b, "GET", "/squads/" + squad + "/messages").json, "messages").empty());
  // The other side writes at his own pace, and the first after the wait passes.
  EXPECT_EQ(call(b, "POST", "/messages", Value{{"pseudo", a.pseudo}, {"body", "doucement"}}).status, 200);
  // Waits exactly what the service announced: 2 * 1000 = 2000 ms.
  sleep_ms(static_cast<int>(wait * 1000));
  // Sent to the squad although the burst went to a friend: the wait ends for every chat, just as
  // it began for every chat.
  EXPECT_EQ(call(a, "POST", "/squads/" + squad + "/messages", Value{{"body", "enfin"}}).status, 200);
}

TEST(BackendSocialBounds, ThreadReadsGiveTheLatestFiftyMessages) {
  // The test sends 60 * 3 = 180 messages from one account at once, which the ordinary burst of ten
  // would stop.
  Backend backend({"--message-burst", "1000"});
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  const Player a = guest_of(backend), b = guest_of(backend);
  befriend(backend, a, b);
  const HttpReply made = call_on(backend, a, "POST", "/squads", Value{{"size", 2}, {"name", "Duo"}});
  const std::string squad = std::to_string(read_whole(section(made.json, 2)[0], "id", 0));
  ASSERT_EQ(call_on(backend, a, "POST", "/squads/" + squad + "/add", Value{{"pseudo", b.pseudo}}).status, 200);
  const HttpReply lobby = call_on(backend, a, "POST", "/private", Value{{"mode", "1v1"}, {"hero", "melee"}});
  const std::string code = read_text(object_at(lobby.json, "lobby"), "code");
  // b has to be in the lobby before the messages are sent, so that they count as unread for him.
  ASSERT_EQ(call_on(backend, b, "POST", "/private/join", Value{{"code", code}, {"hero", "melee"}}).status, 200);

  std::vector<std::string> latest;
  for (int i = 0; i < 60; ++i) {
    const std::string body = "message " + std::to_string(i);
    ASSERT_EQ(call_on(backend, a, "POST", "/messages", Value{{"pseudo", b.pseudo}, {"body", body}}).status, 200);
    ASSERT_EQ(call_on(backend, a, "POST", "/squads/" + squad + "/messages", Value{{"body", body}}).status, 200);
    ASSERT_EQ(call_on(backend, a, "POST", "/private/messages", Value{{"body", body}}).status, 200);
    // Of the messages 0 to 59, the first ten are left out: 10 to 59 make the fifty that each
    // thread must return.
    if (i >= 10) latest.push_back(body);
  }
  // Counts tell every unread message of a thread, and the room's what it keeps.
  EXPECT_EQ(read_whole(call_on(backend, b, "GET", "/notifications").json, "messages", 0), 60);
  EXPECT_EQ(read_whole(section(call_on(backend, b, "GET", "/squads").json, 2)[0], "unread", 0), 60);
  // The room keeps only its last fifty messages, so its count stops there, while the friend and
  // squad threads count all sixty.
  EXPECT_EQ(read_whole(object_at(call_on(backend, b, "GET", "/private").json, "lobby"), "unread", 0), 50);

  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {
      {"friend thread", "/messages/" + a.pseudo},
      {"squad thread", "/squads/" + squad + "/messages"},
      {"lobby room", "/private/messages"},
  };
  for (const Case& k : cases) {
    const HttpReply r = call_on(backend, b, "GET", k.path);
    ASSERT_EQ(r.status, 200) << k.what << ": " << r.body;
    EXPECT_EQ(bodies(r.json), latest) << k.what << ": the latest fifty, oldest first";
  }
  // Read, nothing is waiting any more, older messages included.
  EXPECT_EQ(read_whole(call_on(backend, b, "GET", "/notifications").json, "messages", -1), 0);
  EXPECT_EQ(read_whole(object_at(call_on(backend, b, "GET", "/private").json, "lobby"), "unread", -1), 0);
  const Value squads = section(call_on(backend, b, "GET", "/squads").json, 2);
  EXPECT_EQ(read_whole(squads[0], "unread", -1), 0);
}

// An invitation rests on the friendship it was sent under. Ending the friendship has to withdraw
// it and keep a new one from being sent.
TEST_F(BackendSocial, AnInvitationEndsWithTheFriendship) {
  auto [host, guest] = friends();
  ASSERT_EQ(call(host, "POST", "/private", Value{{"mode", "1v1"}, {"hero", "melee"}}).status, 200);
  ASSERT_EQ(call(host, "POST", "/private/invite", Value{{"pseudo", guest.pseudo}}).status, 200);
  // Makes sure that there is an invitation to lose before the friendship ends.
  ASSERT_EQ(read_whole(call(guest, "GET", "/notifications").json, "invites", 0), 1);
  const int64_t link = read_whole(member(call(guest, "GET", "/friends").json, "friends")[0], "id", 0);
  // The invited player ends the friendship, and the invitation disappears from his own list
  // although the host did nothing.
  ASSERT_EQ(call(guest, "DELETE", "/friends/" + std::to_string(link)).status, 200);
  EXPECT_EQ(read_whole(call(guest, "GET", "/notifications").json, "invites", -1), 0);
  EXPECT_TRUE(member(call(guest, "GET", "/private").json, "invites").empty());
  refused(call(host, "POST", "/private/invite", Value{{"pseudo", guest.pseudo}}), 403,
          "seuls tes amis peuvent être invités", "inviting him again");
}

// Lets one lobby fall silent while another is kept alive by its member's calls, then checks that
// the silent one is gone for its host, its member and the player invited to it.
TEST(BackendSocialBounds, AnIdleLobbyEndsAndItsMembersAreOutOfIt) {
  // An idle time of 1 keeps the test short. The loop below lasts 8 * 250 = 2000 ms, twice that.
  Backend backend({"--lobby-idle", "1"});
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  // The third player is invited but does not join, so he shows what becomes of an invitation when
  // its lobby ends.
  const Player host = guest_of(backend), guest = guest_of(backend), asked = guest_of(backend);
  const Player busy = guest_of(backend);
  befriend(backend, host, asked);
  const HttpReply made = call_on(backend, host, "POST", "/private", Value{{"mode", "2v2"}, {"hero", "melee"}});
  const std::string code = read_text(object_at(made.json, "lobby"), "code");
  ASSERT_EQ(call_on(backend, guest, "POST", "/private/join", Value{{"code", code}, {"hero", "melee"}}).status, 200);
  ASSERT_EQ(call_on(backend, host, "POST", "/private/invite", Value{{"pseudo", asked.pseudo}}).status, 200);
  ASSERT_EQ(read_whole(call_on(backend, asked, "GET", "/notifications").json, "invites", 0), 1);
  // A lobby whose member keeps calling stays.
  ASSERT_EQ(call_on(backend, busy, "POST", "/private", Value{{"mode", "1v1"}, {"hero", "melee"}}).status, 200);

  // Nobody of the first lobby calls for longer than the idle time.
  for (int i = 0; i < 8; ++i) {
    sleep_ms(250);
    // Reading the state is enough to keep a lobby alive: busy calls every 250 ms, well inside the
    // idle time. The players of the first lobby must make no call during this loop, or they would
    // keep theirs alive too.
    ASSERT_EQ(read_text(call_on(backend, busy, "GET", "/private").json, "status"), "lobby") << i;
  }
  for (const Player* p : {&host, &guest}) {
    const Value state = call_on(backend, *p, "GET", "/private").json;
    EXPECT_EQ(read_text(state, "status"), "idle") << state.dump();
    // The state carries no "lobby" at all, rather than an empty one.
    EXPECT_FALSE(has_key(state, "lobby"));
  }
  // The invitation ends with its lobby, so the count falls from 1 to 0.
  EXPECT_EQ(read_whole(call_on(backend, asked, "GET", "/notifications").json, "invites", -1), 0);
  EXPECT_TRUE(member(call_on(backend, asked, "GET", "/private").json, "invites").empty());
  const HttpReply join = call_on(backend, asked, "POST", "/private/join", Value{{"code", code}, {"hero", "melee"}});
  // The code dies with the lobby: it is now answered like an unknown one.
  EXPECT_EQ(join.status, 404) << join.body;
  EXPECT_EQ(call_on(backend, guest, "GET", "/private/messages").status, 404);
  // Out of it, each may make a lobby again.
  EXPECT_EQ(call_on(backend, guest, "POST", "/private", Value{{"mode", "1v1"}, {"hero", "melee"}}).status, 200);
  EXPECT_NE(backend.child().out().find("private lobby " + code + " ended"), std::string::npos)
      << backend.child().out();
}

// There are two throttles, on making lobbies and on trying codes, and each counts per account and
// per address. Every case uses up one of these four limits from an address of its own, then checks
// who is held back and who is not.
TEST(BackendSocialBounds, MakingLobbiesAndTryingCodesAreThrottledPerAccountAndAddress) {
  Backend backend;
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  const Value one{{"mode", "1v1"}, {"hero", "melee"}};
  const Player owner = guest_of(backend);
  // The owner's lobby is made from an address that no case uses, so it does not eat into an
  // allowance being measured.
  const std::string code =
      read_text(object_at(call_on(backend, owner, "POST", "/private", one, "127.0.1.1").json, "lobby"), "code");
  int wrong = 0;
  // Leaves at once, so the account has no lobby when it makes the next one. The reply returned is
  // that of the creation, and nothing is left when the creation was refused.
  auto make_and_leave = [&](const Player& p, const std::string& from) {
    const HttpReply r = call_on(backend, p, "POST", "/private", one, from);
    if (r.status == 200) call_on(backend, p, "DELETE", "/private", Value(), from);
    return r;
  };
  // Gives a two-digit number from 10 to 89 after four letters, so each code has six characters.
  // The counter is shared by all cases: 10 + 1 + 1 tries in the first and 30 + 1 + 1 in the second
  // make 44, below 80, so no code comes up twice.
  auto wrong_code = [&](const Player& p, const std::string& from) {
    return call_on(backend, p, "POST", "/private/join",
                   Value{{"code", "ZZZZ" + std::to_string(10 + wrong++ % 80)}, {"hero", "melee"}}, from);
  };
  auto right_code = [&](const Player& p, const std::string& from) {
    return call_on(backend, p, "POST", "/private/join", Value{{"code", code}, {"hero", "melee"}}, from);
  };

  // One limit to exhaust: which kind it is, how many requests get through and how to send one.
  struct Case {
    const char* what;
    bool per_address;  // else per account
    int answered;      // requests answered before the throttle, from one address
    int status;        // their status
    // A std::function, because the lambdas above capture the backend and the counter and cannot be
    // plain function pointers.
    std::function<HttpReply(const Player&, const std::string&)> request;
    // A different address in each row keeps the counts of one case out of the next.
    const char* from;
  };
  const Case cases[] = {
      {"lobbies made by one account", false, 6, 200, make_and_leave, "127.0.1.2"},
      {"lobbies made from one address", true, 20, 200, make_and_leave, "127.0.1.3"},
      {"wrong codes of one account", false, 10, 404, wrong_code, "127.0.1.4"},
      {"wrong codes from one address", true, 30, 404, wrong_code, "127.0.1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Per address, fresh accounts take turns, each below its own limit.
    std::vector<Player> players;
    // Six accounts in turn stay under their own limits while the address reaches its own: 20
    // lobbies make at most 4 per account, under 6, and 30 wrong codes make 5 each, under 10. One
    // account is enough to reach a limit per account.
    for (int i = 0; i < (c.per_address ? 6 : 1); ++i) players.push_back(guest_of(backend));
    for (int i = 0; i < c.answered; ++i) {
      const HttpReply r = c.request(players[static_cast<size_t>(i) % players.size()], c.from);
      ASSERT_EQ(r.status, c.status) << "request " << i << ": " << r.body;
    }
    // The next one waits: from the same account, or from a fresh account
    // at the same address.
    const Player fresh = guest_of(backend);
    // A fresh account has used nothing of its own allowance, so if it is held back, the address is
    // the reason.
    const Player& held = c.per_address ? fresh : players[0];
    const HttpReply r = c.request(held, c.from);
    EXPECT_EQ(r.status, 429) << r.body;
    // rfind with position 0 matches only at the start. The number of seconds varies, so the rest
    // of the text is left out.
    EXPECT_EQ(r.error().rfind("trop de tentatives, réessaie dans", 0), 0u) << r.body;
    EXPECT_GT(read_whole(r.json, "retry_after", 0), 0) << r.body;
    EXPECT_EQ(r.headers.count("retry-after"), 1u);
    // For the account limit the right code is sent from an address not used before, so the hold
    // follows the account wherever it calls from. For the address limit it is sent from the same
    // address.
    if (c.status == 404) {
      // Even the right code waits, so that guessing gains nothing.
      EXPECT_EQ(right_code(held, c.per_address ? c.from : "127.0.1.9").status, 429);
    }
    // Another account from another address is not held back.
    const Player other = guest_of(backend);
    // All four cases share this address, with one request each: two lobbies and two wrong codes,
    // far below the limits of 20 and 30.
    const HttpReply free = c.status == 404 ? wrong_code(other, "127.0.1.10") : make_and_leave(other, "127.0.1.10");
    EXPECT_EQ(free.status, c.status) << free.body;
  }
  // The owner's lobby could be joined all along by someone with its code.
  const Player friend_of_owner = guest_of(backend);
  // This also shows that no right code tried above got through: the lobby is a 1v1 with a single
  // free seat, and it is still free here.
  EXPECT_EQ(right_code(friend_of_owner, "127.0.1.11").status, 200);
}

// The cap applies on both sides: to the requests a player has sent and to those he has received.
// The same hundred and one accounts serve for both halves.
TEST(BackendSocialBounds, PendingFriendRequestsAreCappedAtAHundredEachWay) {
  Backend backend;
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  const Player asker = guest_of(backend), popular = guest_of(backend);
  std::vector<Player> others;
  // others[100] is the one over the cap in each half.
  for (int i = 0; i < 101; ++i) others.push_back(guest_of(backend));
  // A hundred requests sent; the hundred and first waits for one to end.
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(call_on(backend, asker, "POST", "/friends/request", Value{{"pseudo", others[i].pseudo}}).status, 200) << i;
  const HttpReply over = call_on(backend, asker, "POST", "/friends/request", Value{{"pseudo", others[100].pseudo}});
  EXPECT_EQ(over.status, 409) << over.body;
  EXPECT_EQ(over.error(), "trop de demandes en attente (100 au plus) : annule-en d'abord");
  const Value mine = call_on(backend, asker, "GET", "/friends").json;
  ASSERT_EQ(member(mine, "outgoing").size(), 100u);
  // Deleting the link of a pending request cancels it, through the same route that ends a
  // friendship.
  const int64_t first = read_whole(member(mine, "outgoing")[0], "id", 0);
  ASSERT_EQ(call_on(backend, asker, "DELETE", "/friends/" + std::to_string(first)).status, 200);
  // 100 - 1 + 1 = 100: the same request that was refused now fits.
  EXPECT_EQ(call_on(backend, asker, "POST", "/friends/request", Value{{"pseudo", others[100].pseudo}}).status, 200);

  // A hundred players ask one: the hundred and first is refused.
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(call_on(backend, others[i], "POST", "/friends/request", Value{{"pseudo", popular.pseudo}}).status, 200)
        << i;
  // This asker has room on his own side, so the refusal comes from the other player's full list,
  // and its text says so.
  const HttpReply full = call_on(backend, others[100], "POST", "/friends/request", Value{{"pseudo", popular.pseudo}});
  EXPECT_EQ(full.status, 409) << full.body;
  EXPECT_EQ(full.error(), "ce joueur a trop de demandes en attente");
  const Value his = call_on(backend, popular, "GET", "/friends").json;
  EXPECT_EQ(member(his, "incoming").size(), 100u);
  // The badge shows the full hundred, without a lower ceiling of its own.
  EXPECT_EQ(read_whole(call_on(backend, popular, "GET", "/notifications").json, "requests", 0), 100);
  // Asking back one who asked makes friends, at the cap as well.
  const HttpReply back = call_on(backend, popular, "POST", "/friends/request", Value{{"pseudo", others[0].pseudo}});
  EXPECT_EQ(read_text(back.json, "status"), "accepted") << back.body;
}

// Sets up four squads: one led by each of the two players, one led by a third with both in it, and
// one without a. After b blocks a, b must be out of the first three and still in the fourth.
TEST_F(BackendSocial, ABlockEndsEverySquadTheTwoShareTheBlockerLeaving) {
  auto [a, b] = friends();
  Player lead = player();
  // The leader of the trio needs both as friends before he can add them.
  for (const Player* p : {&a, &b}) {
    const HttpReply r = call(lead, "POST", "/friends/request", Value{{"pseudo", p->pseudo}});
    ASSERT_EQ(call(*p, "POST", "/friends/accept", Value{{"id", read_whole(r.json, "id", 0)}}).status, 200);
  }
  auto make = [&](const Player& leader, int64_t size, const std::string& name, std::vector<const Player*> members) {
    const HttpReply made = call(leader, "POST", "/squads", Value{{"size", size}, {"name", name}});
    int64_t id = 0;
    // Found by name, because a section lists the squads the caller belongs to as well as those he
    // leads: when b makes his duo, he is already in a's, and both have size 2.
    for (const Value& s : section(made.json, size))
      if (read_text(s, "name") == name) id = read_whole(s, "id", 0);
    // EXPECT and not ASSERT, because this lambda returns a value. A squad that was not found
    // leaves id at 0, and the add calls then fail here.
    for (const Player* m : members)
      EXPECT_EQ(call(leader, "POST", "/squads/" + std::to_string(id) + "/add", Value{{"pseudo", m->pseudo}}).status, 200);
    // As text, ready for the paths below.
    return std::to_string(id);
  };
  const std::string a_leads = make(a, 2, "A mène", {&b}), b_leads = make(b, 2, "B mène", {&a});
  const std::string trio = make(lead, 3, "Trio", {&a, &b}), apart = make(lead, 2, "Sans A", {&b});

  // b blocks a, so b is the one who leaves, even from the squad he leads.
  ASSERT_EQ(call(b, "POST", "/friends/block", Value{{"pseudo", a.pseudo}}).status, 200);
  // The blocker is out of every squad he shared with A, and only of those.
  std::vector<std::string> bs;
  for (int64_t size : {2, 3})
    for (const Value& s : section(call(b, "GET", "/squads").json, size)) bs.push_back(read_text(s, "name"));
  // Comparing the whole list shows both things at once: the shared squads are gone and the one
  // without a has been kept.
  EXPECT_EQ(bs, std::vector<std::string>{"Sans A"});
  // The same squads as a sees them: who is left in each, and whether a leads it.
  std::map<std::string, std::vector<std::string>> members_of;
  std::map<std::string, bool> a_leads_it;
  for (int64_t size : {2, 3})
    for (const Value& s : section(call(a, "GET", "/squads").json, size)) {
      for (const Value& m : member(s, "members")) members_of[read_text(s, "name")].push_back(read_text(m, "pseudo"));
      a_leads_it[read_text(s, "name")] = read_bool(s, "is_leader", false);
    }
  EXPECT_EQ(members_of["A mène"], std::vector<std::string>{a.pseudo});
  // b led this duo and has left it, so a is alone in it and becomes its leader.
  EXPECT_EQ(members_of["B mène"], std::vector<std::string>{a.pseudo});
  EXPECT_TRUE(a_leads_it["B mène"]) << "the crown passed to the one left";
  // The trio goes on with its leader and a, in their order of entry.
  EXPECT_EQ(members_of["Trio"], (std::vector<std::string>{lead.pseudo, a.pseudo}));
  // A's squad messages no longer reach B.
  ASSERT_EQ(call(a, "POST", "/squads/" + trio + "/messages", Value{{"body", "tu es là ?"}}).status, 200);
  refused(call(b, "GET", "/squads/" + trio + "/messages"), 404, "équipe introuvable", "the trio's thread");
  // b gets a 404 for a squad he has left, the answer meant for outsiders, and no mention of the
  // block.
  refused(call(b, "POST", "/squads/" + a_leads + "/messages", Value{{"body", "hé"}}), 404, "équipe introuvable",
          "writing to A's duo");
  // As the new leader, a has the right to add players, so the refusal comes from the block.
  refused(call(a, "POST", "/squads/" + b_leads + "/add", Value{{"pseudo", b.pseudo}}), 403, "ce joueur est bloqué",
          "taking him back");
  // The squad without a still opens its thread to b.
  EXPECT_EQ(call(b, "GET", "/squads/" + apart + "/messages").status, 200);
}

}  // namespace
}  // namespace vh
