/*
 * Carries a player from a play press to a seat, then keeps the connection to that seat alive. The
 * queue routines end in `enter_match`, which stores the seat's address and token and dials; from
 * then on `tick_reconnect`, run per frame, watches the connector and redials. A filled
 * `match_url_` means a seat is held, and clearing it stops the redialling. `in_queue_` with
 * `queue_gen_` tells a waiting queue routine whether it is still the current one. Nearly every
 * wait is followed by a fresh look at this state, because a press or a frame may have changed it
 * meanwhile.
 */
#include "client/flows/MatchFlow.h"

#include <algorithm>
#include <cmath>

#include "client/flows/ClientRoot.h"
#include "client/flows/SessionFlow.h"
#include "client/kit/UiTheme.h"
#include "client/screens/GameUi.h"
#include "client/services/ApiClient.h"
#include "client/services/FrameScheduler.h"
#include "client/services/I18n.h"
#include "client/match/Tutorial.h"
#include "core/TextFormat.h"
#include "net/NetClient.h"
#include "platform/Node.h"

namespace vh::client {

namespace {

// Anything but the three known modes becomes "1v1": "4v4" gives "1v1", "3v3" stays.
std::string valid_mode(const std::string& mode) {
  return mode == "1v1" || mode == "2v2" || mode == "3v3" ? mode : "1v1";
}

}  // namespace

MatchFlow::MatchFlow(ClientRoot& root) : root_(root) {}

// Ends the queue loop by flag and generation alone; unlike `cancel_queue`, it sends no leave to
// the backend.
void MatchFlow::shut_down() {
  in_queue_ = false;
  ++queue_gen_;
}

void MatchFlow::refuse_map() {
  // Stays set after the match is left; the next `enter_match` clears it.
  map_refused_ = true;
  abandon_reconnect("");
}

// Needs a match that was joined once: a first dial still being tried has an address but does not
// count.
bool MatchFlow::reconnecting() const {
  return match_joined_ && !match_url_.empty() &&
         (root_.connector().status == NetClient::Status::DISCONNECTED || root_.connector().status == NetClient::Status::CONNECTING);
}

std::string MatchFlow::status_text() const {
  using S = NetClient::Status;
  // The queue comes first, whatever the connector says. Whole seconds are cut, not rounded: 12 999
  // ms shows 12.
  if (in_queue_)
    return format_text(root_.context().i18n->t("%s\n%d s d'attente"), {queue_status_, (root_.now_ms() - queue_since_ms_) / 1000});
  // Rounded up, so 0.2 s left shows 1, and the count never falls below 0.
  if (reconnecting())
    return format_text(root_.context().i18n->t("Reconnexion à ta partie…\nencore %d s"),
                       {static_cast<int64_t>(std::ceil(std::max(0.0, reconnect_left_)))});
  switch (root_.connector().status) {
    case S::DISCONNECTED:
      // A finished match whose server has gone is still over; a first dial
      // that is being tried again is still a connection under way.
      if (over_) return root_.context().i18n->t("Partie terminée");
      // Reached before the first join only, since a joined match that dropped was answered above
      // as reconnecting.
      if (!match_url_.empty()) return root_.context().i18n->t("Connexion…");
      return root_.connector().error_message.empty() ? root_.context().i18n->t("Hors ligne") : root_.context().i18n->t("Hors ligne") + " (" + root_.connector().error_message + ")";
    case S::CONNECTING:
      return root_.context().i18n->t("Connexion…");
    case S::WAITING:
      return format_text(root_.context().i18n->t("En attente d'un adversaire… (joueur %d)"), {root_.connector().player_id});
    case S::PLAYING:
      return format_text(root_.context().i18n->t("En jeu · joueur %d, équipe %d"), {root_.connector().player_id, root_.connector().team});
    case S::OVER:
      return root_.context().i18n->t("Partie terminée");
  }
  return "";
}

// Tested in the same order as the status line: queue, then finished match, then the connector's
// state.
std::string MatchFlow::screen_for_status() const {
  using S = NetClient::Status;
  if (in_queue_) return "wait";
  // A finished match keeps its end page until the player leaves it, also
  // once the match server has closed the connection.
  if (over_) return "game";
  switch (root_.connector().status) {
    case S::PLAYING:
    case S::OVER:
      return "game";
    case S::DISCONNECTED:
      // Dropped, or a first dial being tried again: the wait screen stays.
      return !match_url_.empty() ? "wait" : "home";
    case S::CONNECTING:
    case S::WAITING:
      return "wait";
  }
  return "home";
}

// On true, `entering_` is left set and the caller must clear it; on false for a failed guest
// account it is cleared here, or later presses would be refused.
Task<bool> MatchFlow::begin_entering() {
  auto self = root_.node().ref();
  // Set before the first wait: a second press meanwhile does nothing.
  if (entering_ || in_queue_ || root_.connector().status != NetClient::Status::DISCONNECTED || !match_url_.empty())
    co_return false;
  entering_ = true;
  if (!root_.api().logged_in()) {
    root_.toast(root_.context().i18n->t("Préparation de ton profil…"), true);
    const bool ok = co_await root_.session().ensure_guest();
    if (!self) co_return false;
    if (!ok) {
      entering_ = false;
      co_return false;
    }
  }
  co_return true;
}

Task<bool> MatchFlow::play(std::string mode, bool ranked) {
  auto self = root_.node().ref();
  // On false the flag is left alone: it was cleared already, or it belongs to another press.
  if (!co_await begin_entering() || !self) co_return false;
  // From here `in_queue_`, set before the join's first wait, keeps a second
  // press out.
  entering_ = false;
  co_return co_await start_queue(valid_mode(mode), ranked);
}

Task<bool> MatchFlow::start_queue(std::string mode, bool ranked) {
  auto self = root_.node().ref();
  in_queue_ = true;
  // Kept in the routine's own frame and compared after each wait with the member, which moves on
  // with each new or cancelled queue.
  const int64_t generation = ++queue_gen_;
  queue_since_ms_ = root_.now_ms();
  queue_status_ = format_text(root_.context().i18n->t(ranked ? "Mise en file (%s)…" : "Mise en file normale (%s)…"),
                              {root_.context().i18n->t(UiTheme::mode_ranked(mode))});
  ApiResult r = co_await root_.api().queue_join(mode, root_.session().hero_choice(), ranked);
  if (!self) co_return false;
  // When a newer queue has replaced this one, `in_queue_` is true again and no leave is sent: a
  // leave names no queue and could end the new one.
  if (!in_queue_ || generation != queue_gen_) {
    // Cancelled while the join was out: the leave may have reached the
    // backend first, so it goes again now that the join has landed.
    if (r.ok && !in_queue_) root_.api().queue_leave();
    co_return false;
  }
  if (!r.ok) {
    in_queue_ = false;
    root_.toast(r.status == 403 ? root_.context().i18n->t("Vérifie ton e-mail pour jouer (lien envoyé à l'inscription)")
                          : root_.context().i18n->t("File impossible : ") + r.error);
    co_return false;
  }
  co_return co_await await_seat(mode, generation);
}

// Polls until a seat comes, a poll fails or the queue is no longer this one. The caller must have
// set `in_queue_` and passed the current generation, otherwise the loop ends without a poll.
Task<bool> MatchFlow::await_seat(std::string mode, int64_t generation) {
  auto self = root_.node().ref();
  while (self && in_queue_ && generation == queue_gen_) {
    ApiResult r = co_await root_.api().queue_poll();
    // Checked again before the reply is used: a seat that arrives after a cancel must not start a
    // match.
    if (!self || !in_queue_ || generation != queue_gen_) co_return false;
    if (!r.ok) {
      in_queue_ = false;
      root_.toast(root_.context().i18n->t("File interrompue : ") + r.error);
      co_return false;
    }
    const std::string status = read_text(r.json, "status");
    if (status == "matched") {
      // Cleared before the seat is taken up, because `tick_reconnect` does nothing while the queue
      // flag is set.
      in_queue_ = false;
      enter_match(member(r.json, "match"));
      co_return true;
    }
    if (status == "waiting") {
      // With 3 waiting, 4 needed and position 2, the line reads "3/4 joueurs en file, 2e"; the "s"
      // appears from 2 needed upwards.
      const int64_t needed = read_whole(r.json, "needed", 2);
      queue_status_ = format_text(root_.context().i18n->t("Recherche… (%s) · %d/%d joueur%s en file, %de"),
                                  {root_.context().i18n->t(UiTheme::mode_ranked(mode)), read_whole(r.json, "waiting", 1), needed,
                                   needed > 1 ? "s" : "", read_whole(r.json, "position", 1)});
      const Value& squad = member(r.json, "squad");
      if (squad.is_string() && !squad.get<std::string>().empty())
        queue_status_ += format_text(root_.context().i18n->t(" · avec « %s »"), {squad.get<std::string>()});
    } else {
      queue_status_ = root_.context().i18n->t("En attente…");
    }
    // Adds up frame times until 1.5 s have passed, about 90 frames at 60 per second. The queue is
    // tested on each frame, so a cancel ends the wait at the next one.
    double waited = 0.0;
    while (self && waited < QUEUE_POLL_S && in_queue_ && generation == queue_gen_)
      waited += co_await root_.frames().next_frame();
  }
  co_return false;
}

// Does nothing outside a queue, so `leave_match` can call it in any state.
void MatchFlow::cancel_queue() {
  if (!in_queue_) return;
  in_queue_ = false;
  // The flag alone is not enough. If generation 5 is cancelled (6) and a new queue starts (7)
  // before the old loop wakes, `in_queue_` is true again, and only 5 against 7 ends the old loop.
  ++queue_gen_;
  root_.api().queue_leave();
}

Task<bool> MatchFlow::play_training(std::string mode) {
  auto self = root_.node().ref();
  if (!co_await begin_entering() || !self) co_return false;
  root_.toast(root_.context().i18n->t("Préparation de la partie d'entraînement…"), true);
  ApiResult r = co_await root_.api().training(root_.session().hero_choice(), valid_mode(mode));
  if (!self) co_return false;
  // Held until the reply, since no queue flag keeps a second press out during a training request.
  entering_ = false;
  if (!r.ok) {
    root_.toast(root_.context().i18n->t("Entraînement impossible : ") + r.error);
    co_return false;
  }
  enter_match(member(r.json, "match"));
  co_return true;
}

Task<bool> MatchFlow::adopt_remote_queue() {
  auto self = root_.node().ref();
  GameUi* u = root_.ui();
  // Only an idle player on the home screen looks for a queue; an own queue, a held seat or a live
  // connection rules it out.
  if (!root_.api().logged_in() || in_queue_ || !u || u->screen() != "home" ||
      root_.connector().status != NetClient::Status::DISCONNECTED || reconnecting() || !match_url_.empty())
    co_return false;
  ApiResult r = co_await root_.api().queue_poll();
  // A press may have queued or taken a seat during the poll; that one goes first.
  if (!self || !r.ok || in_queue_ || !match_url_.empty()) co_return false;
  // A squad put in the queue by its leader may have been seated before this
  // member's first look: the seat the backend holds is taken up at once.
  if (read_text(r.json, "status") == "matched" && root_.connector().status == NetClient::Status::DISCONNECTED) {
    root_.toast(root_.context().i18n->t("Reprise de ta partie en cours…"), true);
    enter_match(member(r.json, "match"));
    co_return true;
  }
  // A waiting queue is taken up only when it names a squad; one without a name is left alone.
  const Value& squad = member(r.json, "squad");
  if (read_text(r.json, "status") != "waiting" || !squad.is_string() || squad.get<std::string>().empty())
    co_return false;
  root_.toast(format_text(root_.context().i18n->t("Ton équipe « %s » entre en file"), {squad.get<std::string>()}), true);
  in_queue_ = true;
  const int64_t generation = ++queue_gen_;
  queue_since_ms_ = root_.now_ms();
  co_return co_await await_seat(read_text(r.json, "mode", "2v2"), generation);
}

// Sends no join of its own: it only polls for a seat in the queue the squad already has.
Task<bool> MatchFlow::follow_squad_queue(std::string mode) {
  if (in_queue_ || entering_ || !match_url_.empty() || root_.connector().status != NetClient::Status::DISCONNECTED)
    co_return false;
  in_queue_ = true;
  const int64_t generation = ++queue_gen_;
  queue_since_ms_ = root_.now_ms();
  queue_status_ = root_.context().i18n->t("Mise en file avec ton équipe…");
  co_return co_await await_seat(valid_mode(mode), generation);
}

Task<bool> MatchFlow::resume_match() {
  auto self = root_.node().ref();
  if (!root_.api().logged_in() || in_queue_ || root_.connector().status != NetClient::Status::DISCONNECTED) co_return false;
  ApiResult r = co_await root_.api().queue_poll();
  if (!self || !r.ok || read_text(r.json, "status") != "matched") co_return false;
  // The same conditions as before the poll, since the player may have queued or dialled while it
  // was out.
  if (in_queue_ || !match_url_.empty() || root_.connector().status != NetClient::Status::DISCONNECTED) co_return false;
  root_.toast(root_.context().i18n->t("Reprise de ta partie en cours…"), true);
  enter_match(member(r.json, "match"));
  co_return true;
}

// --- the match connection --------------------------------------------------------------------

void MatchFlow::enter_match(const Value& seat) {
  // A reply without a seat object changes nothing; the queue flag is already down, so the player
  // is simply out of the queue.
  if (!seat.is_object()) return;
  root_.connector().join_token = read_text(seat, "join_token");
  match_url_ = read_text(seat, "ws_url");
  // Both flags restart with the seat: a stale `match_joined_` would make the first dial look like
  // a reconnection, and a stale `over_` would keep the old end page up.
  match_joined_ = false;
  over_ = false;
  map_refused_ = false;
  // The window also covers the first dial: a server that does not answer is tried again for up to
  // 120 s.
  reconnect_left_ = RECONNECT_WINDOW_S;
  reconnect_in_ = RECONNECT_EVERY_S;
  training_ = read_bool(seat, "training", false);
  if (GameUi* u = root_.ui()) u->set_tutorial_replayable(training_);
  if (training_ && !root_.tutorial().was_completed()) root_.tutorial().start();
  // Comes after the start, so the banner already shows the first step, or hides when no tutorial
  // runs.
  refresh_tutorial();
  connect(match_url_);
}

void MatchFlow::connect(const std::string& url) {
  // An open or opening connection is never replaced; it must be closed first.
  if (root_.connector().status != NetClient::Status::DISCONNECTED) return;
  if (url.empty()) {
    root_.toast(root_.context().i18n->t("URL invalide"));
    return;
  }
  // `connect_to` gives back an error text, and an empty one means the dial has begun. The
  // snapshots are rewound only then.
  if (root_.connector().connect_to(url).empty()) {
    root_.toast(root_.context().i18n->t("Connexion…"), true);
    root_.rewind_snapshots();
  } else {
    root_.toast(root_.context().i18n->t("URL invalide"));
  }
}

void MatchFlow::tick_reconnect(double dt) {
  using S = NetClient::Status;
  // Without a seat there is nothing to watch, and this is also how a left or finished match stops
  // the redialling.
  if (match_url_.empty() || in_queue_) return;
  if (root_.connector().status == S::PLAYING || root_.connector().status == S::WAITING) {
    // Each connected frame refills the window, so a later drop gets the full 120 s, and the zeroed
    // delay makes the first redial come on the first frame that finds the connection closed.
    match_joined_ = true;
    reconnect_left_ = RECONNECT_WINDOW_S;
    reconnect_in_ = 0.0;
    return;
  }
  // Over: shown as OVER, or, when the last snapshot and the server's close
  // came in one poll, a closed connection holding a finished snapshot.
  if (root_.connector().status == S::OVER || (match_joined_ && root_.connector().match_over())) {
    // With the address gone, later frames return at the top, so this step runs once per match;
    // `over_` then keeps the end page.
    match_url_.clear();
    over_ = true;
    forget_match();
    return;
  }
  // Runs during a dial as well, so a connection stuck in CONNECTING cannot outlast the window.
  reconnect_left_ -= dt;
  if (reconnect_left_ <= 0) {
    abandon_reconnect(root_.context().i18n->t("La partie n'a pas pu être rejointe"));
    return;
  }
  if (root_.connector().status == S::CONNECTING || reconnect_busy_) return;
  reconnect_in_ -= dt;
  if (reconnect_in_ > 0) return;
  // Reset before the attempt; the next countdown runs only once the attempt is over and the
  // connector is no longer connecting.
  reconnect_in_ = RECONNECT_EVERY_S;
  reconnect_attempt();
}

// Asks the backend about the seat before dialling again, when logged in. A failed poll is no
// verdict on the match: the address already held is dialled.
Task<bool> MatchFlow::reconnect_attempt() {
  auto self = root_.node().ref();
  reconnect_busy_ = true;
  if (root_.api().logged_in()) {
    ApiResult r = co_await root_.api().queue_poll();
    if (!self) co_return false;
    // The address was cleared during the poll, so the match was left or ended and must not be
    // dialled again.
    if (match_url_.empty()) {
      reconnect_busy_ = false;
      co_return false;
    }
    // Only a reply that came through and says something other than "matched" ends the match here.
    if (r.ok && read_text(r.json, "status") != "matched") {
      reconnect_busy_ = false;
      abandon_reconnect(root_.context().i18n->t("Partie terminée"));
      co_return false;
    }
    if (r.ok) {
      const Value& seat = member(r.json, "match");
      // The backend may name a new address or token; a missing field keeps the value in use.
      match_url_ = read_text(seat, "ws_url", match_url_);
      root_.connector().join_token = read_text(seat, "join_token", root_.connector().join_token);
    }
  }
  reconnect_busy_ = false;
  // A dial that fails at once shows no toast; the window keeps running and the next attempt
  // follows.
  if (!match_url_.empty() && root_.connector().status == NetClient::Status::DISCONNECTED && root_.connector().connect_to(match_url_).empty()) {
    root_.rewind_snapshots();
  }
  co_return true;
}

// An empty reason leaves without a toast, as for a refused map.
void MatchFlow::abandon_reconnect(const std::string& reason) {
  match_url_.clear();
  leave_match();
  if (!reason.empty()) root_.toast(reason);
}

void MatchFlow::forget_match() {
  root_.orders().cancel_all();
  root_.orders().reset_match_state();
}

void MatchFlow::leave_match() {
  // Comes first, while `in_queue_` still tells whether the backend must be told of the leave.
  cancel_queue();
  match_url_.clear();
  match_joined_ = false;
  training_ = false;
  over_ = false;
  // Stopped before the refresh, which reads the running state to decide whether the banner hides.
  root_.tutorial().stop();
  refresh_tutorial();
  GameUi* u = root_.ui();
  if (u) u->set_tutorial_replayable(false);
  // The address is already empty here, so the closed connection is not taken for a drop and
  // redialled.
  root_.connector().close();
  // The next match names its own map; the left one's must not refuse it.
  root_.connector().map_id.clear();
  // Runs a second time when a finished match is left, the first being when it ended.
  forget_match();
  root_.forget_snapshot();
  root_.view_control().clear_view();
  // Follows the clearing, so the camera is fitted to the view the next match will use and not to
  // the old one.
  root_.view_control().fit_view();
  root_.session().refresh_account();
}

void MatchFlow::refresh_tutorial() {
  GameUi* u = root_.ui();
  if (!u) return;
  // An empty object hides the banner, both when no tutorial runs and when it has no current step.
  if (!root_.tutorial().running || root_.tutorial().current().empty()) {
    u->show_tutorial(Value::object());
    return;
  }
  // The banner translates the step's source texts itself.
  const Value step = root_.tutorial().current();
  u->show_tutorial(Value{{"title", read_text(step, "title")},
                         {"text", read_text(step, "text")},
                         {"progress", root_.tutorial().progress_text()},
                         {"clickable", root_.tutorial().waits_for_click()}});
}

}  // namespace vh::client
