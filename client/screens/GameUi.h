#pragma once
// The screen host: the client's one interface layer, above the map view. It
// owns the three screens (home: the page host with its pages; wait; game:
// the HUD), the podium, the hint line and the toast, and shows exactly one
// screen at a time. Its own controls and, through the menu relay, a fixed
// set of the pages' intents leave as one action each on `action`; the root
// controller routes them. It never calls the backend or the connector.

#include "client/services/ClientContext.h"
#include <memory>
#include <string>
#include <vector>

#include "client/pages/EndPage.h"
#include "client/hud/MatchHud.h"
#include "client/match/MatchSnapshot.h"
#include "client/hud/MatchOptions.h"
#include "client/screens/MenuScreens.h"
#include "client/pages/OnboardingSlides.h"
#include "client/kit/OptionsBlock.h"
#include "client/hud/TutorialBanner.h"
#include "client/screens/WaitScreen.h"
#include "client/services/WebAuth.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/NodeRef.h"
#include "sim/SimData.h"

namespace vh::client {

class GameUi : public ui::Control {
 public:
  static constexpr double TOAST_SECONDS = 3.5;
  static constexpr ui::Color TOAST_OK{0.7f, 1.0f, 0.7f, 1};
  static constexpr ui::Color TOAST_BAD{1.0f, 0.75f, 0.7f, 1};
  static constexpr ui::Color HINT_COLOR{1.0f, 0.95f, 0.7f, 1};
  static constexpr float TOAST_FROM_BOTTOM = 246.0f;
  static constexpr float HINT_FROM_TOP = 14.0f;
  static constexpr const char* ONBOARDING_KEY = "onboarding_done";
  /// The page kinds the menu relay passes on unchanged.
  static const std::vector<std::string>& RELAYED_KINDS();

  explicit GameUi(ClientContext& ctx);

  /// The rules data; before the screen host enters the tree.
  void setup(const SimData* p_data);
  /// The page around a browser build, for the sign-in overlay; before the
  /// screen host enters the tree (none: the native form).
  void set_web_host(WebHost* host) { web_host_ = host; }
  const SimData* data = nullptr;
  int64_t my_id = -1;
  int64_t my_team = -1;
  /// The last snapshot handed to the HUD.
  MatchSnapshot state;

  // --- screens ----------------------------------------------------------------------
  /// "home", "wait" or "game"; the current one again does nothing.
  void show_screen(const std::string& which);
  const std::string& screen() const { return screen_; }
  void layout_changed();

  // --- lines above the screens -----------------------------------------------------
  void set_hint(const std::string& text);
  void toast(const std::string& text, bool ok = false);
  void set_status(const std::string& text);
  void show_end(bool won);

  // --- pass-throughs to the page host ----------------------------------------------
  void show_ladder(const std::string& mode, const Value& rows, const std::string& my_pseudo,
                   const Value& season = Value::object(), int64_t placement_left = 0);
  void show_season_recap(const Value& recap);
  void show_profile(const Value& user);

  // --- the account and the match, as the root controller hands them ------------------
  void set_account(const Value& user);
  void clear_account();
  /// "anon", "guest" or "secured", with the pseudo.
  void set_account_state(const std::string& state, const std::string& pseudo);
  const std::string& account_state() const { return account_state_; }
  void set_tutorial_replayable(bool on);
  bool tutorial_replayable() const { return tutorial_replayable_; }
  void show_tutorial(const Value& banner);
  bool tutorial_visible() const;
  void set_notifications(const Value& counts);

  // --- the home page's dialogs and the in-match options (GameUiHome.cpp) --------------
  void set_home_ranked(bool ranked);
  bool home_ranked() const;
  void open_account();
  void close_account();
  bool account_open() const;
  void set_cred_status(const std::string& text);
  void toggle_ig_options(bool on);
  bool ig_options_open() const;
  /// Opens the news dialog (built on first use).
  void _show_news();
  void close_onboarding();
  /// Every options block takes the stored settings.
  void _sync_options();
  /// A snapshot for the HUD with the status line; a finished match shows
  /// the end page.
  void update_state(const MatchSnapshot& snapshot, int64_t player_id, int64_t team, const std::string& status);
  /// The onboarding slides (first launch, and the how-to-play button).
  void open_onboarding();
  bool onboarding_open() const;

  // --- the parts, for the root controller and the checks ----------------------------
  /// The page host; null once freed.
  MenuScreens* menus() const { return menus_.get(); }
  WaitScreen* wait_screen() const { return wait_.get(); }
  MatchHud* hud() const { return hud_.get(); }
  EndPage* podium() const { return podium_.get(); }
  ui::Control* root() const { return root_; }
  ui::Label* toast_label() const { return toast_; }
  ui::Label* hint_label() const { return hint_; }
  bool toast_visible() const { return toast_ && toast_->visible(); }
  HomePage* home() const;
  AccountDialog* account_dialog() const;
  MatchOptions* match_options() const { return ig_options_.get(); }
  TutorialBanner* tutorial_banner() const { return banner_.get(); }
  OnboardingSlides* onboarding() const { return slides_.get(); }

 protected:
  void entered_tree() override;
  void on_frame(double dt) override;
  void notice(ui::Notice n) override;

 private:
  ClientContext& ctx_;
  void build();
  void relay(const std::string& kind, const Value& arg);
  double now() const;
  /// The dialogs, the in-match options, the tutorial banner and the slides
  /// (GameUiHome.cpp); parts of the build.
  void make_web_auth();
  void build_home_dialogs(HomePage* home);
  void build_match_layers();
  void build_onboarding();
  void watch_options(OptionsBlock* block);
  void leave_screen_parts(const std::string& next);

  bool built_ = false;
  ui::Control* root_ = nullptr;
  // Weak handles: a part freed from outside (a test, a later rebuild of a
  // page) reads as null instead of leaving a dangling pointer here.
  ui::NodeRef<MatchHud> hud_;
  ui::NodeRef<MenuScreens> menus_;
  ui::NodeRef<EndPage> podium_;
  ui::NodeRef<WaitScreen> wait_;
  ui::Label* hint_ = nullptr;
  ui::Label* toast_ = nullptr;
  std::string screen_;
  double toast_deadline_ = 0.0;
  std::string account_state_ = "anon";
  std::string account_pseudo_;
  bool tutorial_replayable_ = false;
  WebHost* web_host_ = nullptr;
  std::unique_ptr<WebAuth> web_auth_;
  ui::NodeRef<MatchOptions> ig_options_;
  ui::NodeRef<TutorialBanner> banner_;
  ui::NodeRef<OnboardingSlides> slides_;
  std::vector<ui::NodeRef<OptionsBlock>> option_blocks_;
};

}  // namespace vh::client
