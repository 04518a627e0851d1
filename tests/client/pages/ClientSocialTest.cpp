// The social page headless on the packaged data and art: the badge's
// counters, the column's rows and titles from friends and squad lists, the
// picker and leave windows, the conversation pane's states, threads and
// sending, and the page host's social operations.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/app/ClientServices.h"
#include "client/flows/NotificationCounts.h"
#include "client/kit/UiTheme.h"
#include "client/pages/SocialPage.h"
#include "client/pages/SquadLeaveWindow.h"
#include "client/pages/SquadPickerWindow.h"
#include "client/screenshot/ScreenshotSocialScenes.h"
#include "client/services/ClientSettings.h"
#include "client/services/I18n.h"
#include "platform/Display.h"
#include "platform/SceneTree.h"
#include "tests/FrameCompare.h"
#include "tests/PageActions.h"
#include "tests/PageFixture.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace vh::ui;
using testing_support::ScratchDir;
using testing_support::texts;

// Carries no position: it is handed straight to a control's signal, so no hit test takes place.
InputEvent left_press() {
  InputEvent ev;
  ev.type = InputType::MouseButton;
  ev.pressed = true;
  ev.button = kButtonLeft;
  return ev;
}

// Returns what the control's handler wrote into the flag, so true means that the press was taken.
// With no handler connected it stays false.
bool offer(Control* c) {
  bool used = false;
  c->gui_input_signal.emit(left_press(), used);
  return used;
}

// Compares whole texts, so a fragment of a label does not match.
bool has_text(const Node* n, const std::string& t) {
  const auto all = texts(n);
  return std::find(all.begin(), all.end(), t) != all.end();
}

/// The names of a list's rows, in order.
std::vector<std::string> kinds(const Node* rows) {
  // Row names stand for the kind of row ("Note", "Friend", "Tab"), so comparing this vector checks
  // the number, kind and order of rows at once.
  std::vector<std::string> out;
  for (size_t i = 0; i < rows->child_count(); ++i) out.push_back(rows->child(i)->name());
  return out;
}

/// Every node under `n` of that name.
void named_under(Node* n, const std::string& name, std::vector<Node*>& out) {
  // The node itself is tested before its children, so matches come out in tree order and the root
  // can be one of them.
  if (n->name() == name) out.push_back(n);
  for (size_t i = 0; i < n->child_count(); ++i) named_under(n->child(i), name, out);
}
// No match gives an empty vector; check the size before taking the first element unless the row is
// known to have that node.
std::vector<Node*> named(Node* n, const std::string& name) {
  std::vector<Node*> out;
  named_under(n, name, out);
  return out;
}
// A node of another type records a failure and comes back as null, without ending the test.
BaseButton* button_of(Node* n) {
  auto* b = dynamic_cast<BaseButton*>(n);
  EXPECT_NE(b, nullptr);
  return b;
}
// Counts the node itself as well as its descendants.
int buttons_under(const Node* n) {
  int count = dynamic_cast<const BaseButton*>(n) ? 1 : 0;
  for (size_t i = 0; i < n->child_count(); ++i) count += buttons_under(n->child(i));
  return count;
}

// Fields of extra are written last, so they add to the entry or replace its id and pseudo.
Value entry(int64_t id, const std::string& pseudo, const Value& extra = Value::object()) {
  Value e{{"id", id}, {"pseudo", pseudo}};
  for (auto& [k, v] : extra.items()) e[k] = v;
  return e;
}

// The me flag marks the signed-in player's own row, which is the one that gets no kick cross.
Value member_of(const std::string& pseudo, bool leader = false, bool me = false) {
  return Value{{"pseudo", pseudo}, {"leader", leader}, {"me", me}, {"status", "online"}};
}

// The complete flag is taken as given and not worked out from the members, so a test can have a
// complete squad with an empty member list. The record is fixed at 5 wins and 2 losses.
Value squad(int64_t id, const std::string& name, bool leader, bool complete, Value members,
            const std::string& mode = "2v2") {
  return Value{{"id", id},         {"name", name},         {"mode", mode},  {"is_leader", leader},
               {"complete", complete}, {"members", members}, {"wins", 5}, {"losses", 2}};
}

// Both sizes are present even when empty, each with a limit of 3; one duo therefore gives the
// title "DUOS (1/3)".
Value sections(Value duos, Value trios = Value::array()) {
  return Value{{"sections", Value::array({Value{{"size", 2}, {"max", 3}, {"squads", duos}},
                                          Value{{"size", 3}, {"max", 3}, {"squads", trios}}})}};
}

// Drives one page without a backend: lists go in through the show_ methods, and what the player
// asks for comes out as recorded actions.
class Social : public testing_support::PageFixture {
 protected:
  void SetUp() override {
    // The base fixture comes first because the page is made under its tree and from its services.
    PageFixture::SetUp();
    page = tree.root().make_child<SocialPage>(services.context());
    page->build();
    // Actions are recorded from here on. A test that wants to prove that nothing was sent clears
    // this list just before the step.
    emitted.watch(page);
    tree.frame(1.0 / 60);
  }
  // The latest action as its name, a space and its argument, with a dictionary argument written as
  // JSON.
  std::string last() const { return emitted.last(); }
  VBoxContainer* rows(const char* key) { return page->section_rows(key); }

  // Made as a child of the tree's root, so the fixture does not delete it.
  SocialPage* page = nullptr;
  testing_support::Emitted emitted;
};

// --- the badge's counters -----------------------------------------------------------------------

TEST(NotificationCountsTable, TheTotalFromFriendsCountersAndRooms) {
  // Worth 6 on the badge: one request plus five unread.
  const Value friends{{"incoming", Value::array({entry(1, "Bea")})}, {"unread_total", 5}};
  // The sources add up without erasing each other. Friends give 5 + 1 = 6, and one invitation on
  // top makes 7. Two invitations kept from before plus one unread make 3. An empty friends list
  // leaves a total of 2 as it was, and a reply that is an array counts as 0.
  struct Case {
    const char* what;
    Value counts;
    int64_t total;
  } cases[] = {
      {"one request and five unread, no invitations", NotificationCounts::with_friends(Value::object(), friends), 6},
      {"then a room state with one invitation",
       NotificationCounts::with_invites(NotificationCounts::with_friends(Value::object(), friends), 1), 7},
      {"an empty friends list changes nothing",
       NotificationCounts::with_friends(Value{{"messages", 2}, {"total", 2}}, Value::object()), 2},
      {"the backend's counts as they come", NotificationCounts::from_reply(Value{{"total", 42}}), 42},
      {"a reply that is not a dictionary is none", NotificationCounts::from_reply(Value::array()), 0},
      {"invitations kept from the last room state",
       NotificationCounts::with_friends(Value{{"invites", 2}}, Value{{"unread_total", 1}}), 3},
  };
  for (const Case& c : cases) EXPECT_EQ(read_whole(c.counts, "total", 0), c.total) << c.what;
}

// --- vocabulary -------------------------------------------------------------------------------

TEST_F(Social, StatusTextsBadgesAndTimeStamps) {
  // The mode is put into the sentence, while a status the page does not know reads as offline.
  EXPECT_EQ(SocialPage::status_text(services.i18n, "ranked"), "Dans une partie ranked");
  EXPECT_EQ(SocialPage::status_text(services.i18n, "nowhere"), SocialPage::status_text(services.i18n, "offline"));
  EXPECT_EQ(SocialPage::status_text(services.i18n, "offline"), "Hors ligne");
  // Zero and negative counts give an empty text, 1 to 9 are written as they are, and "9+" begins
  // at 10.
  for (auto [n, text] : std::vector<std::pair<int64_t, const char*>>{{0, ""}, {-2, ""}, {1, "1"}, {9, "9"}, {10, "9+"}, {42, "9+"}})
    EXPECT_EQ(SocialPage::badge_text(n), text) << n;
  // The stamp is the five characters after the "T", with no time zone conversion:
  // "…T21:07:33+01:00" gives "21:07". With four characters left after the "T", or with no "T", it
  // is empty. What stands before the "T" is not checked, as "xT12:34" shows.
  for (auto [at, stamp] : std::vector<std::pair<const char*, const char*>>{
           {"2026-01-05T21:07:33+01:00", "21:07"}, {"2026-01-05T21:0", ""}, {"21:07", ""}, {"", ""}, {"xT12:34", "12:34"}})
    EXPECT_EQ(SocialPage::stamp_of(at), stamp) << at;
}

// --- the friends section ----------------------------------------------------------------------

TEST_F(Social, TheFriendsSectionDrawsItsRowsInOrder) {
  // Incoming requests come first under their own note, then friends, then outgoing requests
  // without a note, then blocked players under a note. A missing key draws no rows, and the title
  // counts friends alone: the first case lists four players and still reads 2/18.
  struct Case {
    const char* what;
    Value list;
    const char* title;
    std::vector<std::string> rows;
  } cases[] = {
      {"two friends, a request each way, no blocked key",
       Value{{"friends", Value::array({entry(1, "Ana"), entry(2, "Bea")})},
             {"incoming", Value::array({entry(3, "Cid")})},
             {"outgoing", Value::array({entry(4, "Dan")})},
             {"max", 18}},
       "AMIS (2/18)",
       {"Note", "Incoming", "Friend", "Friend", "Outgoing"}},
      {"two friends and a blocked player",
       Value{{"friends", Value::array({entry(1, "Ana"), entry(2, "Bea", Value{{"unread", 4}})})},
             {"blocked", Value::array({entry(9, "Zed")})}},
       "AMIS (2/18)",
       {"Friend", "Friend", "Note", "Blocked"}},
      {"four empty arrays",
       Value{{"friends", Value::array()}, {"incoming", Value::array()}, {"outgoing", Value::array()},
             {"blocked", Value::array()}, {"max", 18}},
       "AMIS (0/18)",
       {"Note"}},
      {"another limit", Value{{"friends", Value::array({entry(1, "Ana")})}, {"max", 30}}, "AMIS (1/30)", {"Friend"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same page takes each list in turn, so every case also checks that the rows of the one
    // before are gone.
    page->show_social(c.list);
    EXPECT_EQ(page->section_title("friends")->text(), c.title);
    EXPECT_EQ(kinds(rows("friends")), c.rows);
  }
  // The last case left a friend on the page, so the empty list is shown again to read its note.
  page->show_social(cases[2].list);
  EXPECT_TRUE(has_text(rows("friends"), "Aucun ami pour l'instant : ajoute un joueur par son pseudo ou son code."));
}

// Presses the buttons of one row of each kind. Requests and unblocking are sent by id, while
// opening a player or a conversation goes by pseudo.
TEST_F(Social, RowButtonsEmitTheirActions) {
  page->show_social(Value{{"friends", Value::array({entry(1, "Ana", Value{{"unread", 12}, {"favourite", true}})})},
                          {"incoming", Value::array({entry(3, "Cid")})},
                          {"outgoing", Value::array({entry(4, "Dan")})},
                          {"blocked", Value::array({entry(9, "Zed")})}});
  VBoxContainer* r = rows("friends");
  // Pins the order, because the rows are reached by index below: 1 Incoming, 2 Friend, 3 Outgoing,
  // 5 Blocked.
  ASSERT_EQ(kinds(r), (std::vector<std::string>{"Note", "Incoming", "Friend", "Outgoing", "Note", "Blocked"}));
  EXPECT_EQ(static_cast<Label*>(r->child(4))->text(), "BLOQUÉS (1)");
  Node* incoming = r->child(1);
  EXPECT_EQ(buttons_under(incoming), 2);
  button_of(named(incoming, "Accept")[0])->pressed.emit();
  EXPECT_EQ(last(), "friend_accept 3");
  button_of(named(incoming, "Refuse")[0])->pressed.emit();
  // Refusing a request and cancelling one's own are the same action; the id alone tells them
  // apart.
  EXPECT_EQ(last(), "friend_remove 3");
  Node* friend_row = r->child(2);
  EXPECT_EQ(buttons_under(friend_row), 1) << "one button even with unread messages";
  // Ana's 12 unread messages are capped on the row as they would be on the badge.
  EXPECT_TRUE(has_text(friend_row, "9+"));
  EXPECT_EQ(named(friend_row, "Star").size(), 1u) << "the star of a favourite is a picture";
  button_of(named(r->child(3), "Cancel")[0])->pressed.emit();
  EXPECT_EQ(last(), "friend_remove 4");
  EXPECT_TRUE(has_text(r->child(3), "demande envoyée"));
  button_of(named(r->child(5), "Unblock")[0])->pressed.emit();
  EXPECT_EQ(last(), "unblock 9");
  // A press on a row outside its buttons opens the player.
  EXPECT_TRUE(offer(static_cast<Control*>(r->child(5))));
  EXPECT_EQ(last(), "open_player Zed");
  // The write icon opens the conversation.
  button_of(named(friend_row, "Write")[0])->pressed.emit();
  // The page switches to the conversation itself, with no reply needed, and emits the action so
  // that the thread can be fetched.
  EXPECT_EQ(page->chat_with(), "Ana");
  EXPECT_EQ(last(), "open_thread Ana");
  // Every drawn row recorded its king.
  EXPECT_EQ(page->kings_by_pseudo().count("Cid"), 1u);
}

// Covers the search field and the + buttons, then the difference between an empty payload and
// signing out: the first redraws the page but keeps the last lists for lookups, the second drops
// them.
TEST_F(Social, SearchEmptyPayloadsAndLookups) {
  page->search_field()->set_text("   Bea#12  ");
  page->search_button()->pressed.emit();
  // Outer spaces are trimmed and the "#12" is kept as part of what was typed.
  EXPECT_EQ(last(), "friend_request Bea#12");
  page->clear_search();
  EXPECT_EQ(page->search_field()->text(), "");
  emitted.list.clear();
  page->search_field()->set_text("   ");
  page->submit_search();
  EXPECT_TRUE(emitted.list.empty()) << "a blank search asks nothing";
  page->section_plus("friends")->pressed.emit();
  // The friends section has nothing to create, so its + points to the search field, while the
  // squad sections pass their size.
  EXPECT_EQ(last(), "toast Cherche un pseudo ou un code ami à gauche");
  page->section_plus("2")->pressed.emit();
  EXPECT_EQ(last(), "squad_create 2");
  page->section_plus("3")->pressed.emit();
  EXPECT_EQ(last(), "squad_create 3");

  page->show_social(Value{{"friends", Value::array({entry(1, "Ana", Value{{"favourite", true}})})}});
  // A 3v3 squad is placed in the section for two on purpose, to show that squad_mode() reads the
  // squad's own field.
  page->show_squads(sections(Value::array({squad(7, "Lames", true, true, Value::array(), "3v3")})));
  // An object without a friends key means signed out and draws a different note from a friends
  // list that is empty.
  page->show_social(Value::object());
  EXPECT_EQ(kinds(rows("friends")), std::vector<std::string>{"Note"});
  EXPECT_TRUE(has_text(rows("friends"), "Connecte-toi pour gérer tes amis."));
  EXPECT_EQ(page->section_title("friends")->text(), "AMIS (0/18)");
  EXPECT_TRUE(page->favourite_of("Ana")) << "the last list still answers";
  page->show_squads(Value::object());
  for (const char* key : {"2", "3"}) EXPECT_TRUE(has_text(rows(key), "Connecte-toi pour jouer en équipe.")) << key;
  EXPECT_EQ(page->squad_mode(7), "3v3");
  // An unknown squad counts as a 2v2, which is also what squad 7 falls back to once the account is
  // cleared.
  EXPECT_EQ(page->squad_mode(99), "2v2");
  // Signing out forgets them.
  page->clear_account();
  EXPECT_FALSE(page->favourite_of("Ana"));
  EXPECT_EQ(page->squad_mode(7), "2v2");
  EXPECT_TRUE(page->kings_by_pseudo().empty());
}

// Presses a section's header twice, folding and unfolding it, and checks in between that the other
// two sections are still visible.
TEST_F(Social, FoldingHidesOneSectionAtATime) {
  page->show_squads(sections(Value::array({squad(7, "Lames", true, true, Value::array())}),
                             Value::array({squad(8, "Trio", true, false, Value::array(), "3v3")})));
  for (const char* key : {"friends", "2"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(offer(page->section_header(key)));
    EXPECT_TRUE(page->folded(key));
    EXPECT_FALSE(page->section_rows(key)->is_visible_in_tree());
    for (const char* other : {"friends", "2", "3"}) {
      if (std::string(other) != key) {
        EXPECT_TRUE(page->section_rows(other)->is_visible_in_tree()) << other;
      }
    }
    // The search field belongs to the friends section and is hidden along with its rows.
    if (std::string(key) == "friends") {
      EXPECT_FALSE(page->search_field()->is_visible_in_tree());
    }
    // Unfolded before the next section is tried, since that round expects this one to be visible.
    EXPECT_TRUE(offer(page->section_header(key)));
    EXPECT_FALSE(page->folded(key));
    EXPECT_TRUE(page->section_rows(key)->is_visible_in_tree());
  }
}

// --- the squad sections -----------------------------------------------------------------------

TEST_F(Social, SquadSectionsDrawTabsAndTheOpenSquadsMembers) {
  // The duo is complete and the trio is not, both led by the player, so the two together show what
  // completeness changes: the chip, the add-member row and the play button.
  const Value duo = squad(7, "Lames", true, true,
                          Value::array({member_of("Moi", true, true), member_of("Bea")}));
  const Value trio = squad(8, "Trio", true, false, Value::array({member_of("Moi", true, true)}), "3v3");
  page->show_squads(sections(Value::array({duo}), Value::array({trio})));
  EXPECT_EQ(page->section_title("2")->text(), "DUOS (1/3)");
  EXPECT_EQ(page->section_title("3")->text(), "TRIOS (1/3)");
  EXPECT_EQ(kinds(rows("2")), std::vector<std::string>{"Tab"});
  // The page writes squad names in capitals; the data keeps "Lames".
  EXPECT_TRUE(has_text(rows("2"), "LAMES"));
  EXPECT_TRUE(has_text(rows("2"), "DUO")) << "a complete 2v2 squad's chip";
  EXPECT_TRUE(has_text(rows("3"), "-")) << "an incomplete squad's chip";
  // The duo opened: its two members, one crown, one kick cross.
  EXPECT_TRUE(offer(static_cast<Control*>(rows("2")->child(0))));
  EXPECT_EQ(last(), "open_squad 7");
  // Opening a squad adds its members under its tab, in the order of the list.
  EXPECT_EQ(kinds(rows("2")), (std::vector<std::string>{"Tab", "Member", "Member"}));
  EXPECT_EQ(named(rows("2"), "Crown").size(), 1u);
  // Two members but one cross: the leader can kick Bea and not himself.
  const std::vector<Node*> kicks = named(rows("2"), "Kick");
  ASSERT_EQ(kicks.size(), 1u);
  // Child 0 is the tab, 1 is Moi and 2 is Bea.
  EXPECT_TRUE(rows("2")->child(2)->is_ancestor_of(kicks[0])) << "on the other member's row";
  button_of(kicks[0])->pressed.emit();
  EXPECT_EQ(last(), R"(squad_kick {"id":7,"pseudo":"Bea"})");
  EXPECT_FALSE(page->play_button()->disabled());
  // Taken from the losses and wins that squad() fills in.
  EXPECT_EQ(page->record_lost()->text(), "LOST 2");
  EXPECT_EQ(page->record_won()->text(), "WIN 5");
  EXPECT_EQ(page->squad_name()->text(), "LAMES");
  // The incomplete trio of its leader adds the add-member row.
  page->open_squad(8);
  EXPECT_EQ(kinds(rows("2")), std::vector<std::string>{"Tab"}) << "the duo folds its members away";
  // The complete duo above had no AddMember row.
  EXPECT_EQ(kinds(rows("3")), (std::vector<std::string>{"Tab", "Member", "AddMember"}));
  EXPECT_TRUE(page->play_button()->disabled());
  // Opening the open squad again closes it.
  page->open_squad(8);
  // 0 stands for no squad conversation.
  EXPECT_EQ(page->squad_open(), 0);
  // A list without the open squad closes its conversation.
  page->open_squad(7);
  // The new list is compared with the open squad, which covers being kicked or the squad being
  // removed by someone else.
  page->show_squads(sections(Value::array(), Value::array({trio})));
  EXPECT_EQ(page->squad_open(), 0);
  EXPECT_TRUE(has_text(rows("2"), "Aucune équipe : le + en crée une."));
  // A squad that is not listed: no conversation, yet the action goes out.
  emitted.list.clear();
  page->open_squad(99);
  // The page opens nothing for a squad it has no entry for, but still reports the press.
  EXPECT_EQ(page->squad_open(), 0);
  EXPECT_EQ(last(), "open_squad 99");
}

// Goes through the four combinations of leader and complete; the button works for the one where
// both hold.
TEST_F(Social, PlayIsForTheLeaderOfACompleteSquad) {
  struct Case {
    bool leader, complete, enabled;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  // A new id per case, 11 to 14, because opening a squad that is already open would close it.
  int64_t id = 10;
  for (const Case& c : cases) {
    ++id;
    page->show_squads(sections(Value::array({squad(id, "S", c.leader, c.complete, Value::array({member_of("Moi")}))})));
    page->open_squad(id);
    EXPECT_EQ(!page->play_button()->disabled(), c.enabled) << c.leader << c.complete;
    if (c.enabled) {
      page->play_button()->pressed.emit();
      EXPECT_EQ(last(), "squad_play " + std::to_string(id));
    }
  }
}

// --- the picker window ------------------------------------------------------------------------

TEST_F(Social, ThePickerOffersFriendsWhoAreNotMembers) {
  // Ana is left out as a member of the trio, and Cid and Zed because a pending request or a block
  // is not a friendship. That leaves Bea and BERTHE.
  const Value friends{{"friends", Value::array({entry(1, "Ana"), entry(2, "Bea"), entry(3, "BERTHE")})},
                      {"incoming", Value::array({entry(4, "Cid")})},
                      {"blocked", Value::array({entry(5, "Zed")})}};
  const Value trio = squad(8, "Trio", true, false, Value::array({member_of("Moi", true, true), member_of("Ana")}), "3v3");
  // The filter is trimmed and ignores case, so "  BE " finds both Bea and BERTHE while "ber" finds
  // the second alone. "cid" and "ana" find nobody: a filter narrows the candidates and cannot
  // bring back an excluded player.
  struct Case {
    const char* filter;
    std::vector<std::string> offered;
  } cases[] = {{"", {"Bea", "BERTHE"}}, {"  BE ", {"Bea", "BERTHE"}}, {"ber", {"BERTHE"}}, {"cid", {}}, {"ana", {}}};
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const Value& f : SocialPage::picker_candidates(friends, trio, c.filter)) got.push_back(read_text(f, "pseudo"));
    EXPECT_EQ(got, c.offered) << "filter '" << c.filter << "'";
  }
  // The window draws from the lists the page last received, so both are shown before it is opened.
  page->show_social(friends);
  page->show_squads(sections(Value::array(), Value::array({trio})));
  page->open_invite(8);
  SquadPickerWindow* w = page->picker();
  EXPECT_TRUE(w->visible());
  EXPECT_EQ(page->invite_open(), 8);
  EXPECT_EQ(w->title()->text(), "AJOUTER À TRIO");
  EXPECT_EQ(kinds(w->rows()), (std::vector<std::string>{"Row", "Row"}));
  // The first row is Bea, in the order of the friends list.
  EXPECT_TRUE(offer(static_cast<Control*>(w->rows()->child(0))));
  EXPECT_EQ(last(), R"(squad_add {"id":8,"pseudo":"Bea"})");
  // More than one friend can be added in a row; it is the next squad list that decides when to
  // close.
  EXPECT_TRUE(w->visible()) << "the window stays open";
  w->filter_field()->insert_text("zzz");
  // The rows are replaced by one note as soon as the text changes. Three different notes explain
  // an empty window: no match, no friends, or all friends already in.
  EXPECT_EQ(kinds(w->rows()), std::vector<std::string>{"Note"});
  EXPECT_TRUE(has_text(w->rows(), "Aucun ami ne correspond."));
  // The squad has become complete: the window closes.
  Value full = trio;
  // Changed on a copy, as the incomplete trio is needed again further down.
  full["complete"] = true;
  page->show_squads(sections(Value::array(), Value::array({full})));
  EXPECT_EQ(page->invite_open(), 0);
  EXPECT_FALSE(w->visible());
  // No friends at all.
  page->show_social(Value{{"friends", Value::array()}, {"incoming", Value::array({entry(4, "Cid")})}});
  // The trio has to be listed as incomplete again before the picker can be opened for it.
  page->show_squads(sections(Value::array(), Value::array({trio})));
  page->open_invite(8);
  EXPECT_TRUE(has_text(w->rows(), "Ajoute d'abord des amis : le + de la section AMIS."));
  // Every friend already in.
  page->show_social(Value{{"friends", Value::array({entry(1, "Ana")})}});
  // Opened again to draw its rows from the new friends list, in which the one friend is a member.
  page->open_invite(8);
  EXPECT_TRUE(has_text(w->rows(), "Tous tes amis sont déjà dans cette équipe."));
  w->close_button()->pressed.emit();
  EXPECT_EQ(page->invite_open(), 0);
}

// --- the leave window -------------------------------------------------------------------------

TEST_F(Social, TheLeaveWindowOffersWhatTheCaseAllows) {
  // The buttons follow from two facts, leading and being alone. A leader with a teammate may quit
  // or remove, a leader alone may only remove, and a member who does not lead may only quit.
  struct Case {
    const char* what;
    bool leader;
    Value members;
    bool quit, remove;
    const char* text;
  } cases[] = {
      {"a leader with a teammate", true, Value::array({member_of("Moi", true, true), member_of("Bea")}), true, true,
       "« Lames » : QUITTER passe la couronne à un coéquipier, SUPPRIMER efface l'équipe pour tout le monde."},
      {"a leader alone", true, Value::array({member_of("Moi", true, true)}), false, true,
       "Supprimer « Lames » ? Tu es seul dedans : l'équipe disparaît."},
      {"a member who does not lead", false, Value::array({member_of("Bea", true), member_of("Moi", false, true)}), true,
       false, "Quitter « Lames » ? Tu pourras y être réinvité par le chef."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Squad 7 is used in all three cases, and opening it while it is still open would close it.
    page->close_thread();
    page->show_squads(sections(Value::array({squad(7, "Lames", c.leader, true, c.members)})));
    page->open_squad(7);
    // Drops the action of opening, so that the check below sees what the leave button alone emits,
    // which is nothing.
    emitted.list.clear();
    page->leave_button()->pressed.emit();
    SquadLeaveWindow* w = page->leave_window();
    ASSERT_TRUE(page->leave_asked());
    EXPECT_TRUE(emitted.list.empty()) << "nothing before a button";
    EXPECT_EQ(w->text()->text(), c.text);
    EXPECT_EQ(w->quit_button()->visible(), c.quit);
    EXPECT_EQ(w->remove_button()->visible(), c.remove);
    (c.remove ? w->remove_button() : w->quit_button())->pressed.emit();
    // With both buttons offered the test presses remove, so quitting is exercised by the case of
    // the plain member.
    EXPECT_EQ(last(), c.remove ? "squad_disband 7" : "squad_leave 7");
    EXPECT_FALSE(page->leave_asked());
  }
  // Closing the conversation hides it too; with none open nothing is asked.
  page->_ask_leave();
  // The question is about the open squad, so it cannot outlive the conversation.
  page->close_thread();
  EXPECT_FALSE(page->leave_asked());
  page->_ask_leave();
  EXPECT_FALSE(page->leave_asked());
}

// --- the conversation pane --------------------------------------------------------------------

TEST_F(Social, AFriendsConversationOpensDrawsAndSends) {
  // With no conversation open there is nobody to write to, so the field and its button are off and
  // a hint takes the place of the messages.
  EXPECT_FALSE(page->message_field()->editable());
  EXPECT_TRUE(page->send_button()->disabled());
  EXPECT_TRUE(has_text(page->bubbles(), "Choisis un ami ou une équipe à gauche."));
  // Star and status come with the friends list; opening the conversation copies them to its header
  // without another request.
  page->show_social(Value{{"friends", Value::array({entry(1, "Bea", Value{{"favourite", true}, {"status", "queued"}})})}});
  page->open_thread("Bea");
  EXPECT_TRUE(page->message_field()->editable());
  EXPECT_TRUE(page->friend_header()->visible());
  EXPECT_FALSE(page->squad_header()->visible());
  EXPECT_EQ(page->header_name()->text(), "BEA");
  EXPECT_EQ(page->header_status()->text(), "Cherche une partie");
  EXPECT_EQ(page->header_star()->texture(ButtonState::Normal), services.theme.tex("hg_fav_on"));
  page->header_star()->pressed.emit();
  EXPECT_EQ(last(), "friend_favourite Bea");
  // The mine flag decides the side a bubble is drawn on. The second message has no time, which is
  // accepted.
  page->show_thread(Value{{"with", "Bea"},
                          {"messages", Value::array({Value{{"from", "Bea"}, {"body", "Salut"}, {"at", "2026-01-05T21:07:33+01:00"}},
                                                     Value{{"mine", true}, {"from", "Moi"}, {"body", "Yo"}}})}});
  ASSERT_EQ(kinds(page->bubbles()), (std::vector<std::string>{"Row", "Row"}));
  EXPECT_EQ(named(page->bubbles(), "Theirs").size(), 1u);
  EXPECT_EQ(named(page->bubbles(), "Mine").size(), 1u);
  EXPECT_TRUE(has_text(page->bubbles(), "21:07"));
  // Another conversation's thread is ignored.
  page->show_thread(Value{{"with", "Zed"}, {"messages", Value::array()}});
  // The two bubbles of Bea's thread are still there: a late reply for another player must not
  // overwrite them.
  EXPECT_EQ(page->bubbles()->child_count(), 2u);
  // Sending: trimmed, emptied; an empty field sends nothing.
  page->message_field()->set_text("  bonne partie  ");
  page->send_button()->pressed.emit();
  // The pseudo of the open conversation goes along with the trimmed text.
  EXPECT_EQ(last(), R"(send_message {"pseudo":"Bea","body":"bonne partie"})");
  EXPECT_EQ(page->message_field()->text(), "");
  emitted.list.clear();
  page->send_button()->pressed.emit();
  EXPECT_TRUE(emitted.list.empty());
  // The friend is gone from the list: the conversation closes.
  page->show_social(Value{{"friends", Value::array({entry(2, "Ana")})}});
  // Bea is missing from the new list, so the conversation cannot stay open and its field is locked
  // again.
  EXPECT_EQ(page->chat_with(), "");
  EXPECT_FALSE(page->message_field()->editable());
}

// Threads are polled again and again, so the page redraws only on a change. The test detects a
// redraw by looking at whether the first bubble is still the same node.
TEST_F(Social, TheThreadIsRedrawnOnlyWhenItsMessagesChange) {
  page->open_thread("Bea");
  const Value one = Value{{"from", "Bea"}, {"body", "un"}};
  const Value two = Value{{"from", "Bea"}, {"body", "deux"}};
  struct Step {
    // A comparison by count would miss the third step, where one message is replaced by another,
    // so the last message matters too. The empty thread is a change as well, from two messages to
    // the hint.
    const char* what;
    Value messages;
    bool redrawn;
  } steps[] = {
      {"the first thread", Value::array({one}), true},
      {"the same thread again", Value::array({one}), false},
      {"the same count, another last message", Value::array({two}), true},
      {"one more", Value::array({two, one}), true},
      {"no messages", Value::array(), true},
  };
  for (const Step& s : steps) {
    // Null when there are no nodes, so a first drawing also counts as a change.
    Node* before = page->bubbles()->child_count() ? page->bubbles()->child(0) : nullptr;
    page->show_thread(Value{{"with", "Bea"}, {"messages", s.messages}});
    Node* after = page->bubbles()->child_count() ? page->bubbles()->child(0) : nullptr;
    EXPECT_EQ(before != after, s.redrawn) << s.what;
  }
  EXPECT_TRUE(has_text(page->bubbles(), "Aucun message · écris le premier."));
  // Opened again, the same thread is drawn anew.
  page->show_thread(Value{{"with", "Bea"}, {"messages", Value::array({one})}});
  Node* drawn = page->bubbles()->child(0);
  page->open_thread("Bea");
  // -1 means that no thread has been drawn since opening, unlike 0 for an empty one. It forces the
  // next thread to be drawn even if its messages are the same as before.
  EXPECT_EQ(page->drawn_count(), -1);
  page->show_thread(Value{{"with", "Bea"}, {"messages", Value::array({one})}});
  EXPECT_NE(page->bubbles()->child(0), drawn);
}

// Takes one squad conversation through its thread, the emote popup, the quick messages and the
// renaming.
TEST_F(Social, SquadThreadsEmotesQuickMessagesAndRename) {
  page->show_squads(sections(Value::array({squad(7, "les lames", true, true, Value::array({member_of("Moi", true, true), member_of("Bea")}))})));
  emitted.list.clear();
  page->press_emotes();
  // Without a conversation the popup stays shut and a toast tells the player what to do first.
  EXPECT_EQ(last(), "toast Choisis d'abord une conversation");
  EXPECT_FALSE(page->emote_popup()->visible());
  page->open_thread("Bea");
  page->open_squad(7);
  // A friend's conversation and a squad's exclude each other, and the header changes with them.
  EXPECT_EQ(page->chat_with(), "") << "a squad closes the friend's conversation";
  EXPECT_TRUE(page->squad_header()->visible());
  EXPECT_FALSE(page->friend_header()->visible());
  // The reply names squad 8 while 7 is open, so it is dropped and nothing counts as drawn.
  page->show_squad_thread(Value{{"squad", 8}, {"messages", Value::array({Value{{"body", "x"}}})}});
  EXPECT_EQ(page->drawn_count(), -1) << "another squad's thread is ignored";
  page->show_squad_thread(Value{
      {"squad", 7}, {"messages", Value::array({Value{{"from", "Bea"}, {"body", ":gg:"}, {"emote", "gg"}}})}});
  EXPECT_EQ(named(page->bubbles(), "Emote").size(), 1u);
  // The body is the token ":gg:"; a colon in a drawn text would mean that it was shown beside or
  // instead of the picture.
  for (const std::string& t : texts(page->bubbles())) EXPECT_EQ(t.find(':'), std::string::npos) << t;
  // The emote popup sends a face's token at once.
  page->emote_button()->pressed.emit();
  ASSERT_TRUE(page->emote_popup()->visible());
  BaseButton* gg = page->emote_grid()->find<BaseButton>("gg");
  ASSERT_NE(gg, nullptr);
  gg->pressed.emit();
  // A face is sent as its name between colons, in the same way as a typed message, and the popup
  // closes.
  EXPECT_EQ(last(), R"(send_squad_message {"id":7,"body":":gg:"})");
  EXPECT_FALSE(page->emote_popup()->visible());
  // A quick message goes into the field in French, unsent.
  services.i18n.apply("en", false);
  page->emote_button()->pressed.emit();
  // The grid holds the faces first and the quick messages after them, so the index equal to the
  // number of faces is the first quick message.
  const size_t faces = services.emotes.all().size();
  ASSERT_GT(page->emote_grid()->child_count(), faces);
  emitted.list.clear();
  button_of(page->emote_grid()->child(faces))->pressed.emit();
  // The interface is in English at this point, yet the text is French: what is sent does not
  // depend on the sender's language.
  EXPECT_EQ(page->message_field()->text(), "Bien joué !");
  EXPECT_TRUE(emitted.list.empty());
  services.i18n.apply("fr", false);
  // The name field: every word capitalised, then the trimmed name sent.
  page->rename_button()->pressed.emit();
  EXPECT_TRUE(page->squad_name_field()->visible());
  EXPECT_FALSE(page->squad_name()->visible());
  // Proposed from the stored "les lames", not from the header's capitals.
  EXPECT_EQ(page->squad_name_field()->text(), "Les Lames");
  page->squad_name_field()->set_text("  Les Épées  ");
  page->submit_rename();
  // Trimming is the only change made to what was typed, accents included.
  EXPECT_EQ(last(), R"(squad_rename {"id":7,"name":"Les Épées"})");
  EXPECT_TRUE(page->squad_name()->visible());
}

// Feeds the payloads of the screenshot scenes to the real page. The staged duo must be one that
// the player leads with a teammate, since that is the case that offers both leave buttons.
TEST_F(Social, TheStagedScenePayloadsCoverTheirStates) {
  const Value f = staged_friends();
  EXPECT_EQ(read_whole(f, "unread_total", 0), 3);
  page->show_social(f);
  page->show_squads(staged_squads());
  EXPECT_EQ(page->section_title("friends")->text(), "AMIS (3/18)");
  page->open_squad(STAGED_DUO);
  page->_ask_leave();
  EXPECT_TRUE(page->leave_window()->quit_button()->visible());
  EXPECT_TRUE(page->leave_window()->remove_button()->visible());
}

// --- the page kept as one picture ---------------------------------------------------------------

Value thread_of(int64_t squad_id, int n) {
  // Odd messages are the player's own and even ones are Bea's. Asking for one more keeps the
  // earlier messages identical, so going from 12 to 13 adds a single message from Bea.
  Value messages = Value::array();
  for (int i = 0; i < n; ++i)
    messages.push_back(Value{{"id", i},
                             {"mine", i % 2 == 1},
                             {"from", i % 2 ? "Moi" : "Bea"},
                             {"at", "2026-01-05T21:07:33+01:00"},
                             {"body", "Message " + std::to_string(i)}});
  // The squad must be the open one, or the page ignores the thread.
  return Value{{"squad", squad_id}, {"messages", messages}};
}

TEST_F(Social, TheKeptPictureOfThePageFollowsEveryChangeOnIt) {
  // The renderer keeps what holds still on the page as one picture. After
  // each change on the page, the very next frame must be the frame drawn
  // without it, and the page is kept again once it holds still.
  auto display = Display::open({960, 540, true});
  // Nothing below can be drawn without a display, so the test stops here if it does not open.
  ASSERT_TRUE(display);
  display->attach(tree);
  page->show_social(staged_friends());
  page->show_squads(staged_squads());
  page->open_squad(STAGED_DUO);
  page->show_squad_thread(thread_of(STAGED_DUO, 12));
  // One step of the tree followed by one drawing, so a change applied before the call is seen in
  // the very next picture.
  auto frame = [&] {
    tree.frame(1.0 / 60);
    display->render();
  };
  // Sent through the tree and not to a control, so that hovering is worked out from the position
  // as for a real pointer.
  auto pointer_at = [&](Vec2 canvas) {
    InputEvent ev;
    ev.type = InputType::MouseMotion;
    ev.pos = canvas;
    tree.input(ev);
  };
  // The bubbles sit directly inside their scroll container; the test needs it to scroll the thread
  // without a wheel event.
  auto* thread_scroll = dynamic_cast<ScrollContainer*>(page->bubbles()->parent());
  ASSERT_NE(thread_scroll, nullptr);
  // The changes build on each other on one page and their order matters: the leave window has to
  // open before it can close, and the conversation must be open for both.
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"nothing yet", [] {}},
      {"a message arrives", [&] { page->show_squad_thread(thread_of(STAGED_DUO, 13)); }},
      {"the pointer comes over the play button",
       [&] {
         // The centre of the button, from its position plus half its size.
         const Rect2 r = page->play_button()->canvas_rect();
         pointer_at(r.pos + r.size * 0.5f);
       }},
      {"the pointer leaves it", [&] { pointer_at({1, 1}); }},
      {"the thread scrolls up", [&] { thread_scroll->set_scroll({0, 0}); }},
      {"text is typed into the message field", [&] { page->message_field()->insert_text("Salut"); }},
      {"a section folds", [&] { page->toggle_section("2"); }},
      {"the friends list changes", [&] {
         Value f = staged_friends();
         // The status text is the one thing altered, so the row keeps its place and size while its
         // content differs.
         f["friends"][0]["status"] = "offline";
         page->show_social(f);
       }},
      {"the leave window opens", [&] { page->_ask_leave(); }},
      {"the leave window closes", [&] { page->close_leave(); }},
      {"the conversation closes", [&] { page->close_thread(); }},
  };
  frame();
  // The picture that the first real change is compared with.
  Image before = display->capture();
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply();
    frame();
    // The first entry changes nothing, so it checks the keeping alone. For the others the picture
    // must differ, or the comparison that follows would prove nothing.
    if (std::string(c.what) != "nothing yet") {
      EXPECT_FALSE(testing_support::same_pixels(display->capture(), before)) << "the change shows";
    }
    EXPECT_TRUE(testing_support::same_as_drawn_afresh(*display)) << "the first frame after the change";
    // Time for the page to hold still, so that the renderer keeps it again.
    for (int i = 0; i < 3; ++i) frame();
    // The page may be reused in either of two ways, so both counters are added; one more frame
    // must raise the sum.
    const uint64_t reused = display->renderer().kept_reuses() + display->renderer().scene_backdrop_reuses();
    frame();
    EXPECT_GT(display->renderer().kept_reuses() + display->renderer().scene_backdrop_reuses(), reused)
        << "kept again once the page holds";
    EXPECT_TRUE(testing_support::same_as_drawn_afresh(*display)) << "a frame from the kept page";
    // Taken again for the next entry, which starts from the page as this one left it.
    before = display->capture();
  }
}

}  // namespace
}  // namespace vh
