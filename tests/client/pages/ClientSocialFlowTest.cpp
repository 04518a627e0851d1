// The friend, message, block, favourite and squad handlers on a client root
// whose backend is a loopback listener that answers only when told: what
// each reply draws and toasts, the badge, a thread's reply closing only its
// own conversation, the squad's queue, and signing out.
#include <gtest/gtest.h>

#include "client/flows/HomePolls.h"
#include "client/pages/SocialPage.h"
#include <functional>

#include "tests/ClientShellSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;

// Row counts and unread_total differ on purpose here: Bea's row says 2 while the total says 5, so
// a badge computed from the rows would not give the 6 expected below (5 unread + Cid's request).
// Bea's star is on, which the favourite test relies on to see it sent as off.
const char* const FRIENDS = R"({"friends":[{"id":1,"pseudo":"Bea","favourite":true,"unread":2},
  {"id":2,"pseudo":"Ana"}],"incoming":[{"id":3,"pseudo":"Cid"}],"unread_total":5,"max":18})";
// Both squads are complete and led by the signed-in player, so either can be played. The tests
// also use this same list as the reply to successful squad calls, which means a squad that was
// just left or disbanded is still in it.
const char* const SQUADS = R"({"sections":[{"size":2,"max":3,"squads":[{"id":7,"name":"Lames","mode":"2v2",
  "is_leader":true,"complete":true,"members":[{"pseudo":"Moi","me":true,"leader":true},{"pseudo":"Bea"}]}]},
  {"size":3,"max":3,"squads":[{"id":8,"name":"Trio","mode":"3v3","is_leader":true,"complete":true,
  "members":[{"pseudo":"Moi","me":true,"leader":true},{"pseudo":"Bea"},{"pseudo":"Ana"}]}]}]})";

// Requests stay pending until a test answers them, so a test has to serve them in the order in
// which the client sends them. SetUp signs in and answers the first poll, and arrive() then gives
// the page its lists; the tests start from that quiet state.
class SocialFlowTest : public HeldBackendTest {
 protected:
  void SetUp() override {
    start_signed_in(Value{{"pseudo", "Moi"}});
    // The first poll of a logged-in client: the counts, then the queue.
    serve("GET /api/notifications", 200, R"({"messages":0,"requests":0,"invites":0,"total":0})");
    // Answered here so that nothing is still pending when a test checks that in_flight() is 0.
    serve("GET /api/queue", 200, R"({"status":"idle"})");
  }
  SocialPage& page() { return *menus().social_page; }
  /// The page shown with both lists, then left, so that its own poll stays
  /// out of the checks (the page keeps what it drew).
  void arrive(bool stay = false) {
    // Showing the page asks for the friends and then the squads; both are answered before the page
    // is left, otherwise there would be nothing drawn to keep.
    menus().show_page("social");
    serve("GET /api/friends", 200, FRIENDS);
    serve("GET /api/squads", 200, SQUADS);
    if (!stay) menus().show_page("home");
  }
  std::string toast() { return h.ui().toast_label()->text(); }
  // Success and failure toasts share one label, so the colour is what tells them apart.
  bool toast_ok() { return h.ui().toast_label()->color() == GameUi::TOAST_OK; }
};

// Follows the badge from the friends reply through the shared counts to the home screen, then
// checks that a failure keeps the lists while a logout empties them.
TEST_F(SocialFlowTest, ArrivingDrawsBothListsAndLightsTheBadge) {
  arrive(true);
  EXPECT_EQ(page().section_title("friends")->text(), "AMIS (2/18)");
  EXPECT_EQ(page().section_title("2")->text(), "DUOS (1/3)");
  EXPECT_EQ(read_whole(c->polls().counts(), "total", 0), 6) << "five unread and one request";
  EXPECT_TRUE(h.ui().home()->badge_visible());
  EXPECT_EQ(h.ui().home()->badge_text(), "6");
  // A failed fetch keeps what the page shows, and waits for the next poll.
  c->_on_ui_action("page_shown", Value("social"));
  // Both fetches fail, and the title still reads 2/18 from the earlier reply.
  serve("GET /api/friends", 503, R"({"error":"en maintenance"})");
  serve("GET /api/squads", 503, R"({"error":"en maintenance"})");
  EXPECT_EQ(page().section_title("friends")->text(), "AMIS (2/18)");
  // Sixty frames give a hasty retry time to go out before the request count is read.
  for (int i = 0; i < 60; ++i) h.frame();
  EXPECT_EQ(server.requests_seen(), 0) << "no retry before the social poll's period";
  // Logged out: both drawn empty, no call.
  c->session().logout();
  // The friend count drops to 0 while the limit still reads 18.
  EXPECT_EQ(page().section_title("friends")->text(), "AMIS (0/18)");
  EXPECT_FALSE(h.ui().home()->badge_visible());
  c->_on_ui_action("page_shown", Value("social"));
  EXPECT_EQ(c->api().in_flight(), 0);
}

// A notification reply replaces the counts as a whole: 42 is shown as "9+", a 500 leaves that in
// place, and a total of 0 hides the badge.
TEST_F(SocialFlowTest, TheNotificationCountsReplaceTheBadge) {
  c->social().poll_notifications();
  serve("GET /api/notifications", 200, R"({"messages":40,"requests":2,"invites":0,"total":42})");
  EXPECT_EQ(h.ui().home()->badge_text(), "9+");
  c->social().poll_notifications();
  serve("GET /api/notifications", 500, R"({"error":"x"})");
  EXPECT_EQ(h.ui().home()->badge_text(), "9+") << "a failure changes nothing";
  c->social().poll_notifications();
  serve("GET /api/notifications", 200, R"({"total":0})");
  EXPECT_FALSE(h.ui().home()->badge_visible());
}

// Runs each friend action through the same cycle: act, answer, check the toast and its colour,
// then answer the refresh of both lists.
TEST_F(SocialFlowTest, FriendCallsToastRefreshAndClearTheSearch) {
  arrive();
  struct Case {
    const char* what;
    std::function<void()> act;
    // Method and path as sent. The search field check below also reads it to recognise a friend
    // request.
    const char* path;
    int status;
    const char* reply;
    const char* toast;
    bool ok;
  } cases[] = {
      {"a request accepted at once", [&] { c->_on_ui_action("friend_request", Value("Dan")); },
       "POST /api/friends/request", 200, R"({"status":"accepted"})", "Vous êtes amis avec Dan !", true},
      {"a request sent", [&] { c->_on_ui_action("friend_request", Value("Eve")); }, "POST /api/friends/request", 200,
       R"({"status":"pending"})", "Demande envoyée à Eve", true},
      {"a request refused", [&] { c->_on_ui_action("friend_request", Value("Zed")); }, "POST /api/friends/request",
       404, R"({"error":"joueur introuvable"})", "Demande impossible : joueur introuvable", false},
      {"an accept refused", [&] { c->_on_ui_action("friend_accept", Value(3)); }, "POST /api/friends/accept", 403,
       R"({"error":"non"})", "Action impossible : non", false},
      {"an unblock", [&] { c->_on_ui_action("unblock", Value(9)); }, "DELETE /api/friends/block/9", 200, "{}",
       "Joueur débloqué", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Filled again for each case, because an earlier successful request has emptied it.
    page().search_field()->set_text("texte");
    k.act();
    serve(k.path, k.status, k.reply);
    EXPECT_EQ(toast(), k.toast);
    EXPECT_EQ(toast_ok(), k.ok);
    // The field is emptied only by a friend request that succeeded. A 200 on /api/friends/request
    // expects "", the 404 on the same path keeps "texte" so the player can correct it, and the
    // successful unblock keeps it too since its path has no "request".
    EXPECT_EQ(page().search_field()->text(), std::string(k.ok && std::string(k.path).find("request") != std::string::npos ? "" : "texte"));
    // The refresh follows refusals as well as successes, so it must be served in each case or it
    // would be taken for the next case's request.
    serve("GET /api/friends", 200, FRIENDS);
    serve("GET /api/squads", 200, SQUADS);
  }
}

// The action carries just the pseudo; the value to send comes from the star in the last list. Bea
// is a favourite there, so false goes out.
TEST_F(SocialFlowTest, AFavouriteSendsTheOppositeOfTheStarThenReopens) {
  arrive();
  c->_on_ui_action("friend_favourite", Value("Bea"));
  // The request is held unanswered so that its body can be read first.
  ASSERT_TRUE(wait_requests(1));
  EXPECT_NE(server.received_text().find(R"("favourite":false)"), std::string::npos) << server.received_text();
  server.answer_all(200, "{}");
  settle();
  // The refreshed list now has the star off, and the reopened conversation's header must show that
  // new state.
  serve("GET /api/friends", 200, R"({"friends":[{"id":1,"pseudo":"Bea","favourite":false}]})");
  serve("GET /api/squads", 200, SQUADS);
  EXPECT_EQ(page().chat_with(), "Bea") << "the conversation opens again";
  EXPECT_EQ(page().header_star()->texture(ui::ButtonState::Normal), c->context().theme->tex("hg_fav_off"));
  // The arrival's lists and the conversation's thread follow.
  ASSERT_TRUE(wait_requests(2));
  EXPECT_NE(server.received_text().find("GET /api/messages/Bea"), std::string::npos);
  menus().show_page("home");
}

// Two threads are in flight at once and the older one fails, which shows that the failure is
// matched to the pseudo it was asked for and not to whatever conversation is open.
TEST_F(SocialFlowTest, AThreadsFailureClosesOnlyItsOwnConversation) {
  arrive();
  page().open_thread("Bea");
  ASSERT_TRUE(wait_requests(1));
  // The player moved on to Ana before Bea's thread failed.
  page().open_thread("Ana");
  ASSERT_TRUE(wait_requests(2));
  // Bea's request was sent first, so the oldest one is hers; Ana's stays pending.
  server.answer_oldest(404, R"({"error":"introuvable"})");
  // The reply comes over a real socket, so frames are run until the toast appears, 120 at most.
  for (int i = 0; i < 120 && toast() != "Conversation indisponible : introuvable"; ++i) h.frame();
  EXPECT_EQ(toast(), "Conversation indisponible : introuvable");
  EXPECT_EQ(page().chat_with(), "Ana");
  server.answer_all(200, R"({"with":"Ana","messages":[{"from":"Ana","body":"salut"}]})");
  settle();
  EXPECT_EQ(page().bubbles()->child_count(), 1u);
  // A thread that loads is followed by a refresh of both lists, which has to be answered before
  // the next request is served.
  serve("GET /api/friends", 200, FRIENDS);
  serve("GET /api/squads", 200, SQUADS);
  // Its own conversation's failure closes it.
  c->_on_ui_action("open_thread", Value("Ana"));
  serve("GET /api/messages/Ana", 404, R"({"error":"introuvable"})");
  EXPECT_EQ(page().chat_with(), "");
  // A pseudo in a path is encoded.
  c->_on_ui_action("open_thread", Value("Zoé d'Arc"));
  // The é becomes its two UTF-8 bytes, C3 A9, the space %20 and the apostrophe %27.
  serve("GET /api/messages/Zo%C3%A9%20d%27Arc", 200, R"({"with":"x","messages":[]})");
}

// Blocks a player other than the one in the open conversation, then the one in it. The profile
// window closes in the first case although the conversation stays.
TEST_F(SocialFlowTest, BlockingClosesThatConversationAndTheProfile) {
  arrive();
  page().open_thread("Bea");
  serve("GET /api/messages/Bea", 200, R"({"with":"Bea","messages":[]})");
  serve("GET /api/friends", 200, FRIENDS);
  serve("GET /api/squads", 200, SQUADS);
  menus().profile_modal->show();
  c->_on_ui_action("block", Value("Ana"));
  serve("POST /api/friends/block", 200, "{}");
  EXPECT_EQ(toast(), "Ana est bloqué");
  EXPECT_EQ(page().chat_with(), "Bea") << "another conversation stays";
  EXPECT_FALSE(menus().profile_modal->visible());
  serve("GET /api/friends", 200, FRIENDS);
  serve("GET /api/squads", 200, SQUADS);
  c->_on_ui_action("block", Value("Bea"));
  serve("POST /api/friends/block", 200, "{}");
  EXPECT_EQ(page().chat_with(), "");
  serve("GET /api/friends", 200, FRIENDS);
  serve("GET /api/squads", 200, SQUADS);
  // An empty pseudo is dropped before a request is made.
  c->_on_ui_action("block", Value(""));
  EXPECT_EQ(c->api().in_flight(), 0);
}

// Squad 7's conversation is open throughout. Adding to 8, a refused kick from 7 and leaving 8 keep
// it open; disbanding 7 closes it.
TEST_F(SocialFlowTest, SquadCallsDrawTheReplyAndCloseOnlyTheirOwnThread) {
  arrive();
  page().open_squad(7);
  serve("GET /api/squads/7/messages", 200, R"({"squad":7,"messages":[]})");
  serve("GET /api/friends", 200, FRIENDS);
  serve("GET /api/squads", 200, SQUADS);
  struct Case {
    const char* kind;
    Value arg;
    const char* path;
    int status;
    const char* toast;
    // The squad whose conversation is still open after the call, 0 for none. The disband reply
    // still lists squad 7, so the 0 comes from the action itself and not from the squad being
    // absent from the list.
    int64_t open_after;
  } cases[] = {
      {"squad_add", Value{{"id", 8}, {"pseudo", "Dan"}}, "POST /api/squads/8/add", 200, "Dan rejoint l'équipe", 7},
      {"squad_kick", Value{{"id", 7}, {"pseudo", "Bea"}}, "POST /api/squads/7/kick", 409,
       "Action impossible : refusé", 7},
      {"squad_leave", Value(8), "DELETE /api/squads/8", 200, "Tu as quitté l'équipe", 7},
      {"squad_disband", Value(7), "POST /api/squads/7/disband", 200, "Équipe supprimée", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    c->_on_ui_action(k.kind, k.arg);
    // The error text of a refusal ends up in the toast, after "Action impossible : ".
    serve(k.path, k.status, k.status == 200 ? SQUADS : R"({"error":"refusé"})");
    EXPECT_EQ(toast(), k.toast);
    EXPECT_EQ(page().squad_open(), k.open_after);
    // The counts are polled after a refusal too, so this is served for all four cases.
    serve("GET /api/notifications", 200, R"({"total":1})");
  }
  c->session().logout();
  // Signed out, the handler answers with a toast of its own and sends nothing.
  c->_on_ui_action("squad_create", Value(2));
  EXPECT_EQ(toast(), "Connecte-toi pour créer une équipe");
  EXPECT_EQ(c->api().in_flight(), 0);
}

// Playing posts to the squad, enters the queue as soon as that reply arrives, and then lets the
// queue poll supply the status text.
TEST_F(SocialFlowTest, PlayingQueuesTheSquadInItsMode) {
  arrive();
  c->_on_ui_action("squad_play", Value(8));
  serve("POST /api/squads/8/play", 200, SQUADS);
  // Already queued before the first poll is answered, with a provisional text until then.
  EXPECT_TRUE(c->match().in_queue());
  EXPECT_EQ(c->match().queue_status(), "Mise en file avec ton équipe…");
  serve("GET /api/queue", 200, R"({"status":"waiting","mode":"3v3","needed":6,"waiting":3,"position":1})");
  EXPECT_NE(c->match().queue_status().find("(Trio)"), std::string::npos) << "the squad's mode: "
                                                                         << c->match().queue_status();
  // While queued, another press does nothing.
  c->_on_ui_action("squad_play", Value(8));
  for (int i = 0; i < 5; ++i) h.frame();
  EXPECT_EQ(c->api().in_flight(), 0);
  // Leaving the queue first is required, since a press while queued is ignored and the refusal
  // below would never be reached.
  c->match().cancel_queue();
  serve("DELETE /api/queue", 200, "{}");
  // A refusal is a toast, and no queue.
  c->_on_ui_action("squad_play", Value(7));
  serve("POST /api/squads/7/play", 409, R"({"error":"un membre est en partie"})");
  EXPECT_EQ(toast(), "Lancement impossible : un membre est en partie");
  EXPECT_FALSE(c->match().in_queue());
}

// Opens a conversation with a message in it, then signs out and checks that the lookups as well as
// the drawn lists are forgotten.
TEST_F(SocialFlowTest, SigningOutClearsTheListsAndTheConversation) {
  arrive();
  page().open_thread("Bea");
  serve("GET /api/messages/Bea", 200, R"({"with":"Bea","messages":[{"from":"Bea","body":"hé"}]})");
  serve("GET /api/friends", 200, FRIENDS);
  serve("GET /api/squads", 200, SQUADS);
  c->session().logout();
  EXPECT_EQ(page().chat_with(), "");
  EXPECT_FALSE(page().favourite_of("Bea"));
  // Squad 8 was "3v3" in the list; "2v2" is the answer for a squad the page does not know.
  EXPECT_EQ(page().squad_mode(8), "2v2");
  EXPECT_EQ(page().section_title("2")->text(), "DUOS (0/3)");
  EXPECT_EQ(page().bubbles()->child_count(), 1u) << "only the hint";
}

}  // namespace
}  // namespace vh
