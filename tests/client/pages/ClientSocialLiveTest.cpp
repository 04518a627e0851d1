// Friends, conversations and squads played by clients in this process
// against the real backend service and its match servers, run as child
// processes: a friend request by pseudo lights the other's badge and is
// accepted from the page, messages and an emote go both ways with their
// unread counts and clearing, a duo made from the page is queued with PLAY
// and seated on one team of a 2v2 match beside two other players, a block
// stops messages and requests both ways, and signing out clears the page.
#include <gtest/gtest.h>

#include <functional>

#include "client/flows/HomePolls.h"
#include "client/pages/SocialPage.h"
#include "client/pages/SquadPickerWindow.h"
#include "tests/LiveBackend.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;
using S = NetClient::Status;
using namespace vh::ui;

/// The first node named `name` under `n` that is a button.
BaseButton* button_named(Node* n, const std::string& name) {
  if (n->name() == name)
    if (auto* b = dynamic_cast<BaseButton*>(n)) return b;
  for (size_t i = 0; i < n->child_count(); ++i)
    if (BaseButton* b = button_named(n->child(i), name)) return b;
  return nullptr;
}

/// The row of a list drawn for that pseudo (its "Pseudo" label), or null.
Control* row_of(VBoxContainer* rows, const std::string& kind, const std::string& pseudo) {
  for (size_t i = 0; i < rows->child_count(); ++i) {
    Node* r = rows->child(i);
    if (r->name() != kind) continue;
    auto* l = r->find<Label>("Pseudo");
    if (l && l->text() == pseudo) return dynamic_cast<Control*>(r);
  }
  return nullptr;
}

std::string unread_on(Control* row) {
  if (!row) return "?";
  Node* pill = row->find_child("Unread");
  auto* l = pill ? pill->find<Label>("Value") : nullptr;
  return l ? l->text() : "";
}

class SocialLive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(backend.port(), 0) << backend.describe();
    for (ShellHarness* h : all()) clients.push_back(h->start(/*recording=*/false));
    ASSERT_TRUE(frames(60, [&] {
      for (ClientMain* c : clients)
        if (!c->api().logged_in() || c->api().pseudo.empty()) return false;
      return true;
    })) << backend.describe();
    a = clients[0];
    b = clients[1];
  }
  void TearDown() override {
    for (ClientMain* c : clients) c->match().leave_match();
  }
  std::vector<ShellHarness*> all() { return {&ha, &hb, &hc, &hd}; }
  bool frames(double seconds, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      for (ShellHarness* h : all()) h->tree.frame();
      sleep_ms(2);
    }
    return done();
  }
  static MenuScreens& menus(ShellHarness& h) { return *h.ui().menus(); }
  static SocialPage& page(ShellHarness& h) { return *menus(h).social_page; }
  static std::string toast(ShellHarness& h) { return h.ui().toast_label()->text(); }

  LiveBackend backend{25860, "40", {"--match-ports", "10", "--match-abandon-timeout", "2"}};
  ShellHarness ha{backend.url(), /*manual_clock=*/false, /*auto_guest=*/true};
  ShellHarness hb{backend.url(), false, true};
  ShellHarness hc{backend.url(), false, true};
  ShellHarness hd{backend.url(), false, true};
  std::vector<ClientMain*> clients;
  ClientMain* a = nullptr;
  ClientMain* b = nullptr;
};

TEST_F(SocialLive, FriendsTalkPlayAsADuoThenBlockAndSignOut) {
  const std::string pa = a->api().pseudo, pb = b->api().pseudo;
  // A asks B by pseudo from the search field.
  menus(ha).show_page("social");
  page(ha).search_field()->set_text("  " + pb + " ");
  page(ha).submit_search();
  ASSERT_TRUE(frames(20, [&] { return toast(ha) == "Demande envoyée à " + pb; })) << toast(ha);
  EXPECT_EQ(page(ha).search_field()->text(), "") << "cleared once sent";
  ASSERT_TRUE(frames(10, [&] { return row_of(page(ha).section_rows("friends"), "Outgoing", pb) != nullptr; }));

  // B's badge lights at its next notification poll; B accepts on the page.
  b->social().poll_notifications();
  ASSERT_TRUE(frames(20, [&] { return hb.ui().home()->badge_visible(); }));
  EXPECT_EQ(hb.ui().home()->badge_text(), "1");
  menus(hb).show_page("social");
  ASSERT_TRUE(frames(20, [&] { return row_of(page(hb).section_rows("friends"), "Incoming", pa) != nullptr; }));
  button_named(row_of(page(hb).section_rows("friends"), "Incoming", pa), "Accept")->pressed.emit();
  ASSERT_TRUE(frames(20, [&] { return row_of(page(hb).section_rows("friends"), "Friend", pa) != nullptr; }));
  ASSERT_TRUE(frames(20, [&] { return row_of(page(ha).section_rows("friends"), "Friend", pb) != nullptr; }));

  // A writes; B sees one unread on A's row, which clears once B reads it.
  page(ha).open_thread(pb);
  page(ha).message_field()->set_text("Salut, une partie ?");
  page(ha).send_typed();
  ASSERT_TRUE(frames(20, [&] { return page(ha).drawn_count() == 1; }));
  ASSERT_TRUE(frames(20, [&] { return unread_on(row_of(page(hb).section_rows("friends"), "Friend", pa)) == "1"; }));
  page(hb).open_thread(pa);
  ASSERT_TRUE(frames(20, [&] { return page(hb).drawn_count() == 1; }));
  ASSERT_TRUE(frames(20, [&] { return unread_on(row_of(page(hb).section_rows("friends"), "Friend", pa)) == ""; }));
  // B answers with an emote from the popup; A sees one face, then its own
  // unread count clears once it has read it.
  page(hb).emote_button()->pressed.emit();
  BaseButton* face = page(hb).emote_grid()->find<BaseButton>("gg");
  ASSERT_NE(face, nullptr);
  face->pressed.emit();
  ASSERT_TRUE(frames(20, [&] { return page(ha).drawn_count() == 2; }));
  EXPECT_NE(page(ha).bubbles()->find_child("Emote"), nullptr);
  ASSERT_TRUE(frames(20, [&] { return unread_on(row_of(page(ha).section_rows("friends"), "Friend", pb)) == ""; }));

  // A makes a duo and adds B from the picker.
  page(ha).section_plus("2")->pressed.emit();
  ASSERT_TRUE(frames(20, [&] { return page(ha).section_title("2")->text() == "DUOS (1/3)"; }));
  Control* tab = dynamic_cast<Control*>(page(ha).section_rows("2")->child(0));
  ASSERT_NE(tab, nullptr);
  bool used = false;
  InputEvent press;
  press.type = InputType::MouseButton;
  press.pressed = true;
  press.button = kButtonLeft;
  tab->gui_input_signal.emit(press, used);
  const int64_t duo = page(ha).squad_open();
  ASSERT_NE(duo, 0);
  page(ha).open_invite(duo);
  ASSERT_TRUE(frames(10, [&] { return page(ha).picker()->rows()->child_count() == 1; }));
  ASSERT_EQ(page(ha).picker()->rows()->child(0)->name(), "Row");
  dynamic_cast<Control*>(page(ha).picker()->rows()->child(0))->gui_input_signal.emit(press, used);
  ASSERT_TRUE(frames(20, [&] { return page(ha).invite_open() == 0; })) << "the complete duo closes the picker";
  ASSERT_TRUE(frames(20, [&] { return !page(ha).play_button()->disabled(); }));
  EXPECT_EQ(page(ha).squad_mode(duo), "2v2");

  // Two other players wait in the 2v2 queue; A plays the duo; B follows it.
  clients[2]->match().play("2v2", true);
  clients[3]->match().play("2v2", true);
  ASSERT_TRUE(frames(20, [&] { return clients[2]->match().in_queue() && clients[3]->match().in_queue(); }));
  page(ha).play_button()->pressed.emit();
  ASSERT_TRUE(frames(20, [&] { return a->match().in_queue() || a->connector().status != S::DISCONNECTED; }));
  menus(hb).show_page("home");
  b->polls().notify_now();
  auto states = [&] {
    std::string out;
    for (ClientMain* c : clients)
      out += c->api().pseudo + ": queued " + std::to_string(c->match().in_queue()) + " status " +
             std::to_string(static_cast<int>(c->connector().status)) + " '" + c->match().queue_status() + "' toast '" + c->ui()->toast_label()->text() + "'\n";
    return out;
  };
  ASSERT_TRUE(frames(60, [&] {
    for (ClientMain* c : clients)
      if (c->connector().status != S::PLAYING) return false;
    return true;
  })) << states() << backend.describe();
  EXPECT_EQ(a->connector().team, b->connector().team) << "the duo sits on one team";
  EXPECT_NE(a->connector().team, clients[2]->connector().team);
  for (ClientMain* c : clients) c->match().leave_match();
  ASSERT_TRUE(frames(20, [&] {
    for (ShellHarness* h : all())
      if (h->ui().screen() != "home") return false;
    return true;
  }));

  // A blocks B from the conversation: messages and requests stop both ways.
  menus(ha).open_thread(pb);
  ASSERT_TRUE(frames(20, [&] { return page(ha).chat_with() == pb; }));
  page(ha).block_button()->pressed.emit();
  ASSERT_TRUE(frames(20, [&] { return toast(ha) == pb + " est bloqué"; })) << toast(ha);
  EXPECT_EQ(page(ha).chat_with(), "") << "the blocked player's conversation closes";
  b->social().send_message(pa, "tu es là ?");
  ASSERT_TRUE(frames(20, [&] { return toast(hb).rfind("Message non envoyé : ", 0) == 0; })) << toast(hb);
  b->social().friend_request(pa);
  ASSERT_TRUE(frames(20, [&] { return toast(hb).rfind("Demande impossible : ", 0) == 0; })) << toast(hb);
  a->social().friend_request(pb);
  ASSERT_TRUE(frames(20, [&] { return toast(ha).rfind("Demande impossible : ", 0) == 0; })) << toast(ha);

  // Signing out leaves nothing of A's account on the page.
  menus(ha).show_page("social");
  ASSERT_TRUE(frames(20, [&] { return row_of(page(ha).section_rows("friends"), "Blocked", pb) != nullptr; }));
  a->session().logout();
  EXPECT_EQ(page(ha).chat_with(), "");
  EXPECT_EQ(page(ha).squad_open(), 0);
  EXPECT_EQ(page(ha).section_title("friends")->text(), "AMIS (0/18)");
  EXPECT_EQ(page(ha).section_title("2")->text(), "DUOS (0/3)");
  EXPECT_EQ(row_of(page(ha).section_rows("friends"), "Blocked", pb), nullptr);
  EXPECT_FALSE(ha.ui().home()->badge_visible());
}

}  // namespace
}  // namespace vh
