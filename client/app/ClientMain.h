#pragma once
// The root of the game client: it owns the match connector, the backend
// client, the game data and the current map, the screen host and the
// tutorial, starts them in a fixed order when it enters the scene tree, and
// runs the frame loop that polls the backend and the match, applies each new
// snapshot, picks the screen from the state of the connection and routes
// every user action (ClientRouter.cpp).
//
// The session, queue, training and match life cycle live here too: asynchronous
// routines (Task) that wait for the backend while the frames go on. Each one
// holds a weak handle to this node and ends at once when it finds the node
// freed after an await, so no reply ever lands in a freed node.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/services/ApiClient.h"
#include "client/services/FrameScheduler.h"
#include "client/audio/GameAudio.h"
#include "client/screens/GameUi.h"
#include "client/match/MatchSnapshot.h"
#include "client/flows/ShellHandlers.h"
#include "client/services/Task.h"
#include "client/services/Tutorial.h"
#include "client/services/WebHost.h"
#include "client/app/ClientServices.h"
#include "net/NetClient.h"
#include "platform/Node.h"
#include "platform/NodeRef.h"
#include "platform/Window.h"
#include "sim/SimData.h"
#include "sim/SimMap.h"

namespace boost::asio {
class io_context;
}

namespace vh::client {

/// Where the client finds its files and its backend, and how it runs.
struct ClientOptions {
  std::string data_dir;  ///< the packaged data folder; empty: the one beside the program
  std::string user_dir;  ///< the per-user folder (session file); empty: the usual one
  std::string base_url;  ///< the backend's address; empty: the default one
  WebHost* host = nullptr;  ///< the page around a browser build; null: the desktop
  /// No display: audio stays silent (its effects go to the play log).
  bool headless = true;
  /// Replaces the audio output (tests); null: the default for `headless`.
  std::function<std::unique_ptr<AudioDevice>()> audio_device;
};

class ClientMain : public ui::Node {
 public:
  static constexpr double META_POLL_S = 3.0;
  static constexpr double NOTIFY_POLL_S = 20.0;
  static constexpr double PAGE_RETRY_S = 4.0;
  static constexpr double RECONNECT_EVERY_S = 2.0;
  static constexpr double RECONNECT_WINDOW_S = 120.0;
  static constexpr double QUEUE_POLL_S = 1.5;
  static constexpr int64_t MARCH_PLAN_TTL_MS = 180000;
  static constexpr double SHAKE_SECONDS = 0.7;
  static constexpr double SHAKE_STRENGTH = 16.0;
  static constexpr double DRAG_THRESHOLD = 12.0;
  static constexpr double ZOOM_MAX = 1.5;
  static constexpr double TOUCH_HIT_MIN_PX = 40.0;
  static constexpr const char* FIRST_MAP = "map_1v1";
  /// The process-wide flag of a host program that embeds the client.
  static constexpr const char* NO_AUTO_GUEST_FLAG = "vh_no_auto_guest";

  /// The armed order.
  enum class Act : int { NONE = 0, SEND = 1, HERO = 2, KING = 3, DRAGON = 4 };

  explicit ClientMain(ClientOptions options = {});
  ~ClientMain() override;

  // --- owned objects ------------------------------------------------------------------
  NetClient client;
  std::unique_ptr<ApiClient> api;
  SimData data;
  SimMap map;
  Tutorial tutorial;
  bool auto_guest = true;
  Act act = Act::NONE;
  Value act_arg = "";
  /// The screen host; null before start-up (and once freed).
  GameUi* ui() const { return ui_.get(); }
  /// What the screens are handed: the folders, the rules data, the services.
  ClientContext& context() { return services_->context(); }

  /// The handler groups the router calls (stand-ins until they are written).
  void set_account_handlers(std::unique_ptr<AccountHandlers> h) { account_ = std::move(h); }
  void set_social_handlers(std::unique_ptr<SocialHandlers> h) { social_ = std::move(h); }
  void set_view_control(std::unique_ptr<MatchViewControl> h) { view_ = std::move(h); }
  void set_orders(std::unique_ptr<OrderControl> h) { orders_ = std::move(h); }
  MatchViewControl& view_control() { return *view_; }
  SocialHandlers* social_handlers() { return social_.get(); }
  OrderControl& orders() { return *orders_; }

  /// The problems that kept the client from starting: the game data's and
  /// the first map's errors. Empty once started.
  const std::vector<std::string>& start_errors() const { return start_errors_; }
  bool started() const { return started_; }

  /// Frames of the frame loop run as the node's frame callback; the
  /// scheduler of the asynchronous routines (for checks).
  FrameScheduler& frames() { return frames_; }
  /// Runs frames until no routine waits and no request is out, at most
  /// `max_frames` of them, polling the network between them; tests use it
  /// before freeing the client.
  void settle(int max_frames);
  /// Before the end: the queue loop and the waits end, then `settle`.
  void shut_down(int max_frames);

  // --- the root's operations -----------------------------------------------------------
  bool load_map(const std::string& map_id);
  std::string _status_text() const;
  std::string _screen_for_status() const;
  void apply_snapshot(const Value& state);
  /// The router: every user action arrives here.
  void _on_ui_action(const std::string& kind, const Value& arg);
  /// What the router asks of an argument before it calls anything.
  enum class Arg { NONE, TEXT, WHOLE, BOOL, DICT, ANY };
  struct Route {
    const char* kind;
    Arg arg;
    void (*run)(ClientMain&, const Value&);
  };
  /// The router's table: one row a kind.
  static const std::vector<Route>& ROUTES();
  bool reconnecting() const;

  // --- session and match life cycle --------------------------------------------------------
  Task<bool> _resume_session();
  void _apply_session(bool established);
  Task<bool> _ensure_guest();
  void _maybe_season_recap();
  Task<bool> _ack_season();
  Task<bool> _play(std::string mode, bool ranked = true);
  Task<bool> _play_training(std::string mode = "1v1");
  Task<bool> _start_queue(std::string mode, bool ranked);
  Task<bool> _await_seat(std::string mode, int64_t generation);
  void _cancel_queue();
  Task<bool> _adopt_remote_queue();
  Task<bool> _resume_match();
  void _enter_match(const Value& seat);
  void _connect(const std::string& url);
  void _leave_match();
  void _tick_reconnect(double dt);
  Task<bool> _reconnect_attempt();
  void _abandon_reconnect(const std::string& reason);
  void _refresh_tutorial();
  void _logout();

  // --- state read by the checks -------------------------------------------------------
  bool in_queue() const { return _in_queue; }
  const std::string& queue_status() const { return _queue_status; }
  const std::string& match_url() const { return _match_url; }
  bool match_joined() const { return _match_joined; }
  double reconnect_left() const { return _reconnect_left; }
  bool training() const { return _training; }
  const std::string& hero_choice() const { return _hero_choice; }
  void set_hero_choice(const std::string& h) { _hero_choice = h; }
  bool entering() const { return _entering; }
  bool resume_pending() const { return _resume_pending; }
  int64_t last_snapshot() const { return _last_snapshot; }
  size_t event_cursor() const { return _event_cursor; }
  const MatchSnapshot& snapshot_records() const { return _records; }
  /// Arms a page fetch to be tried again after `PAGE_RETRY_S`.
  void arm_page_retry(const std::string& page);
  const std::string& retry_what() const { return _retry_what; }

  // Set directly by the checks to put the state machine where a case needs it.
  bool _in_queue = false;
  std::string _queue_status;
  int64_t _queue_since_ms = 0;
  std::string _match_url;
  bool _match_joined = false;
  double _reconnect_left = 0.0;
  double _reconnect_in = 0.0;
  bool _reconnect_busy = false;

 protected:
  void entered_tree() override;
  void on_frame(double dt) override;

 private:
  std::unique_ptr<ClientServices> services_;
  ui::NodeRef<ClientMain> alive() { return ref<ClientMain>(); }
  int64_t now_ms() const;
  void toast(const std::string& text, bool ok = false);
  void start_up();
  /// The first steps of a play or training press: nothing while one is out
  /// or a match is under way; a guest account when logged out. True when
  /// the press goes on (with `_entering` set).
  Task<bool> begin_entering();
  void meta_tick(double dt);
  Task<bool> meta_poll(bool lobby, bool social);
  Task<bool> notify_poll();
  void page_retry(double dt);
  Task<bool> refresh_account();
  /// The leave-match steps that forget what a match left behind (also run
  /// when a match is over, while its end page stays).
  void forget_match();
  std::string account_error(const ApiResult& r) const;

  ClientOptions options_;
  std::unique_ptr<boost::asio::io_context> ioc_;
  FrameScheduler frames_;
  std::unique_ptr<WebHost> own_host_;
  WebHost* host_ = nullptr;
  std::unique_ptr<GameAudio> audio_;
  ui::NodeRef<GameUi> ui_;
  std::unique_ptr<AccountHandlers> account_;
  std::unique_ptr<SocialHandlers> social_;
  std::unique_ptr<MatchViewControl> view_;
  std::unique_ptr<OrderControl> orders_;
  std::vector<std::string> start_errors_;
  bool started_ = false;
  int resize_connection_ = 0;
  ui::Window* resize_window_ = nullptr;

  // Backend polling of the home screen and the page retry.
  double _meta_poll_in = 0.0;
  bool _meta_polling = false;
  double _notify_poll_in = 0.0;
  Value _notify = Value::object();
  std::string _retry_what;
  double _retry_in = 0.0;
  // Session, queue and match.
  std::string _hero_choice = "melee";
  bool _training = false;
  bool _season_recap_shown = false;
  bool _entering = false;       ///< a play or training request is out
  bool _guest_busy = false;     ///< a guest account is being made
  bool _resume_pending = false; ///< the stored session is tried again
  bool _over = false;           ///< the match is over: its end page stays
  bool _map_refused = false;    ///< the match named a map we do not have
  bool _closing = false;        ///< shutting down: waiting routines end
  int64_t _queue_gen = 0;
  // Snapshots and events.
  int64_t _last_snapshot = -1;
  size_t _event_cursor = 0;
  MatchSnapshot _records;
};

}  // namespace vh::client
