#pragma once
// The private-lobby handlers of the root controller: the room state fetched
// (when the window opens, and every few seconds on the home screen while a
// room or the window is active), rooms created and joined, invitations, the
// room settings, start and leave, and the room chat. Each calls the backend
// and pushes the answer through the page host; a state that says the room's
// match has started enters that match. Every other social operation is
// handed to `rest`.
//
// Every routine holds a weak handle to the root and looks the page host up
// again after each wait, so a reply never lands in a freed node.

#include <memory>
#include <string>
#include <utility>

#include "client/flows/ShellHandlers.h"
#include "client/services/ApiResult.h"
#include "client/services/Task.h"
#include "core/Value.h"

namespace vh::client {

class ClientRoot;

class PartyFlow final : public ForwardingSocialHandlers {
 public:
  /// `rest`: the handlers of friends, messages, squads and notifications.
  PartyFlow(ClientRoot& root, std::unique_ptr<SocialHandlers> rest);

  void party_poll() override { run_poll(true); }
  void party_create(const std::string& mode, const std::string& opponent) override { run_create(mode, opponent); }
  void party_join(const std::string& code) override { run_join(code); }
  void party_invite(const std::string& pseudo) override { run_invite(pseudo); }
  void party_start() override;
  void party_leave() override;
  void party_mode(const std::string& mode) override;
  void party_ready(bool ready) override;
  void party_kick(const std::string& pseudo) override;
  void party_opponent(const std::string& opponent) override;
  void party_team(const std::string& pseudo, int64_t team) override;
  void lobby_chat() override { run_chat(); }
  void send_lobby_message(const std::string& text) override { run_send(text); }
  Task<bool> poll_party() override { return run_poll(false); }
  Task<bool> poll_party_chat() override { return run_chat(); }

  // The routines, each ending when its replies are shown (open to the checks).
  /// Fetches the room state and applies it; `opening`: the window has just
  /// opened, and the player's hero in the room is brought up to date first.
  Task<bool> run_poll(bool opening);
  /// Marks a create or join as under way, signed in already or as a guest
  /// made now; false, with nothing under way, when one already was or no
  /// session could be had.
  Task<bool> begin_entry();
  Task<bool> run_create(std::string mode, std::string opponent);
  Task<bool> run_join(std::string code);
  Task<bool> run_invite(std::string pseudo);
  Task<bool> run_chat();
  Task<bool> run_send(std::string text);
  /// A call that answers with a room state. On success a room action
  /// (create, join, start, leave) shows `ok_text` (green) and applies the
  /// state; a `setting` clicks, applies the state and then shows `ok_text`
  /// when there is one. On failure "Salon : " and the error, then a fresh poll.
  Task<bool> run_result(Task<ApiResult> call, std::string ok_text, bool setting = false);
  Task<bool> run_setting(Task<ApiResult> call, std::string ok_text) {
    return run_result(std::move(call), std::move(ok_text), true);
  }

  /// Applies a room state: a started match closes the window, clears the
  /// play page's room and is entered; any other state goes to the page host.
  void apply_state(const Value& state);
  /// The number of invitations of the last state applied.
  int64_t invites() const { return invites_; }
  /// A create or join is out: a second press meanwhile does nothing.
  bool busy() const { return busy_; }

 private:
  ClientRoot& root_;
  bool busy_ = false;
  int64_t invites_ = 0;
};

}  // namespace vh::client
