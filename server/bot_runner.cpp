// One bot in a process of its own: dials a match server, plays its role,
// can drop its connection once and dial back in with the same token.
// Its options are the table OPTIONS below (`--help` prints it).
// Exit codes: 0 victory, 2 defeat, 1 failed dial or redial, lost or kicked
// connection, or the time-out.

#include <iostream>

#include "net/BotPlayer.h"
#include "net/NetClient.h"
#include "core/ProgramPaths.h"
#include "core/CliArgs.h"
#include "server/FrameClock.h"
#include "core/TextFormat.h"

using namespace vh;

namespace {
const CliTable OPTIONS{
    {"url", "ws://127.0.0.1:8910", "match server to dial"},
    {"role", "idle", "how the bot plays: idle or attacker"},
    {"name", "bot", "the player's name, also the prefix of every line"},
    {"timeout", 0.0, "seconds before giving up (0: never)"},
    {"token", "", "join token of the seat (empty: open seating)"},
    {"drop-after", 0.0, "seconds of play before dropping once and dialling back (0: never)"},
};
}  // namespace

// A single loop drives everything, one frame at a time: network, bot, then the tests for the end
// of the match, the planned drop, a lost connection and the time-out. Their order matters, since
// an earlier test can return or skip the later ones.
int main(int argc, char** argv) {
  const std::vector<std::string> args = CliArgs::args_of(argc, argv);
  if (CliArgs::answer_help(OPTIONS, args, "bot_runner [--option value]...",
                           "One bot in a process of its own: dials a match server and plays its seat."))
    return 0;
  FrameClock clock(60.0);
  Value opt = CliArgs::parse(CliArgs::defaults_of(OPTIONS), args);
  const std::string url = read_text(opt, "url"), role = read_text(opt, "role"), name = read_text(opt, "name");
  const double timeout = read_num(opt, "timeout", 0.0);
  double drop_after = read_num(opt, "drop-after", 0.0);

  auto data = std::make_shared<SimData>(SimData::load_from_dir(packaged_data_dir()));
  NetClient client;
  client.name = name;
  // Set once on the client object, which the redial reuses, so the same seat is asked for again.
  client.join_token = read_text(opt, "token");
  BotPlayer bot(client, role, data);
  // connect_to() gives an empty text on success.
  if (std::string err = client.connect_to(url); !err.empty()) {
    std::cerr << format_text("[%s] cannot open %s (error %d)", {name, url, 1}) << "\n";
    return 1;
  }
  std::cout << format_text("[%s] connecting to %s as %s", {name, url, role}) << std::endl;

  bool announced = false, dropped = false, phase_printed = false;
  BotPlayer::AttackPhase last_phase = bot.phase;
  double elapsed = 0.0, played = 0.0, redial_wait = 0.0;
  while (true) {
    const double delta = clock.next_frame();
    // Polling comes first so the bot thinks on what has just arrived.
    client.poll();
    bot.think();
    if (!announced && client.status == NetClient::Status::PLAYING) {
      announced = true;
      std::cout << format_text("[%s] match started — I am player %d (team %d)", {name, client.player_id, client.team})
                << std::endl;
    }
    // Prints the first phase even when it equals the starting value, then only the changes.
    if (role == BotPlayer::ROLE_ATTACKER && (!phase_printed || bot.phase != last_phase)) {
      phase_printed = true;
      last_phase = bot.phase;
      std::cout << format_text("[%s] phase %s", {name, BotPlayer::phase_name(bot.phase)}) << std::endl;
    }
    // Tested before the drop logic, so a finished match wins over a planned drop. A snapshot
    // without a winner reads as -1.
    if (client.status == NetClient::Status::OVER) {
      const int64_t winner = read_whole(client.snapshot, "winner_team", -1);
      const bool won = winner == client.team;
      std::cout << format_text("[%s] match over — %s (winner team %d)", {name, won ? "VICTORY" : "defeat", winner})
                << std::endl;
      client.close();
      return won ? 0 : 2;
    }
    // Drop once and dial back in with the same token.
    bool busy = false;
    // Goes through four stages: count play time, close and wait two seconds, dial, then wait to be
    // playing again. `busy` marks the frames where having no live connection is expected.
    if (drop_after > 0.0) {
      if (!dropped) {
        if (client.status == NetClient::Status::PLAYING) {
          // Only frames spent playing count, so time in the waiting room does not bring the drop
          // nearer.
          played += delta;
          if (played >= drop_after) {
            std::cout << format_text("[%s] dropping the connection on purpose", {name}) << std::endl;
            client.close();
            dropped = true;
            redial_wait = 2.0;
            // Without this the connection just closed here would be reported as lost a few lines
            // below.
            busy = true;
          }
        }
      } else if (redial_wait > 0.0) {
        busy = true;
        redial_wait -= delta;
        // Dials once, when the wait runs out. Later frames take the status branches below instead.
        if (redial_wait <= 0.0) {
          std::cout << format_text("[%s] dialling back in with the same token", {name}) << std::endl;
          if (!client.connect_to(url).empty()) {
            std::cerr << format_text("[%s] cannot reopen %s", {name, url}) << "\n";
            return 1;
          }
        }
      } else if (client.status == NetClient::Status::CONNECTING || client.status == NetClient::Status::WAITING) {
        busy = true;
      } else if (client.status == NetClient::Status::PLAYING) {
        // Zero switches this whole block off, so the drop happens only once.
        drop_after = 0.0;
        std::cout << format_text("[%s] back in the match (player %d, tick %d)",
                                 {name, client.player_id, read_whole(client.snapshot, "tick", -1)})
                  << std::endl;
      }
    }
    // Also skips the time count below, so the frames spent away do not use up the time-out.
    if (busy) continue;
    if (client.status == NetClient::Status::DISCONNECTED) {
      // An error message on the client is taken to mean that the server kicked the bot.
      std::cerr << format_text("[%s] connection lost%s",
                               {name, client.error_message.empty() ? "" : " — kicked: " + client.error_message})
                << "\n";
      return 1;
    }
    // Includes the time spent connecting and waiting for the first start, not just play.
    elapsed += delta;
    if (timeout > 0.0 && elapsed > timeout) {
      std::cerr << format_text("[%s] timeout after %.0f s", {name, timeout}) << "\n";
      client.close();
      return 1;
    }
  }
}
