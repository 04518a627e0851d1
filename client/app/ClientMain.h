#pragma once
// The root of the game client: it owns the match connector, the backend
// client, the game data and the current map, the screen host and the
// tutorial, starts them in a fixed order when it enters the scene tree, and
// runs the frame loop that polls the backend and the match, applies each new
// snapshot, picks the screen from the state of the connection and routes
// every user action (ClientRouter.cpp).
//
// The session, the match and the home screen's polls are flows of their own
// (client/flows), which reach the root only through ClientRoot.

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
#include "client/flows/ClientRoot.h"
#include "client/flows/HomePolls.h"
#include "client/flows/MatchFlow.h"
#include "client/flows/SessionFlow.h"
#include "client/flows/ShellHandlers.h"
#include "client/services/Task.h"
#include "client/match/Tutorial.h"
#include "client/services/WebHost.h"
#include "client/app/ClientServices.h"
#include "client/kit/LanguageBinding.h"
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
  std::string settings_dir;  ///< the folder of the settings file; empty: the per-user data folder
  std::string system_language;  ///< the system's language code; empty: read from the environment
  std::string base_url;  ///< the backend's address; empty: the default one
  WebHost* host = nullptr;  ///< the page around a browser build; null: the desktop
  /// No display: audio stays silent (its effects go to the play log).
  bool headless = true;
  /// Replaces the audio output (tests); null: the default for `headless`.
  std::function<std::unique_ptr<AudioDevice>()> audio_device;
};

class ClientMain : public ui::Node, public ClientRoot {
 public:
  static constexpr double META_POLL_S = HomePolls::META_POLL_S;
  static constexpr double NOTIFY_POLL_S = HomePolls::NOTIFY_POLL_S;
  static constexpr double PAGE_RETRY_S = HomePolls::PAGE_RETRY_S;
  static constexpr double RECONNECT_EVERY_S = MatchFlow::RECONNECT_EVERY_S;
  static constexpr double RECONNECT_WINDOW_S = MatchFlow::RECONNECT_WINDOW_S;
  static constexpr double QUEUE_POLL_S = MatchFlow::QUEUE_POLL_S;
  static constexpr const char* FIRST_MAP = "map_1v1";
  /// The process-wide flag of a host program that embeds the client.
  static constexpr const char* NO_AUTO_GUEST_FLAG = "vh_no_auto_guest";
  /// The setting that holds a season acknowledgement still to be sent
  /// ({"friend_code", "season"} of the account), null when none.
  static constexpr const char* SEASON_ACK_PENDING_KEY = SessionFlow::SEASON_ACK_PENDING_KEY;

  /// The armed order.
  using Act = ArmedOrder;

  explicit ClientMain(ClientOptions options = {});
  ~ClientMain() override;

  // --- what the root owns (ClientRoot) --------------------------------------------------
  ui::Node& node() override { return *this; }
  NetClient& connector() override { return client_; }
  const NetClient& connector() const override { return client_; }
  ApiClient& api() override { return *api_; }
  const ApiClient& api() const override { return *api_; }
  /// Frames of the frame loop run as the node's frame callback; the
  /// scheduler of the asynchronous routines.
  FrameScheduler& frames() override { return frames_; }
  const SimData& data() const override { return data_; }
  const SimMap& map() const override { return map_; }
  Tutorial& tutorial() override { return *tutorial_; }
  GameUi* ui() const override { return ui_.get(); }
  const MatchSnapshot& snapshot_records() const override { return records_; }
  void forget_snapshot() override;
  void rewind_snapshots() override;
  bool auto_guest() const override { return auto_guest_; }
  int64_t now_ms() const override;

  AccountHandlers& account() override { return *account_; }
  SocialHandlers& social() override { return *social_; }
  MatchViewControl& view_control() override { return *view_; }
  OrderControl& orders() override { return *orders_; }
  SessionFlow& session() override { return *session_; }
  MatchFlow& match() override { return *match_; }
  HomePolls& polls() override { return *polls_; }
  /// What the screens are handed: the folders, the rules data, the services.
  ClientContext& context() override { return services_->context(); }

  /// The handler groups the router calls (stand-ins until they are written).
  void set_account_handlers(std::unique_ptr<AccountHandlers> h) { account_ = std::move(h); }
  void set_social_handlers(std::unique_ptr<SocialHandlers> h) { social_ = std::move(h); }
  void set_view_control(std::unique_ptr<MatchViewControl> h) { view_ = std::move(h); }
  void set_orders(std::unique_ptr<OrderControl> h) { orders_ = std::move(h); }

  /// The problems that kept the client from starting: the game data's and
  /// the first map's errors. Empty once started.
  const std::vector<std::string>& start_errors() const { return start_errors_; }
  bool started() const { return started_; }

  /// Runs frames until no routine waits and no request is out, at most
  /// `max_frames` of them, polling the network between them; tests use it
  /// before freeing the client.
  void settle(int max_frames);
  /// Before the end: the queue loop and the waits end, then `settle`.
  void shut_down(int max_frames);

  // --- the root's operations -----------------------------------------------------------
  /// Loads a map the match server names (a plain id only); the view starts
  /// afresh on it. False, with a toast, when there is no such map.
  bool load_map(const std::string& map_id);
  /// One snapshot, read once into records and handed to the orders, the
  /// screens, the map view and the tutorial.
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

  int64_t last_snapshot() const { return last_snapshot_; }
  size_t event_cursor() const { return event_cursor_; }

 protected:
  void entered_tree() override;
  void on_frame(double dt) override;

 private:
  void start_up();

  std::unique_ptr<ClientServices> services_;
  // The controls translate through these services while the root lives.
  std::unique_ptr<LanguageBinding> language_;
  ClientOptions options_;
  std::unique_ptr<boost::asio::io_context> ioc_;
  FrameScheduler frames_;
  std::unique_ptr<WebHost> own_host_;
  WebHost* host_ = nullptr;
  NetClient client_;
  std::unique_ptr<ApiClient> api_;
  SimData data_;
  SimMap map_;
  std::unique_ptr<Tutorial> tutorial_;
  bool auto_guest_ = true;
  std::unique_ptr<GameAudio> audio_;
  ui::NodeRef<GameUi> ui_;
  std::unique_ptr<SessionFlow> session_;
  std::unique_ptr<MatchFlow> match_;
  std::unique_ptr<HomePolls> polls_;
  std::unique_ptr<AccountHandlers> account_;
  std::unique_ptr<SocialHandlers> social_;
  std::unique_ptr<MatchViewControl> view_;
  std::unique_ptr<OrderControl> orders_;
  std::vector<std::string> start_errors_;
  bool started_ = false;
  int resize_connection_ = 0;
  ui::Window* resize_window_ = nullptr;
  // Snapshots and events.
  int64_t last_snapshot_ = -1;
  size_t event_cursor_ = 0;
  MatchSnapshot records_;
};

}  // namespace vh::client
