// The screen host's home-screen parts: the account dialog and the news
// dialog of the home page, the options blocks kept in step with the
// settings, the in-match options and the tutorial banner on the HUD, and the
// onboarding slides above everything.
#include "client/screens/GameUi.h"
#include "client/hud/MatchHud.h"

#include "client/services/ClientSettings.h"
#include "client/services/I18n.h"
#include "platform/SceneTree.h"

namespace vh::client {

using namespace vh::ui;

void GameUi::make_web_auth() {
  if (!web_host_) return;
  web_auth_ = std::make_unique<WebAuth>(*web_host_, *ctx_.i18n);
  web_auth_->install();
  web_auth_->on_web_action = [this](const std::string& kind, const Value& arg) { action.emit(kind, arg); };
  web_auth_->on_dismissed = [this] { close_account(); };
}

void GameUi::build_home_dialogs(HomePage* home) {
  home->open_page.connect([this](const std::string& page) {
    if (MenuScreens* m = menus()) m->show_page(page);
  });
  home->how_to_play.connect([this] { open_onboarding(); });
  // The play tabs hand the ranked flag to the play page.
  home->normal_tab()->pressed.connect([this] { set_home_ranked(false); });
  home->ranked_tab()->pressed.connect([this] { set_home_ranked(true); });
  watch_options(home->account_dialog()->options());
}

void GameUi::notice(Notice n) {
  // A change of language relabels the composed texts too: the options'
  // language names and fullscreen texts, and the overlay's texts.
  if (n != Notice::LanguageChanged || !built_) return;
  _sync_options();
  if (web_auth_) web_auth_->apply_language();
}

void GameUi::build_match_layers() {
  MatchHud* h = hud();
  if (!h) return;
  // The banner first, then the options: the options' dim layer lies above
  // the banner and every other in-match panel.
  auto* banner = h->make_child<TutorialBanner>(ctx_);
  banner->action.connect([this](const std::string& kind, const Value& arg) { action.emit(kind, arg); });
  banner_ = banner->ref<TutorialBanner>();
  h->set_top_panel(banner);
  auto* options = h->make_child<MatchOptions>(ctx_);
  options->action.connect([this](const std::string& kind, const Value& arg) { action.emit(kind, arg); });
  ig_options_ = options->ref<MatchOptions>();
  options->gear_pressed.connect([this] { toggle_ig_options(!ig_options_open()); });
  watch_options(options->options());
}

void GameUi::build_onboarding() {
  auto* slides = root_->make_child<OnboardingSlides>(ctx_);
  slides->action.connect([this](const std::string& kind, const Value& arg) { action.emit(kind, arg); });
  slides_ = slides->ref<OnboardingSlides>();
}

void GameUi::watch_options(OptionsBlock* block) {
  option_blocks_.push_back(block->ref<OptionsBlock>());
  block->fullscreen_changed.connect([this](bool on) {
    if (tree()) tree()->window().set_fullscreen(on);
    _sync_options();
  });
}

void GameUi::_sync_options() {
  for (auto& block : option_blocks_)
    if (OptionsBlock* b = block.get()) b->sync();
}

void GameUi::leave_screen_parts(const std::string& next) {
  if (next != "home") {
    close_account();
    // Only hidden: the key is not stored, the slides come back next start.
    if (OnboardingSlides* s = onboarding()) s->hide();
  }
  if (next != "game") toggle_ig_options(false);
}

HomePage* GameUi::home() const {
  MenuScreens* m = menus();
  return m ? m->home_page() : nullptr;
}

AccountDialog* GameUi::account_dialog() const {
  HomePage* h = home();
  return h ? h->account_dialog() : nullptr;
}

void GameUi::set_account(const Value& user) {
  HomePage* h = home();
  if (!h) return;
  if (!user.is_object() || user.empty()) {
    clear_account();
    return;
  }
  h->set_account(user);
  MenuScreens* m = menus();
  m->set_wallet(HomePage::balances_of(user));
  Value king = member(user, "king");
  if (king.is_null()) king = member(user, "equipped_skin");
  if (king.is_null()) king = Value("");
  const Value& standard = member(user, "standard");
  m->set_my_king(king, standard.is_null() ? Value("") : standard);
  m->set_hero_choice(read_text(user, "hero"));
}

void GameUi::clear_account() {
  HomePage* h = home();
  if (!h) return;
  h->clear_account();
  menus()->set_wallet(Value::object());
}

void GameUi::set_notifications(const Value& counts) {
  if (HomePage* h = home()) h->set_notifications(counts);
}

void GameUi::set_account_state(const std::string& state_name, const std::string& pseudo) {
  account_state_ = state_name;
  account_pseudo_ = pseudo;
  if (web_auth_ && state_name == "secured") web_auth_->hide();
  if (AccountDialog* d = account_dialog()) d->set_state(state_name, pseudo);
}

void GameUi::set_home_ranked(bool ranked) {
  HomePage* h = home();
  if (!h) return;
  h->set_ranked(ranked);
  if (MenuScreens* m = menus()) m->set_lobby_ranked(ranked);
}

bool GameUi::home_ranked() const {
  HomePage* h = home();
  return h ? h->ranked() : true;
}

void GameUi::open_account() {
  if (AccountDialog* d = account_dialog()) {
    _sync_options();
    d->open();
  }
}

void GameUi::close_account() {
  if (web_auth_) web_auth_->hide();
  if (AccountDialog* d = account_dialog()) d->close();
}

bool GameUi::account_open() const {
  AccountDialog* d = account_dialog();
  return d && d->is_open();
}

void GameUi::set_cred_status(const std::string& text) {
  if (AccountDialog* d = account_dialog()) {
    d->set_status(text);
  } else if (web_auth_) {
    web_auth_->set_status(text);
  }
}

void GameUi::toggle_ig_options(bool on) {
  MatchOptions* o = match_options();
  if (!o) return;
  if (on) {
    _sync_options();
    // The options stand alone over the match: the camp panel, the info
    // window and the build bar (build mode) make way.
    if (MatchHud* h = hud()) {
      h->hide_camp_panel();
      h->hide_window();
      if (h->build_mode()) h->set_build_mode(false);
    }
  }
  o->toggle(on);
}

bool GameUi::ig_options_open() const {
  MatchOptions* o = match_options();
  return o && o->is_open();
}

void GameUi::_show_news() {
  if (HomePage* h = home()) h->show_news();
}

void GameUi::open_onboarding() {
  if (OnboardingSlides* s = onboarding()) s->open();
}

void GameUi::close_onboarding() {
  if (OnboardingSlides* s = onboarding()) s->close();
}

bool GameUi::onboarding_open() const {
  OnboardingSlides* s = onboarding();
  return s && s->is_open();
}

void GameUi::show_tutorial(const Value& step) {
  if (TutorialBanner* b = tutorial_banner()) b->show_step(step);
}

bool GameUi::tutorial_visible() const {
  TutorialBanner* b = tutorial_banner();
  return b && b->visible();
}

void GameUi::set_tutorial_replayable(bool on) {
  tutorial_replayable_ = on;
  if (MatchOptions* o = match_options()) o->set_replayable(on);
}

}  // namespace vh::client
