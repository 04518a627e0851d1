/*
 * Runs the hero routines as coroutines around backend calls: fetch, buy and select. A purchase
 * ends by reading the account again and running the catalogue fetch, so the page shows the
 * backend's state and not a local guess. A failed fetch arms the retry in HomePolls, which asks
 * the account handlers for the heroes again. The chosen hero lives in the session flow, where the
 * queue and training requests read it.
 */
#include "client/flows/HeroFlow.h"

#include "client/flows/ClientRoot.h"
#include "client/flows/HomePolls.h"
#include "client/services/ClientContext.h"
#include "client/flows/SessionFlow.h"
#include "client/screens/GameUi.h"
#include "client/services/ApiClient.h"
#include "platform/Node.h"
#include "client/pages/HeroPage.h"
#include "client/services/I18n.h"
#include "core/TextFormat.h"

namespace vh::client {

HeroFlow::HeroFlow(ClientRoot& root, std::unique_ptr<AccountHandlers> rest) : ForwardingAccountHandlers(std::move(rest)), root_(root) {}

// The hero page stops here; `rest_` hears only of the other pages.
void HeroFlow::page_shown(const std::string& page) {
  if (page == "hero") {
    run_catalog();
    return;
  }
  rest_->page_shown(page);
}

namespace {

MenuScreens* menus_of(ClientRoot& root) {
  GameUi* u = root.ui();
  return u ? u->menus() : nullptr;
}

void toast(ClientRoot& root, const std::string& text, bool ok = false) {
  if (GameUi* u = root.ui()) u->toast(text, ok);
}

}  // namespace

Task<bool> HeroFlow::run_catalog() {
  auto self = root_.node().ref();
  if (!root_.api().logged_in()) {
    // Logged out, the page gets an empty object and no request is sent.
    if (MenuScreens* m = menus_of(root_)) m->show_heroes(Value::object());
    co_return false;
  }
  ApiResult r = co_await root_.api().heroes();
  if (!self) co_return false;
  if (!r.ok) {
    toast(root_, root_.context().i18n->t("Héros indisponibles : ") + r.error);
    // Each failed fetch arms the retry again, so the tries go on while the hero page stays open.
    root_.polls().arm_page_retry("hero");
    co_return false;
  }
  if (MenuScreens* m = menus_of(root_)) m->show_heroes(r.json);
  co_return true;
}

// The id is taken by value because the coroutine outlives the caller's reference across its waits.
Task<bool> HeroFlow::run_buy(std::string hero_id) {
  auto self = root_.node().ref();
  if (!root_.api().logged_in()) {
    toast(root_, root_.context().i18n->t("Connecte-toi pour acheter un héros"));
    co_return false;
  }
  ApiResult r = co_await root_.api().buy_hero(hero_id);
  if (!self) co_return false;
  if (r.ok) {
    // The reply's own hero id wins; the requested one stands in when the reply has none.
    const std::string hero = read_text(r.json, "hero", hero_id);
    root_.session().set_hero_choice(hero);
    if (MenuScreens* m = menus_of(root_)) m->set_hero_choice(hero);
    toast(root_, format_text(root_.context().i18n->t("%s rejoint ton armée !"), {root_.context().heroes->display_name(hero)}), true);
  } else if (r.status == 402) {
    toast(root_, root_.context().i18n->t("Pas assez d'or : gagne des parties pour en obtenir"));
  } else {
    toast(root_, root_.context().i18n->t("Achat impossible : ") + r.error);
  }
  // The wallets and the catalogue come back as the backend has them.
  ApiResult me = co_await root_.api().me();
  if (!self) co_return false;
  if (me.ok)
    if (GameUi* u = root_.ui()) u->set_account(root_.api().user_data);
  // Runs after a refused purchase too; the result still tells only whether the purchase went
  // through.
  co_await run_catalog();
  co_return r.ok;
}

Task<bool> HeroFlow::run_select(std::string hero_id) {
  auto self = root_.node().ref();
  // Set before the login check, so a logged-out choice still reaches the next queue or training
  // request.
  root_.session().set_hero_choice(hero_id);
  if (!root_.api().logged_in()) co_return false;
  ApiResult r = co_await root_.api().select_hero(hero_id);
  if (!self) co_return false;
  if (!r.ok) toast(root_, root_.context().i18n->t("Héros non enregistré : ") + r.error);
  if (root_.api().user_data.is_object()) root_.api().user_data["hero"] = hero_id;
  co_return r.ok;
}

}  // namespace vh::client
