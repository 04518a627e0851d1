// Two accounts play a ranked 1v1 against each other through two bot
// runners on seats handed out by the real backend service; then their
// clients show the ladder with both ratings, open each other's profile
// from it and find the match in its history; a description and a pseudo
// show at once and after a restart; a season recap shows once and its
// acknowledgement reaches the service.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "client/pages/LadderWindow.h"
#include "client/pages/ProfileWindow.h"
#include "tests/LiveBackend.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;

HttpReply api(LiveBackend& b, const std::string& method, const std::string& path, const std::string& token,
              const Value& body = Value()) {
  return http_call(b.port(), method, "/api" + path, body.is_null() ? "" : body.dump(),
                   {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}});
}

/// Polls the queue until the backend hands out a seat; its {"ws_url", "join_token"}.
Value seat_of(LiveBackend& b, const std::string& token) {
  for (int i = 0; i < 200; ++i) {
    const Value q = parse_json(api(b, "GET", "/queue", token).body);
    if (read_text(q, "status") == "matched") return object_at(q, "match");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return Value::object();
}

/// The rows the ladder window shows: "pseudo=rating".
std::vector<std::string> ladder_rows(const LadderWindow& w) {
  std::vector<std::string> out;
  for (size_t i = 0; i < w.rows()->child_count(); ++i) {
    auto* row = w.rows()->child(i);
    auto* name = row->find<ui::Label>("Name");
    auto* rating = row->find<ui::Label>("Rating");
    if (name && rating) out.push_back(name->text() + "=" + rating->text());
  }
  return out;
}

/// Presses the ladder row whose name reads `pseudo`.
bool press_row(LadderWindow& w, const std::string& pseudo) {
  for (size_t i = 0; i < w.rows()->child_count(); ++i) {
    auto* row = dynamic_cast<ui::Control*>(w.rows()->child(i));
    auto* name = row ? row->find<ui::Label>("Name") : nullptr;
    if (!name || name->text() != pseudo) continue;
    ui::InputEvent ev;
    ev.type = ui::InputType::MouseButton;
    ev.pressed = true;
    ev.button = ui::kButtonLeft;
    bool used = false;
    row->gui_input_signal.emit(ev, used);
    return used;
  }
  return false;
}

bool set_recap(const std::string& db, const std::string& pseudo, const std::string& recap) {
  sqlite3* conn = nullptr;
  if (sqlite3_open(db.c_str(), &conn) != SQLITE_OK) return false;
  sqlite3_busy_timeout(conn, 5000);
  sqlite3_stmt* st = nullptr;
  bool ok = sqlite3_prepare_v2(conn, "UPDATE accounts SET season_recap = ? WHERE pseudo = ?", -1, &st, nullptr) ==
            SQLITE_OK;
  ok = ok && sqlite3_bind_text(st, 1, recap.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
       sqlite3_bind_text(st, 2, pseudo.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK && sqlite3_step(st) == SQLITE_DONE &&
       sqlite3_changes(conn) == 1;
  sqlite3_finalize(st);
  sqlite3_close(conn);
  return ok;
}

TEST(ClientLiveLadder, ARankedMatchReachesTheLadderProfilesAndHistories) {
  LiveBackend backend(25460, "20", {"--placement-games", "1"});
  ASSERT_NE(backend.port(), 0) << backend.describe();
  // Two guests, each made by its own client; the sessions stay in their folders.
  ScratchDir folders;
  auto harness = [&](const std::string& who) {
    return std::make_unique<ShellHarness>(backend.url(), false, true, folders.file(who));
  };
  auto ha = harness("a"), hb = harness("b");
  ClientMain* a = ha->start(false);
  ClientMain* b = hb->start(false);
  ASSERT_TRUE(run_until(*ha, 30, [&] { return a->api().logged_in(); })) << backend.describe();
  ASSERT_TRUE(run_until(*hb, 30, [&] { return b->api().logged_in(); })) << backend.describe();
  const std::string pa = a->api().pseudo, pb = b->api().pseudo;
  // Both queue for a ranked 1v1; two bot runners take the seats.
  for (ClientMain* c : {a, b})
    ASSERT_EQ(api(backend, "POST", "/queue", c->api().token, Value{{"mode", "1v1"}, {"hero", "melee"}, {"ranked", true}})
                  .status,
              200);
  const Value seat_a = seat_of(backend, a->api().token), seat_b = seat_of(backend, b->api().token);
  ASSERT_FALSE(read_text(seat_a, "join_token").empty()) << backend.describe();
  ASSERT_FALSE(read_text(seat_b, "join_token").empty()) << backend.describe();
  Child red("bot_runner",
            {"--url", read_text(seat_a, "ws_url"), "--token", read_text(seat_a, "join_token"), "--role", "attacker",
             "--name", "red", "--timeout", "150"},
            ChildOptions{{}, "", 170.0});
  Child blue("bot_runner",
             {"--url", read_text(seat_b, "ws_url"), "--token", read_text(seat_b, "join_token"), "--name", "blue",
              "--timeout", "150"},
             ChildOptions{{}, "", 170.0});
  EXPECT_EQ(red.wait(), 0) << red.describe() << backend.describe();
  blue.wait();
  // The result reaches the service: both placed on the ladder.
  Value ladder;
  for (int i = 0; i < 100; ++i) {
    ladder = parse_json(api(backend, "GET", "/ladder?mode=1v1", a->api().token).body);
    if (member(ladder, "ladder").size() == 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_EQ(member(ladder, "ladder").size(), 2u) << ladder.dump() << backend.describe();
  std::vector<std::string> expected;
  for (const Value& r : member(ladder, "ladder"))
    expected.push_back((read_text(r, "pseudo") == pa ? pa + " (toi)" : read_text(r, "pseudo")) + "=" +
                       std::to_string(read_whole(r, "rating", 0)));
  EXPECT_EQ(read_text(member(ladder, "ladder")[0], "pseudo"), pa) << "the attacker won";

  // Each client: the ladder, then the other's profile from its row.
  struct Side {
    ShellHarness* h;
    ClientMain* c;
    std::string me, other;
  };
  for (const Side& s : {Side{ha.get(), a, pa, pb}, Side{hb.get(), b, pb, pa}}) {
    SCOPED_TRACE(s.me);
    MenuScreens* m = s.h->ui().menus();
    s.c->_on_ui_action("open_ladder", Value("1v1"));
    ASSERT_TRUE(run_until(*s.h, 20, [&] { return m->ladder_modal->visible() && ladder_rows(*m->ladder_modal).size() == 2; }));
    std::vector<std::string> shown = ladder_rows(*m->ladder_modal);
    std::vector<std::string> want = expected;
    for (std::string& w : want) {
      if (w.rfind(pa + " (toi)=", 0) == 0 && s.me != pa) w = pa + w.substr(pa.size() + 6);
      if (w.rfind(pb + "=", 0) == 0 && s.me == pb) w = pb + " (toi)" + w.substr(pb.size());
    }
    EXPECT_EQ(shown, want);
    EXPECT_EQ(m->ladder_modal->footer()->text().rfind("Ton rang Solo : #", 0), 0u) << m->ladder_modal->footer()->text();
    ASSERT_TRUE(press_row(*m->ladder_modal, s.other));
    ASSERT_TRUE(run_until(*s.h, 20, [&] { return m->profile_modal->visible(); }));
    ProfileWindow* p = m->profile_modal;
    EXPECT_EQ(p->name_label()->text(), s.other);
    EXPECT_FALSE(p->own());
    ASSERT_GE(p->history()->row_count(), 1u);
    std::vector<std::string> texts;
    for (size_t i = 0; i < p->history()->list()->child_count(); ++i)
      if (auto* l = p->history()->list()->child(i)->find<ui::Label>("Opponents")) texts.push_back(l->text());
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "contre " + s.me);
    EXPECT_EQ(p->relation_grid()->child_count(), 2u) << "AJOUTER EN AMI, BLOQUER";
  }

  // A's own profile: a description and a pseudo, at once...
  const std::string renamed = "Roi_" + pa.substr(0, std::min<size_t>(pa.size(), 12));
  MenuScreens* ma = ha->ui().menus();
  a->_on_ui_action("save_bio", Value("Je tiens le pont."));
  ASSERT_TRUE(run_until(*ha, 20, [&] {
    return ma->profile_modal->visible() && ma->profile_modal->own() &&
           ma->profile_modal->bio_label()->text() == "Je tiens le pont.";
  }));
  EXPECT_GE(ma->profile_modal->history()->row_count(), 1u) << "my profile lists my match";
  a->_on_ui_action("save_pseudo", Value(renamed));
  ASSERT_TRUE(run_until(*ha, 20, [&] { return ma->profile_modal->name_label()->text() == renamed; }))
      << ha->ui().toast_label()->text();
  // ...and the season recap waiting in the account for the next start.
  ASSERT_TRUE(set_recap(backend.db_path(), renamed,
                        R"({"season":1,"name":"Saison 1","gold":600,"modes":[{"mode":"1v1","rank":1,"rating":1016,"gold":600}]})"));
  ha.reset();
  ha = harness("a");
  a = ha->start(false);
  ma = nullptr;
  ASSERT_TRUE(run_until(*ha, 30, [&] { return a->api().logged_in(); })) << backend.describe();
  ma = ha->ui().menus();
  ASSERT_TRUE(run_until(*ha, 10, [&] { return ma->season_modal->visible(); }));
  EXPECT_EQ(ma->season_modal->title_line()->text(), "Ta récompense de la Saison 1");
  a->_on_ui_action("open_profile", Value());
  ASSERT_TRUE(run_until(*ha, 20, [&] { return ma->profile_modal->visible(); }));
  EXPECT_EQ(ma->profile_modal->name_label()->text(), renamed);
  EXPECT_EQ(ma->profile_modal->bio_label()->text(), "Je tiens le pont.");
  EXPECT_TRUE(ma->season_modal->visible()) << "the profile leaves the recap on screen";
  ma->season_modal->claim()->pressed.emit();
  ASSERT_TRUE(run_until(*ha, 20, [&] {
    return a->context().settings->value(ClientMain::SEASON_ACK_PENDING_KEY).is_null() && a->api().in_flight() == 0;
  }));
  EXPECT_TRUE(member(object_at(backend.get("/me", a->api().token), "user"), "season_recap").is_null());
  EXPECT_FALSE(ha->ui().toast_visible() && ha->ui().toast_label()->text().rfind("Récompense", 0) == 0);
  // Once a run: offering it again shows nothing.
  a->session().apply_session(true);
  EXPECT_FALSE(ma->season_modal->visible());
}

}  // namespace
}  // namespace vh
