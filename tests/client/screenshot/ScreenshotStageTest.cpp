// The screenshot tool's driver run in this process on a headless tree, frame
// by frame: what each scene hands to the client (the demo's map, tick and
// players, the screen, the camera), the frame-9 flashes of "fx", a menu
// scene that never touches the connector, and a demo command the rules
// engine refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>

#include "client/app/ClientMain.h"
#include "client/services/ClientSettings.h"
#include "client/screens/GameUi.h"
#include "client/services/I18n.h"
#include "client/flows/MatchViewController.h"
#include "client/cosmetics/KingAvatar.h"
#include "client/services/HeroRoster.h"
#include "client/screenshot/ScreenshotTool.h"
#include "client/kit/UiTheme.h"
#include "platform/ManualClock.h"
#include "platform/SceneTree.h"
#include "tests/ChildProcess.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;
namespace fs = std::filesystem;

/// One run of the tool on a headless tree, with its own folders.
struct ToolRun {
  // Members are destroyed in reverse order, so the folders given to the tool stay until the tree
  // has gone.
  ScratchDir dir;
  // Declared before the tree, which is given its address, so that the clock outlives the tree.
  ui::ManualClock clock;
  ui::SceneTree tree;
  // Not owned here: the tool is a child of the tree's root, so this pointer must not be used once
  // the destructor has called clear_children().
  ScreenshotTool* tool = nullptr;

  // Builds the tool but runs no frame. A test calls run_to() before it reads the client, the view
  // or the error. Another data_dir lets a test run the tool on altered game data.
  explicit ToolRun(const std::string& scene, const std::string& data_dir = VH_SOURCE_DATA_DIR) {
    tree.set_clock(&clock);
    // The camera checks rest on this size: 1920 gives their scales, and the middle of the picture
    // is (960, 540).
    tree.window().set_pixel_size(1920, 1080);
    ScreenshotOptions o;
    o.scene = scene;
    o.out = dir.file("shot.png");
    // The texts of the checks are the French source texts.
    tool = tree.root().make_child<ScreenshotTool>(o, data_dir, dir.file("user"), dir.file("settings"), "fr");
  }
  ~ToolRun() {
    // The client is reached through the tool, so it has to be shut down before the tree drops its
    // children. main() may be null, in which case there is nothing to shut down.
    if (ClientMain* m = tool->main()) m->shut_down(600);
    tree.root().clear_children();
    tree.flush_frees();
  }
  /// Runs frames up to frame `last` (the tool counts them).
  void run_to(int last) {
    // Counts from where the last call stopped, so a test can look at frame 1 and then go on to a
    // later one. A frame already reached makes this do nothing. The loop ends because the tool's
    // own count rises, and no test asks for more than LAST_FRAME.
    while (tool->frame() < last) {
      // The clock moves first and by the same step, so code that reads the clock during the frame
      // agrees with the duration the frame is given.
      clock.advance(ScreenshotTool::FRAME_STEP);
      tree.frame(ScreenshotTool::FRAME_STEP);
    }
  }
  // Dereferences without a check, so call it after run_to(), and after the error check where a
  // scene might fail.
  ClientMain& root() { return *tool->main(); }
  MatchViewController& view() { return *tool->view_control(); }
};

// Each scene is checked twice in the same run: after frame 1, when the demo must already be in
// place, and after the last frame, when it must be unchanged. "nowhere" is no known scene, and its
// row expects the same values as "overview".
TEST(ScreenshotStage, EachMatchSceneHandsItsDemoToTheClient) {
  struct Case {
    const char* scene;
    const char* map;
    int64_t tick;
    size_t players;
  } cases[] = {
      {"overview", "map_1v1", 120, 2},
      {"march", "map_1v1", 120, 2},
      {"teams", "map_2v2", 80, 4},
      {"fx", "map_1v1", 120, 2},
      {"nowhere", "map_1v1", 120, 2},
  };
  for (const Case& k : cases) {
    // A new run for each row, torn down at the end of the pass, so no scene sees what an earlier
    // one left behind.
    ToolRun r(k.scene);
    r.run_to(1);
    // A failure here leaves the whole test, not just this row, because the lines below need a
    // working client.
    ASSERT_EQ(r.tool->error(), "") << k.scene;
    ClientMain& m = r.root();
    EXPECT_EQ(m.map().id, k.map) << k.scene;
    EXPECT_EQ(m.snapshot_records().tick, k.tick) << k.scene;
    EXPECT_EQ(m.snapshot_records().players.size(), k.players) << k.scene;
    EXPECT_EQ(m.connector().status, NetClient::Status::PLAYING) << k.scene;
    EXPECT_FALSE(m.frame_enabled()) << k.scene << ": the root's frame loop stays off";
    EXPECT_EQ(m.ui()->screen(), "game") << k.scene;
    EXPECT_TRUE(r.view().centered_once()) << k.scene;
    r.run_to(ScreenshotTool::LAST_FRAME);
    EXPECT_TRUE(r.tool->finished());
    EXPECT_EQ(m.snapshot_records().tick, k.tick) << k.scene << ": the one snapshot is never replaced";
  }
}

TEST(ScreenshotStage, TheOneVersusOneDemoHoldsItsBuildingsAndItsArmyOnTheRoad) {
  ToolRun r("overview");
  r.run_to(1);
  ASSERT_EQ(r.tool->error(), "");
  const MapViewModel& s = r.view().view()->state();
  std::string buildings;
  // Spells player 0's buildings as one string. A market on the node camp_2 with hp below hp_max
  // gives "market@camp_2* ", and an undamaged tower on the edge r_s2 gives "tower@r_s2 ". The
  // comparison therefore also fixes the order of the buildings, their number and the trailing
  // space.
  for (const ViewBuilding& b : s.buildings)
    if (b.owner == 0) buildings += b.type + "@" + (b.site == "camp" ? b.node : b.edge) + (b.hp < b.hp_max ? "*" : "") + " ";
  EXPECT_EQ(buildings, "market@camp_2* tower@r_s2 ") << "* marks a damaged building";
  // One single group must meet all three conditions: owner, road and a total of 4. Other groups
  // may exist beside it.
  bool army = false;
  for (const ViewGroup& g : s.groups)
    army = army || (g.owner == 0 && g.at.edge == "r_2_3" && g.total() == 4);
  EXPECT_TRUE(army) << "the army of three fighters and a ram walks r_2_3";
  const Value camp_2 = r.view()._camp_info("camp_2");
  // Compared as JSON text, so a further unit type among the defenders would fail as well as a
  // wrong count.
  EXPECT_EQ(camp_2["units"].dump(), R"({"fighter":3,"shooter":2})") << "the defenders";
  const Value camp_1 = r.view()._camp_info("camp_1");
  // Tests just that some health is missing, so the exact damage can change without touching this
  // line.
  EXPECT_LT(camp_1["hp"].get<double>(), camp_1["hp_max"].get<double>()) << "camp_1 is damaged";
}

TEST(ScreenshotStage, CameraOfEachScene) {
  {
    // Centred on player 0's castle at width / 3600.
    ToolRun r("overview");
    r.run_to(1);
    // 1920 / 3600 is about 0.533 pixels for one map unit.
    EXPECT_NEAR(r.view().camera().scale(), 1920.f / 3600, 1e-5);
  }
  {
    // A close view at width / 1500 on 45 % of r_2_3 from camp_2, looking
    // 150 above it, not held on the map.
    ToolRun r("march");
    r.run_to(1);
    const SimMap& map = r.root().map();
    // The distance is counted from the end named here. Counted from the other end, 0.45 of the
    // length would be the point 55 % of the way from camp_2.
    const Vec2f p = map.edge_point("r_2_3", "camp_2", 0.45 * map.edge_length("r_2_3"));
    MapCamera& cam = r.view().camera();
    EXPECT_NEAR(cam.scale(), 1920.f / 1500, 1e-5);
    // Projects the road point to the screen instead of reading the camera's position, so the scale
    // and the offset are tested together.
    const ui::Vec2 at = cam.to_screen(ui::Vec2{float(p.x), float(p.y)});
    EXPECT_NEAR(at.x, 960, 0.5);
    // The camera looks above the point, so the point appears below the middle: 150 * 1.28 = 192
    // pixels lower, at y = 732.
    EXPECT_NEAR(at.y, 540 + 150 * cam.scale(), 0.5);
  }
  {
    // First centred on the castle by the snapshot, then on camp_2.
    ToolRun r("teams");
    r.run_to(1);
    MapCamera& cam = r.view().camera();
    const ui::Vec2 before = cam.position();
    // Centring again on the place the camera should already show must not move it. Exact equality
    // is meant here, with no tolerance.
    r.view().center_on("camp_2");
    EXPECT_EQ(cam.position().x, before.x);
    EXPECT_EQ(cam.position().y, before.y);
    const SnapshotPlayer* me = r.root().snapshot_records().player(0);
    ASSERT_NE(me, nullptr);
    // The counter-check: centring on the castle must move the camera. Without it, the equality
    // above would also hold if center_on() did nothing.
    r.view().center_on(me->castle);
    EXPECT_FALSE(cam.position().x == before.x && cam.position().y == before.y) << "camp_2 is not the castle's view";
  }
}

TEST(ScreenshotStage, TheFlashesOfFxStartInFrameNineAndShowInFrameTen) {
  ToolRun r("fx");
  // Stops one frame early to show that the flashes are not there from the start of the scene.
  r.run_to(ScreenshotTool::FX_FRAME - 1);
  MapView* v = r.view().view();
  EXPECT_TRUE(v->flashes().empty());
  r.run_to(ScreenshotTool::FX_FRAME);
  std::string kinds;
  for (const auto& f : v->flashes()) kinds += f.kind + " ";
  // The string fixes the order in which the flashes are added as well as their kinds.
  EXPECT_EQ(kinds, "capture impact arrow ");
  r.run_to(ScreenshotTool::LAST_FRAME);
  EXPECT_EQ(v->flashes().size(), 3u) << "the shortest lives 0.3 s, far beyond one frame";
  // On screen, all three: the ring, the spark above camp_3 and the volley.
  const ui::Vec2 port = r.view().camera().viewport();
  // Flash positions are in map coordinates, so each is projected before it is compared with the
  // viewport. A flash exactly on the border counts as off screen.
  for (const auto& f : v->flashes()) {
    const ui::Vec2 at = r.view().camera().to_screen(f.pos);
    EXPECT_TRUE(at.x > 0 && at.x < port.x && at.y > 0 && at.y < port.y) << f.kind;
  }
}

TEST(ScreenshotStage, AMenuSceneLeavesTheConnectorAlone) {
  ToolRun r("home");
  // Runs all the frames before looking, so a connection or a snapshot started in a later frame
  // would be noticed too.
  r.run_to(ScreenshotTool::LAST_FRAME);
  ASSERT_EQ(r.tool->error(), "");
  EXPECT_EQ(r.root().connector().status, NetClient::Status::DISCONNECTED);
  EXPECT_TRUE(r.root().frame_enabled());
  EXPECT_EQ(r.root().ui()->screen(), "home");
  EXPECT_TRUE(r.root().snapshot_records().empty);
}

TEST(ScreenshotStage, ADemoCommandTheRulesRefuseIsTheRunsError) {
  // The packaged data with the road the tower stands on renamed.
  ScratchDir dir;
  const std::string data = dir.file("data");
  // Works on a copy, so the source data that the other tests read stays untouched.
  fs::copy(VH_SOURCE_DATA_DIR, data, fs::copy_options::recursive);
  const std::string map = data + "/maps/map_1v1.json";
  // The quotes are part of the pattern, so just the exact name "r_s2" matches and longer names
  // that contain it do not. All its occurrences change together, which keeps the map consistent
  // with itself while the demo still asks for a tower on r_s2.
  write_all(map, std::regex_replace(read_text_file(map), std::regex("\"r_s2\""), "\"r_s2b\""));
  ToolRun r("overview", data);
  r.run_to(1);
  // Looks for the telling part of the message, so the text around it may vary. The client is not
  // read, since the run has failed.
  EXPECT_NE(r.tool->error().find("refused a tower on r_s2"), std::string::npos) << r.tool->error();
}

TEST(ScreenshotStage, TheHomeScenesStageTheirDialogsAndTheMatchScenesTheirOverlays) {
  struct Case {
    const char* scene;
    std::function<void(GameUi&, ClientMain&)> check;
  } cases[] = {
      {"home",
       [](GameUi& u, ClientMain&) {
         EXPECT_EQ(u.home()->card()->pseudo_text(), "Aldric");
         EXPECT_NE(u.home()->banner_amount("gold"), "0");
         EXPECT_EQ(u.home()->card()->dots_shown(), 3) << "a trio grade";
         EXPECT_FALSE(u.account_open());
       }},
      {"options",
       [](GameUi& u, ClientMain&) {
         EXPECT_TRUE(u.account_open());
         EXPECT_EQ(u.home()->card()->pseudo_text(), "Aldric");
       }},
      {"auth",
       [](GameUi& u, ClientMain&) {
         EXPECT_TRUE(u.account_open());
         EXPECT_FALSE(u.account_dialog()->who_line()->visible());
         EXPECT_EQ(u.account_dialog()->mode(), "save");
         EXPECT_EQ(u.home()->card()->pseudo_text(), "Joueur") << "logged out";
       }},
      {"claim",
       [](GameUi& u, ClientMain&) {
         EXPECT_TRUE(u.account_open());
         // rfind with position 0 tests for a prefix: the line must begin with this text, and what
         // follows is left open.
         EXPECT_EQ(u.account_dialog()->who_line()->text().rfind("Invité : Joueur", 0), 0u);
         EXPECT_TRUE(u.account_dialog()->credentials()->visible());
         EXPECT_EQ(u.account_dialog()->mode(), "save");
       }},
      {"news",
       [](GameUi& u, ClientMain&) {
         // An ASSERT inside one of these lambdas leaves the lambda alone, so the loop still goes
         // on to the next scene.
         ASSERT_NE(u.home()->news_dialog(), nullptr);
         EXPECT_TRUE(u.home()->news_dialog()->is_open());
         EXPECT_FALSE(u.home()->news_dialog()->entries().empty());
       }},
      {"welcome",
       [](GameUi& u, ClientMain& c) {
         EXPECT_TRUE(u.onboarding_open());
         EXPECT_EQ(u.onboarding()->index(), 1);
         EXPECT_EQ(u.onboarding()->next_button()->text(), "SUIVANT");
         EXPECT_TRUE(c.context().settings->value(GameUi::ONBOARDING_KEY).is_null()) << "not stored as done";
       }},
      {"igoptions",
       [](GameUi& u, ClientMain&) {
         EXPECT_EQ(u.screen(), "game");
         EXPECT_TRUE(u.ig_options_open());
       }},
      {"tutorial",
       [](GameUi& u, ClientMain&) {
         EXPECT_EQ(u.screen(), "game");
         EXPECT_TRUE(u.tutorial_visible());
         // Expects the second step and leaves the total open, so adding steps to the script does
         // not break this check.
         EXPECT_EQ(u.tutorial_banner()->progress_label()->text().rfind("2/", 0), 0u);
         EXPECT_TRUE(u.match_options()->replay_button()->visible());
         EXPECT_FALSE(u.ig_options_open());
       }},
  };
  for (const Case& k : cases) {
    // The checks in the lambdas do not name their scene, so this adds it to each of their failure
    // messages.
    SCOPED_TRACE(k.scene);
    ToolRun r(k.scene);
    r.run_to(ScreenshotTool::LAST_FRAME);
    ASSERT_EQ(r.tool->error(), "");
    k.check(*r.root().ui(), r.root());
  }
}

TEST(ScreenshotStage, TheTutorialSceneWithAOneStepScriptShowsNoBanner) {
  ScratchDir dir;
  const std::string data = dir.file("data");
  fs::copy(VH_SOURCE_DATA_DIR, data, fs::copy_options::recursive);
  const Value script = parse_json(read_text_file(data + "/tutorial.json"));
  Value one = script;
  // Keeps the first step alone. With the full script this scene shows a banner at step 2, and here
  // there is no second step to show.
  one["steps"] = Value::array({member(script, "steps")[0]});
  write_all(data + "/tutorial.json", one.dump());
  ToolRun r("tutorial", data);
  r.run_to(ScreenshotTool::LAST_FRAME);
  ASSERT_EQ(r.tool->error(), "");
  EXPECT_FALSE(r.root().tutorial().running);
  // A tutorial that never began would not be running either. This flag tells a finished one from
  // that.
  EXPECT_TRUE(r.root().tutorial().was_completed()) << "stored as done";
  EXPECT_FALSE(r.root().ui()->tutorial_visible());
}


/// What a menu scene's picture must show, checked on the client in this
/// process once the tenth frame has run.
struct MenuCase {
  const char* scene;
  // Returns nothing, because the ASSERT macros can be used only in functions that return void.
  std::function<void(ClientMain&, MenuScreens&)> check;
};

/// The king the skins and shop scenes stage, as the editor holds it.
Value staged_king(const MenuScreens& m) {
  const KingAvatar& kings = *m.context().kings;
  // The expected value is the preset passed through normalize(), so it can be compared whole with
  // the editor's configuration, and a change to the preset needs no change here.
  return kings.normalize(kings.preset("king_valiant"));
}

/// The pseudonyms of a ladder window's rows, top first.
std::vector<std::string> ladder_names(const LadderWindow& w) {
  std::vector<std::string> out;
  // A row without a "Name" label is skipped, so the size of the result counts the named rows and
  // not all children.
  for (size_t i = 0; i < w.rows()->child_count(); ++i)
    if (auto* name = w.rows()->child(i)->find<ui::Label>("Name")) out.push_back(name->text());
  return out;
}

// Shared by the four shop scenes, which differ in the section they open and, for "shopreward", in
// the window on top.
void shop_shows_its_catalogue(MenuScreens& m, const std::string& section) {
  EXPECT_EQ(m.current_page, "shop");
  ASSERT_NE(m.shop_page, nullptr);
  EXPECT_EQ(m.shop_page->section(), section);
  EXPECT_EQ(m.shop_page->pack_cards().size(), 6u);
  EXPECT_EQ(m.shop_page->outfit_cards().size(), 6u);
  EXPECT_EQ(m.shop_page->bundle_cards().size(), 3u);
  EXPECT_FALSE(m.shop_page->note()->visible()) << "the signed-out note stays hidden under the catalogue";
  for (WalletRibbon* w : m.wallets()) EXPECT_EQ(w->amount("gold"), "1250");
  ASSERT_NE(m.king_editor, nullptr);
  EXPECT_EQ(m.king_editor->config(), staged_king(m));
}

void skins_show(MenuScreens& m, const std::string& tab) {
  EXPECT_EQ(m.current_page, "skins");
  ASSERT_NE(m.skins_page, nullptr);
  EXPECT_EQ(m.skins_page->selected(), tab);
  // The skins scenes stage 1850 gold and the shop scenes 1250, so a purse from the wrong staging
  // would be noticed.
  for (WalletRibbon* w : m.wallets()) EXPECT_EQ(w->amount("gold"), "1850");
}

const MenuCase MENU_CASES[] = {
    {"shop", [](ClientMain&, MenuScreens& m) { shop_shows_its_catalogue(m, "packs"); }},
    {"shopatelier", [](ClientMain&, MenuScreens& m) { shop_shows_its_catalogue(m, "workshop"); }},
    {"shopgems", [](ClientMain&, MenuScreens& m) { shop_shows_its_catalogue(m, "gems"); }},
    {"shopreward",
     [](ClientMain&, MenuScreens& m) {
       shop_shows_its_catalogue(m, "packs");
       ASSERT_NE(m.pack_reward_modal(), nullptr);
       EXPECT_TRUE(m.pack_reward_modal()->is_visible_in_tree());
       EXPECT_EQ(m.pack_reward_modal()->tiles().size(), 5u) << "three pieces, gold and gems";
       // Searches the catalogue's JSON text for the pack's id, so the check does not depend on how
       // the packs are laid out.
       EXPECT_NE(m.shop_page->last_shop()["packs"].dump().find(m.pack_reward_modal()->pack_id()), std::string::npos)
           << "a pack of the catalogue";
     }},
    {"skins",
     [](ClientMain&, MenuScreens& m) {
       skins_show(m, "roi");
       EXPECT_EQ(m.king_editor->config(), staged_king(m)) << "the staged king, not the default one";
       // Makes the line above meaningful: if the staged king equalled the default one, an editor
       // that was never filled would pass.
       EXPECT_NE(m.king_editor->config(), m.context().kings->default_config());
       EXPECT_NE(m.king_editor->current_tab(), "coupe");
     }},
    {"kinghair",
     [](ClientMain&, MenuScreens& m) {
       skins_show(m, "roi");
       EXPECT_EQ(m.king_editor->config(), staged_king(m));
       // The hair tab is what sets this scene apart from "skins", which shows the same page and
       // king and must not be on this tab.
       EXPECT_EQ(m.king_editor->current_tab(), "coupe");
     }},
    {"standard",
     [](ClientMain&, MenuScreens& m) {
       skins_show(m, "etendard");
       ASSERT_NE(m.standard_editor, nullptr);
       const Value banner = m.standard_editor->config();
       EXPECT_EQ(banner["flag"], "flag_3");
       EXPECT_EQ(banner["cloth"], "pourpre");
       EXPECT_EQ(banner["pole"], "pole_2");
     }},
    {"unitskins", [](ClientMain&, MenuScreens& m) { skins_show(m, "armee"); }},
    {"bldskins", [](ClientMain&, MenuScreens& m) { skins_show(m, "batiment"); }},
    {"heropage",
     [](ClientMain& c, MenuScreens& m) {
       EXPECT_EQ(m.current_page, "hero");
       const std::vector<std::string> ids = c.context().heroes->ids();
       // Stops before ids[2] is read. The expected ids come from the roster itself, so the check
       // follows its order and not fixed hero names.
       ASSERT_GE(ids.size(), 3u);
       EXPECT_TRUE(m.hero_page->owns(ids[0]));
       EXPECT_TRUE(m.hero_page->owns(ids[1]));
       EXPECT_FALSE(m.hero_page->owns(ids[2]));
       EXPECT_EQ(m.hero_page->picked(), ids[1]) << "the second hero is selected";
     }},
    {"herolocked",
     [](ClientMain& c, MenuScreens& m) {
       EXPECT_EQ(m.current_page, "hero");
       HeroRoster& roster = *c.context().heroes;
       // Without "tank_guardian" in the roster, the last hero is the one expected to be locked.
       const std::string locked = roster.has_hero("tank_guardian") ? "tank_guardian" : roster.ids().back();
       EXPECT_EQ(m.hero_page->viewed(), locked);
       EXPECT_FALSE(m.hero_page->owns(locked));
       EXPECT_EQ(m.hero_page->shown_slot(), "passif");
       EXPECT_TRUE(m.hero_page->padlock()->visible());
       // Viewing and picking are separate: looking at a locked hero leaves the first hero picked.
       EXPECT_EQ(m.hero_page->picked(), roster.ids()[0]);
     }},
    {"lobby",
     [](ClientMain&, MenuScreens& m) {
       EXPECT_EQ(m.current_page, "lobby");
       LobbyPage* p = m.lobby_page;
       EXPECT_EQ(p->mode(), "3v3") << "1v1, then two turns of the mode";
       EXPECT_FALSE(p->in_room());
       EXPECT_EQ(p->hero_choice(), "tank");
       EXPECT_TRUE(p->_dropdowns["red"].list->visible()) << "the foes' option list is open";
     }},
    {"lobbyia",
     [](ClientMain&, MenuScreens& m) {
       EXPECT_EQ(m.current_page, "lobby");
       LobbyPage* p = m.lobby_page;
       // The room's fields are read below, so the check stops here if there is no room.
       ASSERT_TRUE(p->in_room());
       EXPECT_EQ(p->room()["mode"], "3v3");
       EXPECT_EQ(p->room()["opponent"], "ia");
       // Three members make one side of a 3v3. The other side is given by "opponent" and adds no
       // members.
       EXPECT_EQ(p->room()["members"].size(), 3u);
     }},
    {"party",
     [](ClientMain&, MenuScreens& m) {
       EXPECT_EQ(m.current_page, "lobby");
       LobbyPage* p = m.lobby_page;
       ASSERT_TRUE(p->in_room());
       EXPECT_EQ(p->room()["mode"], "2v2");
       EXPECT_EQ(p->room()["waiting"].size(), 1u) << "waits for one player";
       // The key must be absent altogether, unlike in "lobbyia", where it is set.
       EXPECT_FALSE(p->room().contains("opponent"));
     }},
    {"podium",
     [](ClientMain&, MenuScreens& m) {
       ASSERT_TRUE(m.podium->is_visible_in_tree());
       EXPECT_EQ(m.podium->my_id(), 0);
       EXPECT_EQ(m.podium->title(), "VICTOIRE !");
       EXPECT_EQ(m.podium->winners().size(), 3u);
     }},
    {"podiumlost",
     [](ClientMain&, MenuScreens& m) {
       ASSERT_TRUE(m.podium->is_visible_in_tree());
       EXPECT_EQ(m.podium->my_id(), 1) << "the defeat seen by player 1 replaces the victory";
       EXPECT_EQ(m.podium->title(), "DÉFAITE…");
       EXPECT_EQ(m.podium->winners().size(), 3u);
     }},
    {"ladder",
     [](ClientMain& c, MenuScreens& m) {
       ASSERT_TRUE(m.ladder_modal->is_visible_in_tree());
       EXPECT_EQ(m.ladder_modal->mode(), "1v1");
       const std::vector<std::string> names = ladder_names(*m.ladder_modal);
       // Guards names[1] below, and also means that four rows carry a name.
       ASSERT_EQ(names.size(), 4u);
       EXPECT_EQ(names[1].rfind("Aldric", 0), 0u) << "the player's row is second: " << names[1];
       // The ladder opens above the home screen and does not replace it.
       EXPECT_EQ(c.ui()->screen(), "home");
     }},
    {"profile",
     [](ClientMain&, MenuScreens& m) {
       ASSERT_TRUE(m.profile_modal->is_visible_in_tree());
       EXPECT_TRUE(m.profile_modal->own()) << "the e-mail makes it the player's own";
       EXPECT_EQ(m.profile_modal->name_label()->text(), "Aldric");
       EXPECT_EQ(m.profile_modal->history()->row_count(), 3u);
     }},
    {"profilefriend",
     [](ClientMain&, MenuScreens& m) {
       ASSERT_TRUE(m.profile_modal->is_visible_in_tree());
       EXPECT_FALSE(m.profile_modal->own());
       EXPECT_EQ(m.profile_modal->history()->row_count(), 0u);
     }},
    {"season",
     [](ClientMain&, MenuScreens& m) {
       ASSERT_TRUE(m.season_modal->is_visible_in_tree());
       EXPECT_EQ(m.season_modal->rows()->child_count(), 2u) << "the solo and trio rows";
       // The season window must stand alone, with neither of these two windows left open with it.
       EXPECT_FALSE(m.ladder_modal->is_visible_in_tree());
       EXPECT_FALSE(m.profile_modal->is_visible_in_tree());
     }},
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// MenuCase. It prints the scene's name in place of the raw bytes of the struct.
void PrintTo(const MenuCase& k, std::ostream* os) { *os << k.scene; }

class MenuScene : public testing::TestWithParam<MenuCase> {};

TEST_P(MenuScene, ShowsWhatItsNameSays) {
  const MenuCase& k = GetParam();
  // Looked up before the run because an unknown scene falls back to a match scene. A name missing
  // from the table fails here with a clear cause.
  const ScreenshotTool::Scene* row = ScreenshotTool::scene(k.scene);
  ASSERT_NE(row, nullptr) << k.scene;
  ASSERT_TRUE(row->menu && row->staged()) << k.scene;
  ToolRun r(k.scene);
  r.run_to(ScreenshotTool::LAST_FRAME);
  ASSERT_EQ(r.tool->error(), "");
  ASSERT_NE(r.root().ui()->menus(), nullptr);
  k.check(r.root(), *r.root().ui()->menus());
}

// The scene names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(ScreenshotStage, MenuScene, testing::ValuesIn(MENU_CASES),
                         [](const testing::TestParamInfo<MenuCase>& p) { return std::string(p.param.scene); });

/// Every staged menu scene of the table, the later ones too: the connector
/// stays disconnected, the root's frame loop keeps running on the home
/// screen, no match snapshot arrives and nothing is written to the settings.
class EveryMenuScene : public testing::TestWithParam<std::string> {};

// Reads the tool's own table, so a menu scene added there and staged is tested without a change
// here. Match scenes and scenes not yet staged are left out.
std::vector<std::string> staged_menu_scenes() {
  std::vector<std::string> names;
  for (const ScreenshotTool::Scene& s : ScreenshotTool::SCENES())
    if (s.menu && s.staged()) names.push_back(s.name);
  return names;
}

/// The settings a run of the scene leaves, as text ("" for none).
std::string settings_after(ToolRun& r) { return read_text_file(r.dir.file("settings") + "/" + ClientSettings::FILE_NAME); }

TEST_P(EveryMenuScene, LeavesTheConnectorAndTheSettingsAlone) {
  // What the client's own start-up stores, with no menu staged.
  std::string started;
  {
    // The baseline is a match scene run for the same number of frames. Start-up may itself store
    // settings, so the menu run is compared with this text and not with an empty one.
    ToolRun bare("overview");
    bare.run_to(ScreenshotTool::LAST_FRAME);
    // Read while the run is still alive, as for the menu run below, so both texts are taken at the
    // same point and shutting down cannot make them differ.
    started = settings_after(bare);
  }
  ToolRun r(GetParam());
  r.run_to(ScreenshotTool::LAST_FRAME);
  ASSERT_EQ(r.tool->error(), "");
  EXPECT_EQ(r.root().connector().status, NetClient::Status::DISCONNECTED);
  EXPECT_TRUE(r.root().frame_enabled());
  EXPECT_EQ(r.root().ui()->screen(), "home");
  EXPECT_TRUE(r.root().snapshot_records().empty);
  EXPECT_EQ(settings_after(r), started) << "the staging wrote to the settings";
}

INSTANTIATE_TEST_SUITE_P(ScreenshotStage, EveryMenuScene, testing::ValuesIn(staged_menu_scenes()),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
}  // namespace vh
