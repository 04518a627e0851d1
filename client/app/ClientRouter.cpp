// The action router: every user intent of the client arrives as one
// (kind, argument) pair and goes, through one declared table, to a match
// order, the map view, the session and match life cycle, or a handler that
// calls the backend. An argument of the wrong type makes no call at all.
// Arguments are never logged: sign-in and save carry passwords.

#include <algorithm>

#include "client/app/ClientMain.h"

namespace vh::client {

namespace {

// Hands back a reference into v itself, or to the static empty string, which outlives the call,
// when v is not a string. The result is therefore good only while v lives unchanged. Rows that
// accept several shapes can call this without a type check.
const std::string& text_of(const Value& v) {
  static const std::string empty;
  return v.is_string() ? v.get_ref<const std::string&>() : empty;
}

/// A dictionary's text field as it comes; a field of another type reads as "".
std::string field(const Value& dict, const char* key) { return read_text(dict, key); }

/// A dictionary's whole-number id, or nothing when it is not one.
bool whole_field(const Value& dict, const char* key, int64_t* out) {
  const Value& v = member(dict, key);
  // On a refusal *out keeps its old value, so callers must test the result rather than the number.
  if (!is_whole_number(v)) return false;
  *out = whole_of(v, 0);
  return true;
}

}  // namespace

// Each row ties a kind to the argument shape that _on_ui_action must verify and to the code that
// runs afterwards. The lambdas capture nothing, which lets them convert to the plain function
// pointer in Route. Being written inside a member function, they may use private members such as
// account_ and orders_. They read those pointers at the moment of the call, so a handler group
// replaced through a setter serves the very next action.
const std::vector<ClientMain::Route>& ClientMain::ROUTES() {
  using A = Arg;
  using C = ClientMain;
  // Built once, on the first call, then shared by every client in the process; it must hold no
  // state of a particular ClientMain.
  static const std::vector<Route> routes{
      // Account and profile.
      {"login", A::DICT, [](C& c, const Value& a) { c.account_->login(field(a, "email"), field(a, "password")); }},
      {"save", A::DICT,
       [](C& c, const Value& a) {
         // The DICT check covers only the outer object. A field of the wrong type still reaches
         // the handler, as "".
         c.account_->save_account(field(a, "email"), field(a, "pseudo"), field(a, "password"));
       }},
      {"logout", A::NONE, [](C& c, const Value&) { c.session().logout(); }},
      {"forgot_password", A::ANY, [](C& c, const Value& a) { c.account_->forgot_password(field(a, "email")); }},
      {"open_account", A::NONE, [](C& c, const Value&) { c.account_->open_account(); }},
      {"open_ladder", A::ANY,
       [](C& c, const Value& a) {
         // No argument means the "1v1" ladder, a string names another one, and any other type does
         // nothing.
         if (a.is_null()) return c.account_->open_ladder("1v1");
         if (a.is_string()) c.account_->open_ladder(text_of(a));
       }},
      {"season_ack", A::NONE, [](C& c, const Value&) { c.session().ack_season(); }},
      {"open_profile", A::NONE, [](C& c, const Value&) { c.account_->open_profile(); }},
      {"save_bio", A::TEXT, [](C& c, const Value& a) { c.account_->save_bio(text_of(a)); }},
      {"save_pseudo", A::TEXT, [](C& c, const Value& a) { c.account_->save_pseudo(text_of(a)); }},
      {"edit_king", A::NONE,
       [](C& c, const Value&) {
         // This action drives the menus directly instead of calling a handler. Both the screen
         // host and its menus may be null, in which case nothing happens.
         GameUi* u = c.ui();
         if (MenuScreens* m = u ? u->menus() : nullptr) {
           m->show_page("skins");
           m->open_skins_section("roi");
         }
       }},
      {"open_player", A::TEXT, [](C& c, const Value& a) { c.account_->open_player(text_of(a)); }},
      // Shop, skins and heroes.
      {"page_shown", A::TEXT, [](C& c, const Value& a) { c.account_->page_shown(text_of(a)); }},
      {"open_shop", A::TEXT, [](C& c, const Value& a) { c.account_->open_shop(text_of(a)); }},
      {"buy_skin", A::ANY,
       [](C& c, const Value& a) {
         // Two shapes are accepted: a bare skin id, bought with "gold", or a pair of strings whose
         // second item replaces "gold". For a pair, the size is tested before a[0] and a[1] are
         // read, so an array of one item is dropped without being indexed.
         if (a.is_string()) return c.account_->buy_skin(text_of(a), "gold");
         if (a.is_array() && a.size() == 2 && a[0].is_string() && a[1].is_string())
           c.account_->buy_skin(text_of(a[0]), text_of(a[1]));
       }},
      {"buy_pack", A::ANY,
       [](C& c, const Value& a) {
         // Unlike buy_skin there is no short form: a bare string is ignored, because both strings
         // must be given.
         if (a.is_array() && a.size() == 2 && a[0].is_string() && a[1].is_string())
           c.account_->buy_pack(text_of(a[0]), text_of(a[1]));
       }},
      {"equip_skin", A::TEXT, [](C& c, const Value& a) { c.account_->equip_skin(text_of(a)); }},
      {"king_save", A::DICT, [](C& c, const Value& a) { c.account_->king_save(a); }},
      {"king_buy", A::DICT, [](C& c, const Value& a) { c.account_->king_buy(field(a, "slot"), field(a, "piece")); }},
      {"standard_save", A::DICT, [](C& c, const Value& a) { c.account_->standard_save(a); }},
      {"standard_buy", A::DICT,
       [](C& c, const Value& a) { c.account_->standard_buy(field(a, "slot"), field(a, "piece")); }},
      {"hero_choice", A::TEXT, [](C& c, const Value& a) { c.account_->hero_choice(text_of(a)); }},
      {"hero_buy", A::TEXT, [](C& c, const Value& a) { c.account_->hero_buy(text_of(a)); }},
      // Friends, messages and squads.
      {"friend_request", A::TEXT, [](C& c, const Value& a) { c.social_->friend_request(text_of(a)); }},
      {"friend_accept", A::WHOLE, [](C& c, const Value& a) { c.social_->friend_accept(whole_of(a, 0)); }},
      {"friend_remove", A::WHOLE, [](C& c, const Value& a) { c.social_->friend_remove(whole_of(a, 0)); }},
      {"open_thread", A::TEXT, [](C& c, const Value& a) { c.social_->open_thread(text_of(a)); }},
      {"send_message", A::DICT,
       [](C& c, const Value& a) { c.social_->send_message(field(a, "pseudo"), field(a, "body")); }},
      {"block", A::TEXT, [](C& c, const Value& a) { c.social_->block(text_of(a)); }},
      {"unblock", A::WHOLE, [](C& c, const Value& a) { c.social_->unblock(whole_of(a, 0)); }},
      {"friend_favourite", A::TEXT, [](C& c, const Value& a) { c.social_->friend_favourite(text_of(a)); }},
      {"open_squad", A::WHOLE, [](C& c, const Value& a) { c.social_->open_squad(whole_of(a, 0)); }},
      {"send_squad_message", A::DICT,
       [](C& c, const Value& a) {
         // The 0 is only a starting value. When "id" is not a whole number the call is skipped, so
         // 0 never goes out in place of a bad id.
         int64_t id = 0;
         if (whole_field(a, "id", &id)) c.social_->send_squad_message(id, field(a, "body"));
       }},
      {"squad_create", A::WHOLE, [](C& c, const Value& a) { c.social_->squad_create(whole_of(a, 0)); }},
      {"squad_add", A::DICT,
       [](C& c, const Value& a) {
         // A bad id stops the action, but a pseudo of the wrong type does not: it is passed on as
         // "".
         int64_t id = 0;
         if (whole_field(a, "id", &id)) c.social_->squad_add(id, field(a, "pseudo"));
       }},
      {"squad_play", A::WHOLE, [](C& c, const Value& a) { c.social_->squad_play(whole_of(a, 0)); }},
      {"squad_rename", A::DICT,
       [](C& c, const Value& a) {
         int64_t id = 0;
         if (whole_field(a, "id", &id)) c.social_->squad_rename(id, field(a, "name"));
       }},
      {"squad_kick", A::DICT,
       [](C& c, const Value& a) {
         int64_t id = 0;
         if (whole_field(a, "id", &id)) c.social_->squad_kick(id, field(a, "pseudo"));
       }},
      {"squad_leave", A::WHOLE, [](C& c, const Value& a) { c.social_->squad_leave(whole_of(a, 0)); }},
      {"squad_disband", A::WHOLE, [](C& c, const Value& a) { c.social_->squad_disband(whole_of(a, 0)); }},
      // Private lobby.
      {"party_poll", A::NONE, [](C& c, const Value&) { c.social_->party_poll(); }},
      {"party_create", A::ANY,
       [](C& c, const Value& a) {
         // The object form carries a mode and an opponent; the string form is the mode alone and
         // sends an empty opponent.
         if (a.is_object()) return c.social_->party_create(field(a, "mode"), field(a, "opponent"));
         if (a.is_string()) c.social_->party_create(text_of(a), "");
       }},
      {"party_join", A::TEXT, [](C& c, const Value& a) { c.social_->party_join(text_of(a)); }},
      {"party_invite", A::TEXT, [](C& c, const Value& a) { c.social_->party_invite(text_of(a)); }},
      {"party_start", A::NONE, [](C& c, const Value&) { c.social_->party_start(); }},
      {"party_leave", A::NONE, [](C& c, const Value&) { c.social_->party_leave(); }},
      {"party_mode", A::TEXT, [](C& c, const Value& a) { c.social_->party_mode(text_of(a)); }},
      {"party_ready", A::BOOL, [](C& c, const Value& a) { c.social_->party_ready(a.get<bool>()); }},
      {"party_kick", A::TEXT, [](C& c, const Value& a) { c.social_->party_kick(text_of(a)); }},
      {"party_opponent", A::TEXT, [](C& c, const Value& a) { c.social_->party_opponent(text_of(a)); }},
      {"lobby_chat", A::NONE, [](C& c, const Value&) { c.social_->lobby_chat(); }},
      {"send_lobby_message", A::TEXT, [](C& c, const Value& a) { c.social_->send_lobby_message(text_of(a)); }},
      {"party_team", A::DICT,
       [](C& c, const Value& a) {
         // The team is checked first although it is the second argument of party_team: without a
         // whole number there, no call is made.
         int64_t team = 0;
         if (whole_field(a, "team", &team)) c.social_->party_team(field(a, "pseudo"), team);
       }},
      // Play, tutorial and leaving.
      {"play", A::ANY,
       [](C& c, const Value& a) {
         // An object may choose the mode and whether the match is ranked, with "1v1" and ranked as
         // the fallbacks: {"ranked": false} asks for an unranked 1v1. A bare string is a mode and
         // is always ranked. Other types, null included, start nothing.
         if (a.is_object()) {
           c.match().play(read_text(a, "mode", "1v1"), read_bool(a, "ranked", true));
         } else if (a.is_string()) {
           c.match().play(text_of(a), true);
         }
       }},
      {"play_training", A::ANY,
       [](C& c, const Value& a) { c.match().play_training(text_of(a).empty() ? "1v1" : text_of(a)); }},
      {"connect", A::TEXT, [](C& c, const Value& a) { c.match().connect(text_of(a)); }},
      {"cancel_wait", A::NONE, [](C& c, const Value&) { c.match().leave_match(); }},
      {"home", A::NONE, [](C& c, const Value&) { c.match().leave_match(); }},
      {"tutorial_next", A::NONE,
       [](C& c, const Value&) {
         // The step changes before the refresh, so that the refresh works from the new state; the
         // other order would leave the previous step in use.
         c.tutorial().advance();
         c.match().refresh_tutorial();
       }},
      {"tutorial_skip", A::NONE,
       [](C& c, const Value&) {
         // Same order as tutorial_next: the tutorial's state changes first, then the refresh picks
         // it up.
         c.tutorial().skip();
         c.match().refresh_tutorial();
       }},
      {"tutorial_replay", A::NONE,
       [](C& c, const Value&) {
         // When start() returns false there is no refresh, and the match flow is left as it was.
         if (c.tutorial().start()) c.match().refresh_tutorial();
       }},
      // In the match.
      {"create", A::TEXT, [](C& c, const Value& a) { c.orders_->create(text_of(a)); }},
      {"unit_info", A::TEXT, [](C& c, const Value& a) { c.view_->unit_info(text_of(a)); }},
      {"send", A::ANY, [](C& c, const Value& a) { c.orders_->send(a); }},
      {"send_all", A::NONE, [](C& c, const Value&) { c.orders_->send_all(); }},
      {"hero", A::NONE, [](C& c, const Value&) { c.orders_->hero(); }},
      {"cast", A::NONE, [](C& c, const Value&) { c.orders_->cast(); }},
      {"king", A::NONE, [](C& c, const Value&) { c.orders_->king(); }},
      {"dragon", A::NONE, [](C& c, const Value&) { c.orders_->dragon(); }},
      {"castle", A::NONE, [](C& c, const Value&) { c.view_->castle(); }},
      {"hammer", A::NONE, [](C& c, const Value&) { c.view_->hammer(); }},
      {"build_pick", A::TEXT, [](C& c, const Value& a) { c.view_->build_pick(text_of(a)); }},
      {"build_confirm", A::DICT,
       [](C& c, const Value& a) { c.orders_->build_confirm(field(a, "building"), field(a, "site")); }},
      {"repair", A::DICT, [](C& c, const Value& a) { c.orders_->repair(field(a, "building"), field(a, "site")); }},
      {"upgrade_unit", A::TEXT, [](C& c, const Value& a) { c.orders_->upgrade_unit(text_of(a)); }},
      {"upgrade_building", A::TEXT, [](C& c, const Value& a) { c.orders_->upgrade_building(text_of(a)); }},
      {"close_panel", A::NONE, [](C& c, const Value&) { c.view_->close_panel(); }},
  };
  // The table is static, so this reference stays valid for the rest of the program.
  return routes;
}

// Looks the kind up in the table, compares the argument with the shape its row declares, then runs
// the row. A refusal at either step returns silently: the caller gets no result and no toast is
// shown here.
void ClientMain::_on_ui_action(const std::string& kind, const Value& arg) {
  const std::vector<Route>& routes = ROUTES();
  // A linear scan that compares the text, not the pointers, and stops at the first match. If two
  // rows had the same kind, the later one would never run.
  const auto route = std::find_if(routes.begin(), routes.end(), [&](const Route& r) { return kind == r.kind; });
  if (route == routes.end()) return;
  // There is no default case, so a new Arg value added without a case here would reach its row
  // unchecked.
  switch (route->arg) {
    case Arg::TEXT:
      if (!arg.is_string()) return;
      break;
    // Rows of this kind call whole_of(a, 0) straight away; this test keeps that 0 from being used
    // as an id for an argument of another type.
    case Arg::WHOLE:
      if (!is_whole_number(arg)) return;
      break;
    // party_ready calls get<bool>() with no test of its own and relies on this one. A number such
    // as 1 does not count as a boolean.
    case Arg::BOOL:
      if (!arg.is_boolean()) return;
      break;
    // Only an object passes; an array or null is dropped before any field is read.
    case Arg::DICT:
      if (!arg.is_object()) return;
      break;
    // NONE rows ignore whatever argument comes with the action. ANY rows receive it unchecked, so
    // their lambda, or the handler it is passed to as with "send", has to cope with every type.
    case Arg::NONE:
    case Arg::ANY:
      break;
  }
  // The row runs at once, inside the caller's signal, and arg is passed by reference: work that
  // continues after this returns needs its own copy.
  route->run(*this, arg);
}

}  // namespace vh::client
