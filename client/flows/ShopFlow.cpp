/*
 * Fetches the shop catalogue, buys packs and ready-made kings, and equips a king, reporting
 * through toasts and the shop page. A purchase sends its request, checks that the root still
 * exists, copies the wallet and pieces from the reply into the shared user record, then runs
 * refresh_after, which reloads the account first and the catalogue second. An equip takes the same
 * path but leaves the record to that reload. Catalogue requests meet in run_fetch, where two flags
 * fold overlapping calls into one loop.
 */
#include "client/flows/ShopFlow.h"

#include "client/flows/ClientRoot.h"
#include "client/flows/HomePolls.h"
#include "client/flows/SessionFlow.h"
#include "client/screens/GameUi.h"
#include "client/screens/MenuScreens.h"
#include "client/services/ApiClient.h"
#include "client/services/ClientContext.h"
#include "platform/Node.h"
#include "client/services/I18n.h"
#include "client/cosmetics/KingSkins.h"
#include "core/TextFormat.h"

namespace vh::client {

namespace {

MenuScreens* menus_of(ClientRoot& root) {
  GameUi* u = root.ui();
  return u ? u->menus() : nullptr;
}

void toast(ClientRoot& root, const std::string& text, bool ok = false) {
  if (GameUi* u = root.ui()) u->toast(text, ok);
}

/// The ready-made king's name, as the toasts give it.
std::string skin_name(ClientRoot& root, const std::string& skin_id) {
  KingSkins* skins = root.context().skins;
  // Without a skin catalogue the toast falls back to the raw id.
  return skins ? skins->display_name(skin_id) : skin_id;
}

/// The reply's value under `key`, or an empty object.
Value object_or_empty(const Value& reply, const char* key) {
  const Value& v = member(reply, key);
  return v.is_object() ? v : Value::object();
}

/// The wallet of a purchase reply in the user record: the balances and the
/// top-level gold agree, so every ribbon shows the same amounts.
void take_wallet(Value& user, const Value& balances) {
  // With balances of gold 120 and gems 5, the record's top-level gold becomes 120 too. Without a
  // gold entry, the old top-level amount stays.
  user["balances"] = balances;
  if (has_key(balances, "gold")) user["gold"] = read_whole(balances, "gold", 0);
}

}  // namespace

ShopFlow::ShopFlow(ClientRoot& root, std::unique_ptr<AccountHandlers> rest)
    : ForwardingAccountHandlers(std::move(rest)), root_(root) {}

std::string ShopFlow::broke_text(const I18n& i18n, const std::string& currency) {
  if (currency == "gems") return i18n.t("Pas assez de diamants : ils se trouvent dans les coffres");
  if (currency == "trophy") return i18n.t("Pas assez de trophées : gagne des parties classées");
  // Any currency other than gems or trophy, even an unknown one, ends up with the gold text.
  return i18n.t("Pas assez d'or : gagne des parties pour en obtenir");
}

std::string ShopFlow::refusal(const ApiResult& r, const std::string& currency) const {
  if (r.status == 402) return broke_text(*root_.context().i18n, currency);
  return root_.context().i18n->t("Achat impossible : ") + r.error;
}

void ShopFlow::page_shown(const std::string& page) {
  if (page == "shop") {
    run_fetch();
    return;
  }
  rest_->page_shown(page);
}

void ShopFlow::open_shop(const std::string& section) {
  MenuScreens* m = menus_of(root_);
  if (!m) return;
  // Read before open_shop_section, which can change the current page. On arrival page_shown has
  // started the fetch already, so another call here would only queue a second request.
  const bool arriving = m->current_page != "shop";
  m->open_shop_section(section);
  // An arrival announced the page, whose answer is already fetching.
  if (!arriving) run_fetch();
}

Task<bool> ShopFlow::run_fetch() {
  if (fetching_) {
    // False here means queued, not failed: the running loop makes the request. Several calls
    // during one wait still add a single extra fetch, because they set the same flag.
    fetch_again_ = true;
    co_return false;
  }
  auto self = root_.node().ref();
  fetching_ = true;
  bool shown = false;
  do {
    fetch_again_ = false;
    if (!root_.api().logged_in()) {
      if (MenuScreens* m = menus_of(root_)) {
        m->shop_note("Connecte-toi pour voir la boutique.");
        m->show_shop(Value::object());
      }
      shown = false;
      // In a do-while, continue jumps to the condition, so a queued fetch still runs and fetching_
      // is still cleared after the loop.
      continue;
    }
    ApiResult r = co_await root_.api().shop();
    // The flags are left as they are: with the root gone, no member may be touched.
    if (!self) co_return false;
    MenuScreens* m = menus_of(root_);
    if (!r.ok) {
      // What the shop shows already stays; the note says it will try again.
      if (m) m->shop_note("Boutique indisponible, nouvelle tentative…");
      // No retry is armed when another fetch is queued, since the loop makes that one at once.
      if (!fetch_again_) root_.polls().arm_page_retry("shop");
      shown = false;
      continue;
    }
    if (m) {
      m->shop_note("Aucun coffre en vente pour le moment.");
      m->show_shop(r.json);
    }
    shown = true;
  } while (fetch_again_);
  fetching_ = false;
  co_return shown;
}

Task<bool> ShopFlow::refresh_after() {
  auto self = root_.node().ref();
  co_await root_.session().refresh_account();
  if (!self) co_return false;
  // Also false when a fetch was already out; that loop then takes over this request, and the shop
  // may be redrawn after this routine has ended.
  co_return co_await run_fetch();
}

// The strings are taken by value so that they live in the coroutine's own frame; a reference could
// dangle once the caller returns during the wait.
Task<bool> ShopFlow::run_buy_skin(std::string skin_id, std::string currency) {
  auto self = root_.node().ref();
  ApiResult r = co_await root_.api().buy_skin(skin_id, currency);
  if (!self) co_return false;
  if (r.ok) {
    // The wallet and the outfit's pieces show at once, everywhere.
    Value& user = root_.api().user_data;
    if (user.is_object()) {
      // Balances and pieces are copied only when the reply holds them as objects, so a partial
      // reply leaves the known values in place.
      if (member(r.json, "balances").is_object()) take_wallet(user, member(r.json, "balances"));
      if (member(r.json, "king_pieces").is_object()) user["king_pieces"] = member(r.json, "king_pieces");
      if (GameUi* u = root_.ui()) u->set_account(user);
    }
    const std::string name = skin_name(root_, skin_id);
    if (read_bool(r.json, "already_owned", false))
      toast(root_, format_text(root_.context().i18n->t("Tu possèdes déjà « %s »"), {name}), true);
    else
      toast(root_, format_text(root_.context().i18n->t("« %s » acheté !"), {name}), true);
  } else {
    toast(root_, refusal(r, currency));
  }
  co_await refresh_after();
  // The reply is held in this coroutine's frame, so the result stays valid even if the root was
  // freed during the refresh.
  co_return r.ok;
}

Task<bool> ShopFlow::run_buy_pack(std::string pack_id, std::string currency) {
  auto self = root_.node().ref();
  ApiResult r = co_await root_.api().buy_pack(pack_id, currency);
  if (!self) co_return false;
  if (r.ok) {
    Value& user = root_.api().user_data;
    // The writes by key below need an object to write into, even when no account record was
    // loaded.
    if (!user.is_object()) user = Value::object();
    take_wallet(user, object_or_empty(r.json, "balances"));
    user["king_pieces"] = object_or_empty(r.json, "king_pieces");
    user["standard_pieces"] = object_or_empty(r.json, "standard_pieces");
    if (GameUi* u = root_.ui()) u->set_account(user);
    const Value& contents = member(r.json, "contents");
    if (MenuScreens* m = menus_of(root_)) m->show_pack_reward(pack_id, contents.is_array() ? contents : Value::array());
  } else if (r.status == 409) {
    toast(root_, root_.context().i18n->t("Ce coffre a déjà été pris"));
  } else {
    toast(root_, refusal(r, currency));
  }
  // Runs after a refusal as well, so a pack that was already taken is checked against a new
  // catalogue.
  co_await refresh_after();
  co_return r.ok;
}

Task<bool> ShopFlow::run_equip(std::string skin_id) {
  auto self = root_.node().ref();
  ApiResult r = co_await root_.api().equip_skin(skin_id);
  if (!self) co_return false;
  if (r.ok)
    toast(root_, format_text(root_.context().i18n->t("« %s » équipé"), {skin_name(root_, skin_id)}), true);
  else
    toast(root_, root_.context().i18n->t("Équipement impossible : ") + r.error);
  co_await refresh_after();
  co_return r.ok;
}

}  // namespace vh::client
