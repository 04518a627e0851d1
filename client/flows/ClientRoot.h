#pragma once
// What the flows need of the client root: the objects it owns (the match
// connector, the backend client, the game data and the current map, the
// tutorial, the latest snapshot's records), the screen host while it
// exists, and the other flows and handler groups, so that one flow can hand
// a step to another. The root implements it; the flows never see the root's
// own class.
//
// `node()` is the root's scene node: a flow hangs its nodes there, reads the
// scene tree through it and holds a weak handle to it across every wait, so
// a reply that comes after the root was freed ends the routine at once.

#include <cstdint>
#include <string>

#include "client/flows/ShellHandlers.h"

namespace vh {
class NetClient;
class SimData;
class SimMap;
}  // namespace vh

namespace vh::ui {
class Node;
}

namespace vh::client {

class ApiClient;
struct ClientContext;
class FrameScheduler;
class GameUi;
class HomePolls;
class MatchFlow;
class SessionFlow;
class Tutorial;

class ClientRoot {
 public:
  virtual ~ClientRoot() = default;

  virtual ui::Node& node() = 0;
  virtual NetClient& connector() = 0;
  virtual const NetClient& connector() const = 0;
  virtual ApiClient& api() = 0;
  virtual const ApiClient& api() const = 0;
  /// The scheduler the routines wait on between frames.
  virtual FrameScheduler& frames() = 0;
  virtual const SimData& data() const = 0;
  virtual const SimMap& map() const = 0;
  virtual Tutorial& tutorial() = 0;
  /// What the screens are handed: the folders, the rules data, the services.
  virtual ClientContext& context() = 0;
  /// The screen host; null before start-up (and once freed).
  virtual GameUi* ui() const = 0;
  /// The latest snapshot read into records (empty records between matches).
  virtual const MatchSnapshot& snapshot_records() const = 0;
  /// Forgets the latest snapshot and the events seen: the records empty and
  /// what the connector holds counted as already read.
  virtual void forget_snapshot() = 0;
  /// A new connection: its snapshots and events are read from the first.
  virtual void rewind_snapshots() = 0;
  /// Whether a host program turned the automatic guest account off.
  virtual bool auto_guest() const = 0;
  /// The scene tree's clock in milliseconds (0 outside a tree).
  virtual int64_t now_ms() const = 0;

  virtual AccountHandlers& account() = 0;
  virtual SocialHandlers& social() = 0;
  virtual MatchViewControl& view_control() = 0;
  virtual OrderControl& orders() = 0;
  virtual SessionFlow& session() = 0;
  virtual MatchFlow& match() = 0;
  virtual HomePolls& polls() = 0;

  /// A toast on the screen host, when there is one.
  void toast(const std::string& text, bool ok = false);
};

}  // namespace vh::client
