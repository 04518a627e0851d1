// The screenshot tool's scenes of the home screen's frame and dialogs, and
// the two match scenes of the in-match options and the tutorial banner.
#include "client/app/ClientMain.h"
#include "client/flows/MatchViewController.h"
#include "client/screenshot/ScreenshotTool.h"

namespace vh::client {

namespace {


/// The player's account record as the backend sends it: a ready-made king,
/// the three balances, a placed trio grade and one placed rating.
Value staged_account() {
  return Value{{"pseudo", "Aldric"},
               {"equipped_skin", "king_valiant"},
               {"hero", "ranged"},
               {"balances", {{"gold", 1250}, {"gems", 40}, {"trophy", 312}}},
               {"progression",
                {{"level", 7}, {"xp", 37800}, {"xp_in_level", 1800}, {"xp_for_level", 13000}, {"grade", 4},
                 {"grade_mode", "3v3"}}},
               {"ratings", {{"3v3", {{"rating", 1340}, {"games", 18}, {"placement_left", 0}}}}}};
}

void with_account(ScreenshotTool& t) {
  if (GameUi* u = t.ui()) u->set_account(staged_account());
}

}  // namespace

void home_stage(ScreenshotTool& t) { with_account(t); }

void options_stage(ScreenshotTool& t) {
  with_account(t);
  if (GameUi* u = t.ui()) u->open_account();
}

void auth_stage(ScreenshotTool& t) {
  if (GameUi* u = t.ui()) {
    u->set_account_state("anon", "");
    u->open_account();
  }
}

void claim_stage(ScreenshotTool& t) {
  if (GameUi* u = t.ui()) {
    u->set_account_state("guest", "Joueur48213");
    u->open_account();
  }
}

void news_stage(ScreenshotTool& t) {
  with_account(t);
  if (GameUi* u = t.ui()) u->_show_news();
}

/// The second slide: one press of the next button from the first, so the
/// onboarding is not stored as done.
void welcome_stage(ScreenshotTool& t) {
  with_account(t);
  GameUi* u = t.ui();
  if (!u) return;
  u->open_onboarding();
  if (OnboardingSlides* s = u->onboarding()) s->next_button()->pressed.emit();
}

void igoptions_stage(ScreenshotTool& t) {
  if (GameUi* u = t.ui()) u->toggle_ig_options(true);
}

/// The banner on the tutorial's second step, the replay button offered.
void tutorial_stage(ScreenshotTool& t) {
  ClientMain* m = t.main();
  if (!m) return;
  if (m->tutorial().start()) m->tutorial().advance();
  m->match().refresh_tutorial();
  if (GameUi* u = m->ui()) u->set_tutorial_replayable(true);
  if (MatchViewController* c = t.view_control()) c->center_on("camp_2");
}

}  // namespace vh::client
