/*
 * Keeps a player's view of a match up to date from server messages and sends that player's
 * commands. After connect_to, each poll handles the packets received, then checks for a closed
 * connection, and sends the hello once the connection is open. The queries at the end read only
 * the latest snapshot, so their answers change only through poll or a new connect_to.
 */
#include "net/NetClient.h"

#include <string_view>
#include <vector>

namespace vh {

namespace {

// Whether a packet starts the way the server writes snapshot messages: a map
// whose first member is "t": "snapshot". Only picks the message that the
// packet is read into; the reading itself does not depend on it.
bool looks_like_snapshot(std::string_view packet) {
  // 0x61 and 0x68 head texts of 1 and 8 bytes. The match starts at offset 1, so only maps with a
  // one-byte head qualify; others take the general path in poll.
  static constexpr std::string_view head = "\x61" "t" "\x68" "snapshot";
  return packet.size() > head.size() && (static_cast<unsigned char>(packet[0]) >> 5) == 5 &&
         packet.substr(1, head.size()) == head;
}

}  // namespace

std::string NetClient::connect_to(const std::string& url) {
  TransportLimits limits;
  limits.inbound_max = 1 << 20;
  limits.outbound_max = 1 << 18;
  limits.max_queued = 4096;
  std::string err = transport_.connect(url, limits);
  if (!err.empty()) return err;
  status = Status::CONNECTING;
  ++dial_count;
  // State of the previous connection is cleared only after the dial succeeded. next_seq_ is left
  // alone, so command numbers are not reused on the new connection.
  hello_sent_ = false;
  snapshot = Value::object();
  snapshot_count = 0;
  events = Value::array();
  error_message.clear();
  results_.clear();
  return "";
}

void NetClient::poll() {
  if (status == Status::DISCONNECTED) return;
  std::vector<std::string> packets;
  transport_.pump(packets);
  for (const std::string& p : packets) {
    if (looks_like_snapshot(p)) {
      if (NetProtocol::decode_into(p, snapshot_msg_)) handle(snapshot_msg_);
    } else {
      WireMessage msg = NetProtocol::decode(p);
      if (!msg.empty()) handle(msg);
    }
  }
  // Checked after the packets, so an error message that arrived just before the closing is still
  // recorded.
  if (transport_.is_closed()) {
    status = Status::DISCONNECTED;
    return;
  }
  if (transport_.is_open() && !hello_sent_) {
    transport_.send(NetProtocol::encode(
        {{"t", "hello"}, {"version", NetProtocol::VERSION}, {"name", name}, {"token", join_token}}));
    hello_sent_ = true;
  }
}

void NetClient::handle(WireMessage& msg) {
  const std::string t = read_text(msg, "t");
  if (t == "welcome") {
    player_id = read_whole(msg, "player_id", -1);
    team = read_whole(msg, "team", -1);
    map_id = read_text(msg, "map");
    status = Status::WAITING;
  } else if (t == "start") {
    status = Status::PLAYING;
  } else if (t == "snapshot") {
    // The new state and the old snapshot trade places, so the next decode overwrites the older
    // storage instead of allocating afresh.
    auto state = msg.find("state");
    if (state != msg.end() && state->is_object())
      snapshot.swap(*state);  // the message keeps the previous snapshot's storage
    else
      snapshot = Value::object();
    ++snapshot_count;
    auto evs = msg.find("events");
    if (evs != msg.end() && evs->is_array())
      for (Value& e : *evs) events.push_back(std::move(e));
    if (read_bool(snapshot, "match_over", false)) status = Status::OVER;
  } else if (t == "cmd_result") {
    // Read before the message is moved into results_.
    const int64_t seq = read_whole(msg, "seq", -1);
    results_[seq] = std::move(msg);
  } else if (t == "error") {
    error_message = read_text(msg, "error");
  }
}

// Returns the number to pass to result_of, or -1 with nothing sent when the match has not started
// or the command is unknown.
int64_t NetClient::send_cmd(const std::string& command, const Value& args) {
  if (status != Status::PLAYING && status != Status::OVER) return -1;
  if (!find_command(command)) return -1;
  const int64_t seq = next_seq_++;
  transport_.send(NetProtocol::encode({{"t", "cmd"}, {"seq", seq}, {"name", command}, {"args", args}}));
  return seq;
}

// An empty object means that no answer has arrived for this number.
Value NetClient::result_of(int64_t seq) const {
  auto it = results_.find(seq);
  return it == results_.end() ? Value::object() : it->second;
}

void NetClient::close() {
  transport_.close();
  status = Status::DISCONNECTED;
}

Value NetClient::my_player() const {
  const Value& players = member(snapshot, "players");
  if (players.is_array())
    for (const Value& p : players)
      if (read_whole(p, "id", -2) == player_id) return p;
  return Value::object();
}

// No value means the node is not in the snapshot; -1 means it is there without a readable owner.
std::optional<int64_t> NetClient::node_owner(const std::string& node_id) const {
  const Value& node = member(object_at(snapshot, "nodes"), node_id);
  if (!node.is_object()) return std::nullopt;
  return read_whole(node, "owner", -1);
}

Value NetClient::groups_of(int64_t owner) const {
  Value out = Value::array();
  const Value& groups = member(snapshot, "groups");
  if (groups.is_array())
    for (const Value& g : groups)
      if (read_whole(g, "owner", -2) == owner) out.push_back(g);
  return out;
}

bool NetClient::match_over() const { return read_bool(snapshot, "match_over", false); }

}  // namespace vh
