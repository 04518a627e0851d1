// The private-lobby window (its idle and in-room views, what they emit, the
// typed code or pseudo kept across a changed state, entering a room) and the
// room chat (its button and badge, the drawn thread and when it is drawn
// again, sending texts and emotes), each on a play page built in a headless
// scene tree on the packaged data.
#include <gtest/gtest.h>

#include "client/app/ClientServices.h"
#include "client/kit/UiTheme.h"
#include "client/pages/HeroPage.h"
#include "client/pages/LobbyPage.h"
#include "client/pages/PrivateLobbyWindow.h"
#include "client/pages/RoomChat.h"
#include "client/services/ClientSettings.h"
#include "client/services/I18n.h"
#include "platform/Button.h"
#include "platform/HBoxContainer.h"
#include "platform/MemoryClipboard.h"
#include "platform/SceneTree.h"
#include "tests/PageActions.h"
#include "tests/PageFixture.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace vh::ui;
using testing_support::ScratchDir;

using testing_support::Emitted;

// Walks depth first, the parent before its children, so the pointers come out in tree order and
// the tests can index them. A null, hidden or queued-for-free node ends its branch: its whole
// subtree is skipped, even children that are visible themselves. Matches are appended, so out must
// be empty beforehand if only this walk counts.
template <class T>
void collect(Node* n, std::vector<T*>& out) {
  if (!n || !n->visible() || n->is_queued_for_free()) return;
  if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
  for (size_t i = 0; i < n->child_count(); ++i) collect(n->child(i), out);
}

// The order is that of the tree, which lets a test press b[0] or b[2] by position. The pointers
// are only good until the view is rebuilt.
std::vector<Button*> buttons_in(Node* n) {
  std::vector<Button*> out;
  collect(n, out);
  return out;
}

std::vector<std::string> texts_in(Node* n) {
  std::vector<Label*> labels;
  collect(n, labels);
  std::vector<std::string> out;
  for (Label* l : labels) out.push_back(l->text());
  return out;
}

// Compares whole label texts: a label that merely contains the text does not count.
bool has_text(Node* n, const std::string& text) {
  for (const std::string& t : texts_in(n))
    if (t == text) return true;
  return false;
}

Value member(const std::string& pseudo, int64_t team, bool me, bool host, bool ready) {
  return Value{{"pseudo", pseudo}, {"me", me}, {"host", host}, {"team", team}, {"ready", ready}, {"hero", "melee"}};
}

// Ana is the player in both forms; the host flag moves between her and Bea, so exactly one member
// is the host. The unread count and the code are parameters so that a test can make a state that
// differs from the one before while staying in a room.
Value room_state(bool host, int64_t unread = 0, const std::string& code = "AB12CD") {
  return Value{{"status", "lobby"},
               {"invites", Value::array()},
               {"lobby",
                {{"code", code},
                 {"mode", "1v1"},
                 {"is_host", host},
                 {"ready", false},
                 {"opponent", "friend"},
                 {"unread", unread},
                 {"members", Value::array({member("Ana", 0, host, true, true), member("Bea", 1, !host, false, false)})}}}};
}

Value idle_state(Value invites = Value::array()) { return Value{{"status", "idle"}, {"invites", invites}}; }

// The mode and both numbers end up in one line of the idle view: "2v2", 1 and 4 from Ana read "Ana
// · Duo (1/4)".
Value invite(const std::string& from, const std::string& code, const std::string& mode, int64_t players,
             int64_t needed) {
  return Value{{"code", code}, {"from", from}, {"mode", mode}, {"players", players}, {"needed", needed}};
}

// Without an emote id the body is what gets drawn; with one, the body holds the token, such as
// ":hello:" for "hello".
Value message(const std::string& from, const std::string& body, bool mine, Value emote = Value()) {
  return Value{{"mine", mine}, {"from", from}, {"body", body}, {"emote", emote}};
}

class PartyPage : public testing_support::PageFixture {
 protected:
  // The base fixture goes first, since the page needs its tree and services. The watch starts
  // after the build and one frame, so out holds nothing emitted before the test body begins.
  void SetUp() override {
    PageFixture::SetUp();
    page = tree.root().make_child<LobbyPage>(services.context());
    page->build();
    tree.frame(1.0 / 60);
    out.watch(page);
  }
  PrivateLobbyWindow& window() { return *page->party_window(); }
  RoomChat& chat() { return *page->room_chat(); }

  LobbyPage* page = nullptr;
  // One string per emission, in order: the signal's name, then its argument after a space, objects
  // as JSON. An empty argument still leaves the space, as in "party_join ".
  Emitted out;
};

// Two separate conditions keep the party active: the open window or being in a room. The steps try
// each one without the other.
TEST_F(PartyPage, OpeningTheWindowAsksForAStateAndKeepsThePartyActive) {
  EXPECT_FALSE(page->party_open());
  EXPECT_FALSE(page->party_active());
  page->open_party();
  EXPECT_TRUE(page->party_open());
  EXPECT_TRUE(page->party_active()) << "the open window, outside a room";
  EXPECT_EQ(out.list, std::vector<std::string>{"party_poll"});
  page->close_party();
  EXPECT_FALSE(page->party_active());
  page->show_party(room_state(true));
  EXPECT_FALSE(page->party_open());
  EXPECT_TRUE(page->party_active()) << "in a room, the window closed";
}

TEST_F(PartyPage, TheIdleAndInRoomViews) {
  struct Case {
    const char* what;
    Value state;
    std::string title;
    std::vector<std::string> buttons;
    std::vector<std::string> texts;  ///< lines that must show in the body
    bool code_field, pseudo_field;
  };
  // Captions are compared as a full list in tree order: create, join by code, then one join per
  // invitation. The empty invitation shows the fallbacks: "?" for the sender, Solo for the mode
  // and 1/2 for the counts.
  const std::vector<Case> cases{
      {"idle without invitations", idle_state(), "PARTIE PRIVÉE", {"CRÉER UN SALON (1 VS 1)", "REJOINDRE"},
       {"Joue contre tes amis : la partie est amicale (aucun effet sur la cote).",
        "Aucune invitation. Un ami peut t'inviter depuis son salon."},
       true, false},
      {"idle with two invitations",
       idle_state(Value::array({invite("Ana", "AAAA11", "2v2", 1, 4), invite("Cid", "BBBB22", "4v4", 3, 8)})),
       "PARTIE PRIVÉE",
       {"CRÉER UN SALON (1 VS 1)", "REJOINDRE", "REJOINDRE", "REJOINDRE"},
       {"INVITATIONS", "Ana · Duo (1/4)", "Cid · 4v4 (3/8)"},
       true, false},
      {"an invitation without its fields", idle_state(Value::array({Value::object()})), "PARTIE PRIVÉE",
       {"CRÉER UN SALON (1 VS 1)", "REJOINDRE", "REJOINDRE"}, {"? · Solo (1/2)"}, true, false},
      {"any other status is idle", Value{{"status", "matched"}}, "PARTIE PRIVÉE",
       {"CRÉER UN SALON (1 VS 1)", "REJOINDRE"}, {}, true, false},
      {"the host's room", room_state(true), "SALON AB12CD", {"INVITER"},
       {"Invite un ami : il rejoindra ton salon directement.",
        "Ou donne-lui le code AB12CD : il le saisira dans PARTIE PRIVÉE."},
       false, true},
      {"a member's room", room_state(false), "SALON AB12CD", {}, {"Seul l'hôte invite."}, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    page->show_party(k.state);
    EXPECT_EQ(window().title()->text(), k.title);
    std::vector<std::string> captions;
    for (Button* b : buttons_in(window().body())) captions.push_back(b->text());
    EXPECT_EQ(captions, k.buttons);
    for (const std::string& t : k.texts) EXPECT_TRUE(has_text(window().body(), t)) << t;
    EXPECT_EQ(window().code_field() != nullptr, k.code_field);
    EXPECT_EQ(window().pseudo_field() != nullptr, k.pseudo_field);
    // Checks the opposite as well: the line that only the host invites must be absent from every
    // case except the member's room.
    EXPECT_EQ(has_text(window().body(), "Seul l'hôte invite."), std::string(k.what) == "a member's room");
    // Being idle, this state also leaves the room, so the host's and the member's rooms are each
    // entered from outside.
    page->show_party(idle_state(Value::array({invite("Zed", "ZZ", "1v1", 1, 2)})));  // a different state next
  }
}

TEST_F(PartyPage, TheIdleViewEmitsCreateAndJoin) {
  page->show_party(idle_state(Value::array({invite("Ana", "AAAA11", "2v2", 1, 4)})));
  std::vector<Button*> b = buttons_in(window().body());
  ASSERT_EQ(b.size(), 3u);
  // With one invitation the buttons are 0 for create, 1 for join by code and 2 for the invitation,
  // whose join carries its own code.
  b[0]->pressed.emit();
  b[2]->pressed.emit();
  // The spaces are trimmed and the letters keep their case, giving "party_join ab12cd".
  window().code_field()->set_text("  ab12cd ");
  b[1]->pressed.emit();
  window().code_field()->set_text("");
  // Enter in the field joins just as the button does, and an empty code is still emitted, unlike a
  // blank pseudo in the invite field.
  window().code_field()->text_submitted.emit("");
  EXPECT_EQ(out.list, (std::vector<std::string>{R"(party_create {"mode":"1v1","opponent":"friend"})",
                                                "party_join AAAA11", "party_join ab12cd", "party_join "}));
  // The page's own mode and foes: a room of bots in 2v2.
  page->_cycle_mode();
  page->_pick_side("red", "ia");
  // The last state held an invitation and this one does not, so the idle view is built anew; the
  // buttons must then be fetched again.
  page->show_party(idle_state());
  // Drops the joins above and whatever the mode and side changes emitted, leaving the create
  // request alone to compare.
  out.list.clear();
  buttons_in(window().body())[0]->pressed.emit();
  EXPECT_EQ(out.list, std::vector<std::string>{R"(party_create {"mode":"2v2","opponent":"ia"})"});
  EXPECT_EQ(buttons_in(window().body())[0]->text(), "CRÉER UN SALON (2 VS 2)");
}

TEST_F(PartyPage, TypedTextAndFocusSurviveAChangedState) {
  page->open_party();
  page->show_party(idle_state());
  LineEdit* code = window().code_field();
  code->set_text("XY");
  code->grab_focus();
  EXPECT_FALSE(page->show_party(idle_state()));
  EXPECT_EQ(window().code_field(), code) << "an unchanged state rebuilds nothing";
  // The added invitation is what changes the state: the field is replaced by a new one, which must
  // take over the text, the caret (2, the end of "XY") and the focus.
  page->show_party(idle_state(Value::array({invite("Ana", "AAAA11", "2v2", 1, 4)})));
  tree.frame(1.0 / 60);
  ASSERT_NE(window().code_field(), nullptr);
  EXPECT_NE(window().code_field(), code);
  EXPECT_EQ(window().code_field()->text(), "XY");
  EXPECT_EQ(window().code_field()->caret(), 2);
  EXPECT_TRUE(window().code_field()->has_focus());
  // The host's pseudo field across a changed room state; an empty field is
  // not refocused.
  page->show_party(room_state(true));
  window().pseudo_field()->set_text("Bo");
  // Only the unread count differs, 0 then 2. The pseudo field had text but no focus, so the text
  // comes back and the focus must not appear.
  page->show_party(room_state(true, 2));
  EXPECT_EQ(window().pseudo_field()->text(), "Bo");
  EXPECT_FALSE(window().pseudo_field()->has_focus());
}

// show_party returns true just for the step from outside into a room, and that step closes the
// window. A later state of the same room returns false and leaves a reopened window alone; so does
// going back to idle.
TEST_F(PartyPage, EnteringARoomClosesTheWindowOnce) {
  page->open_party();
  EXPECT_FALSE(page->show_party(idle_state()));
  EXPECT_TRUE(page->party_open());
  EXPECT_TRUE(page->show_party(room_state(true)));
  EXPECT_FALSE(page->party_open());
  page->open_party();
  EXPECT_FALSE(page->show_party(room_state(true, 1))) << "already in the room";
  EXPECT_TRUE(page->party_open());
  EXPECT_FALSE(page->show_party(idle_state()));
  EXPECT_FALSE(page->in_room());
}

TEST_F(PartyPage, InviterSendsTheTrimmedPseudoOnly) {
  page->show_party(room_state(true));
  // The host's view has this single button. No new state is shown before the second press, so the
  // pointer stays good.
  Button* inviter = buttons_in(window().body()).at(0);
  window().pseudo_field()->set_text("   ");
  inviter->pressed.emit();
  EXPECT_TRUE(out.list.empty());
  window().pseudo_field()->set_text(" Bea ");
  inviter->pressed.emit();
  EXPECT_EQ(out.list, std::vector<std::string>{"party_invite Bea"});
  EXPECT_EQ(window().pseudo_field()->text(), "");
}

TEST_F(PartyPage, TheChatButtonAndBadgeFollowTheRoom) {
  struct Case {
    const char* what;
    Value state;
    bool open_first;
    bool button, badge;
    std::string badge_text;
  };
  // The badge needs a room, a closed panel and a count above zero. Its number stops at 99, so 150
  // unread reads "99", while 4 unread with the panel open shows no badge.
  const std::vector<Case> cases{
      {"three unread", room_state(true, 3), false, true, true, "3"},
      {"many unread", room_state(true, 150), false, true, true, "99"},
      {"none unread", room_state(true, 0), false, true, false, ""},
      {"the panel open", room_state(true, 4), true, true, false, ""},
      {"outside a room", idle_state(), false, false, false, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case starts in a room with one unread message, so a hidden badge or button is a change
    // made by the case's own state. The room also has to come first because the chat does not open
    // outside one.
    page->show_party(room_state(true, 1, "OTHER"));
    if (k.open_first) page->toggle_chat(true);
    page->show_party(k.state);
    EXPECT_EQ(chat().chat_button()->visible(), k.button);
    EXPECT_EQ(chat().badge()->visible(), k.badge);
    if (k.badge) {
      EXPECT_EQ(chat().badge_text()->text(), k.badge_text);
    }
    EXPECT_EQ(page->chat_open(), k.open_first && k.button);
    // The panel would otherwise stay open into the next case and hide its badge.
    page->toggle_chat(false);
  }
}

TEST_F(PartyPage, TheChatOpensOnlyInARoom) {
  page->toggle_chat(true);
  EXPECT_FALSE(page->chat_open());
  EXPECT_TRUE(out.list.empty());
  page->show_party(room_state(false));
  page->toggle_chat(true);
  EXPECT_TRUE(page->chat_open());
  // The argument is the wanted state, not a flip: true on an open panel keeps it open and emits
  // "lobby_chat" a second time.
  page->toggle_chat(true);
  EXPECT_EQ(out.list, (std::vector<std::string>{"lobby_chat", "lobby_chat"})) << "asked again when already open";
  page->show_party(idle_state());
  EXPECT_FALSE(page->chat_open()) << "leaving the room closes it";
  EXPECT_FALSE(chat().chat_button()->visible());
}

TEST_F(PartyPage, TheThreadIsDrawnOldestFirstAndAgainOnlyWhenItChanged) {
  const Value two{{"messages", Value::array({message("Bea", "salut", false), message("Ana", "prête ?", true)})}};
  page->show_lobby_thread(two);
  std::vector<HBoxContainer*> rows;
  // Each message is one row, and its labels read author first, then body.
  collect(chat().bubbles(), rows);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(texts_in(chat().bubbles()), (std::vector<std::string>{"Bea", "salut", "Ana", "prête ?"}));
  std::vector<TextureRect*> plates;
  collect(rows[1], plates);
  ASSERT_FALSE(plates.empty());
  EXPECT_TRUE(plates[0]->flip_h()) << "the player's own plate is mirrored";
  EXPECT_GE(rows[1]->position().x + rows[1]->size().x, 0);
  Node* first = chat().bubbles()->child(0);
  page->show_lobby_thread(two);
  EXPECT_EQ(chat().bubbles()->child(0), first) << "the same thread again redraws nothing";
  // Same count, another last message: a thread keeping its latest lines.
  const Value moved{{"messages", Value::array({message("Ana", "prête ?", true), message("Bea", "go", false)})}};
  page->show_lobby_thread(moved);
  EXPECT_EQ(texts_in(chat().bubbles()), (std::vector<std::string>{"Ana", "prête ?", "Bea", "go"}));
  // Emotes: a catalogue id draws its face, never its token; another id is text.
  page->show_lobby_thread(Value{{"messages", Value::array({message("Bea", ":hello:", false, "hello"),
                                                           message("Bea", ":../x:", false, "../x")})}});
  std::vector<TextureRect*> pictures;
  // This gathers the plates behind the messages too, so faces are told apart by texture name. The
  // dot closing "hg_emote_hello." keeps a longer id with the same beginning from matching.
  collect(chat().bubbles(), pictures);
  int faces = 0;
  for (TextureRect* p : pictures)
    if (p->texture() && p->texture()->name().find("hg_emote_hello.") != std::string::npos) ++faces;
  EXPECT_EQ(faces, 1);
  // The known emote leaves only its author's name as text, while "../x", which is not in the
  // catalogue, shows its body unchanged.
  EXPECT_EQ(texts_in(chat().bubbles()), (std::vector<std::string>{"Bea", "Bea", ":../x:"}));
  page->show_lobby_thread(Value{{"messages", Value::array()}});
  EXPECT_EQ(texts_in(chat().bubbles()), std::vector<std::string>{"Aucun message · écris le premier."});
}

TEST_F(PartyPage, SendingTextsAndEmotes) {
  page->show_party(room_state(true));
  page->toggle_chat(true);
  // Opening the chat emitted "lobby_chat"; clearing it lets the list hold sent messages alone.
  out.list.clear();
  chat().message_field()->set_text("   ");
  chat().send_typed();
  EXPECT_TRUE(out.list.empty());
  chat().message_field()->set_text("  on y va  ");
  // The signal carries an empty string while the field holds "  on y va  ", yet "on y va" is sent:
  // the text comes from the field, trimmed, not from the signal's argument.
  chat().message_field()->text_submitted.emit("");
  EXPECT_EQ(chat().message_field()->text(), "");
  EXPECT_EQ(chat().rendered(), -1) << "the next thread is drawn whatever its count";
  chat().toggle_emotes();
  ASSERT_TRUE(chat().emote_popup()->visible());
  auto* face = dynamic_cast<BaseButton*>(chat().emote_grid()->child(0));
  ASSERT_NE(face, nullptr);
  face->pressed.emit();
  EXPECT_FALSE(chat().emote_popup()->visible());
  ASSERT_EQ(out.list.size(), 2u);
  EXPECT_EQ(out.list[0], "send_lobby_message on y va");
  // Only the leading colon of the token is checked, so the test does not depend on which emote
  // comes first in the grid.
  EXPECT_EQ(out.list[1].rfind("send_lobby_message :", 0), 0u) << out.list[1];
  EXPECT_EQ(chat().message_field()->max_length(), RoomChat::MESSAGE_MAX);
}

}  // namespace
}  // namespace vh
