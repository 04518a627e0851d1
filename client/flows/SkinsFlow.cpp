/*
 * Saves the king and standard looks, buys their pieces and feeds both editors. Each look has its
 * own save line: save() stores the newest config and run_saves sends it, looping while another one
 * came in during the wait. So one save per look is out at a time, and choices overtaken before
 * sending are dropped. Replies are written to the shared user record, which the editors read when
 * no save is under way.
 */
#include "client/flows/SkinsFlow.h"

#include "client/screens/GameUi.h"
#include "client/services/ApiClient.h"
#include "client/services/I18n.h"

namespace vh::client {

namespace {

struct LookTexts {
  const char* field;   ///< the record's (and the reply's) config field
  const char* pieces;  ///< the record's (and the reply's) owned pieces
  const char* refused;
};

const LookTexts& texts(SkinsFlow::Look look) {
  static const LookTexts king{"king", "king_pieces", "Roi non enregistré : "};
  static const LookTexts standard{"standard", "standard_pieces", "Étendard non enregistré : "};
  return look == SkinsFlow::Look::KING ? king : standard;
}

/// The owned pieces of a record: its dictionary, else only the free pieces.
Value owned_of(const Value& record, const char* key) {
  const Value& v = member(record, key);
  return v.is_object() ? v : Value::object();
}

}  // namespace

SkinsFlow::SkinsFlow(ui::Node& owner, ApiClient& api, const I18n& i18n, std::function<GameUi*()> screens,
                     std::unique_ptr<AccountHandlers> rest)
    : ForwardingAccountHandlers(std::move(rest)), owner_(owner), api_(api), i18n_(i18n), screens_(std::move(screens)) {}

void SkinsFlow::page_shown(const std::string& page) {
  if (page == "skins") {
    push_looks();
    return;
  }
  rest_->page_shown(page);
}

Value SkinsFlow::editor_config(Look look) const {
  const SaveLine& l = line(look);
  // During a save the record still holds the older config. Showing that one, for example when a
  // piece is bought meanwhile, would undo the player's latest change on screen.
  if (l.busy || l.waiting) return l.newest;
  return member(api_.user_data, texts(look).field);
}

void SkinsFlow::show(Look look) {
  GameUi* u = screens_();
  MenuScreens* m = u ? u->menus() : nullptr;
  if (!m) return;
  const Value owned = owned_of(api_.user_data, texts(look).pieces);
  if (look == Look::KING) {
    m->show_king(editor_config(look), owned);
  } else {
    m->show_standard(editor_config(look), owned);
  }
}

void SkinsFlow::push_looks() {
  show(Look::KING);
  show(Look::STANDARD);
}

void SkinsFlow::save(Look look, const Value& config) {
  SaveLine& l = line(look);
  // The newest config stays for the editor, while the waiting one is used up by run_saves. If A is
  // out and B then C are chosen, C overwrites B and is the next one sent.
  l.newest = config;
  l.waiting = config;
  if (!l.busy) run_saves(look);
}

Task<bool> SkinsFlow::run_saves(Look look) {
  auto self = owner_.ref<ui::Node>();
  SaveLine& l = line(look);
  if (l.busy) co_return false;
  l.busy = true;
  bool all_ok = true;
  const LookTexts& t = texts(look);
  while (l.waiting) {
    Value sent = std::move(*l.waiting);
    // Moving the value out does not empty the slot. Without this reset the loop would send again
    // without end, and the check for a newer choice would always succeed.
    l.waiting.reset();
    ++l.sent;
    // One awaited call per branch: a conditional over two calls' tasks is
    // not awaited safely.
    ApiResult r;
    if (look == Look::KING) {
      r = co_await api_.save_king(sent);
    } else {
      r = co_await api_.save_standard(sent);
    }
    if (!self) co_return false;
    if (!r.ok) {
      all_ok = false;
      if (GameUi* u = screens_()) u->toast(i18n_.t(t.refused) + r.error);
      // A refused config is not sent again. The loop goes on only for a newer one, and the result
      // stays false even if that one is accepted.
      continue;
    }
    // A newer choice is on its way: this reply is not the player's last word.
    if (l.waiting) continue;
    Value& record = api_.user_data;
    if (!record.is_object()) record = Value::object();
    const Value& saved = member(r.json, t.field);
    // The config returned by the backend wins over the one sent, which serves only when the reply
    // has none.
    record[t.field] = saved.is_object() ? saved : sent;
    if (GameUi* u = screens_()) u->set_account(record);
  }
  l.busy = false;
  co_return all_ok;
}

Task<bool> SkinsFlow::run_buy(Look look, std::string slot, std::string piece) {
  auto self = owner_.ref<ui::Node>();
  ApiResult r;
  if (look == Look::KING) {
    r = co_await api_.buy_king_piece(slot, piece);
  } else {
    r = co_await api_.buy_standard_piece(slot, piece);
  }
  if (!self) co_return false;
  if (!r.ok) {
    if (GameUi* u = screens_()) u->toast(i18n_.t("Achat impossible : ") + r.error);
    // A refused purchase leaves the record and the editor as they were.
    co_return false;
  }
  Value& record = api_.user_data;
  if (!record.is_object()) record = Value::object();
  const Value& gold = member(r.json, "gold");
  if (is_whole_number(gold)) {
    record["gold"] = gold;
    // The wallets read the balances first: they show the new gold too.
    if (!member(record, "balances").is_object()) record["balances"] = Value::object();
    record["balances"]["gold"] = gold;
  }
  record[texts(look).pieces] = owned_of(r.json, texts(look).pieces);
  if (GameUi* u = screens_()) {
    u->set_account(record);
    u->toast(i18n_.t("Pièce débloquée !"), true);
  }
  // Redraws through editor_config, so the new piece appears without losing a choice still being
  // saved.
  show(look);
  co_return true;
}

}  // namespace vh::client
