#pragma once
// The friend, message, block, favourite and squad handlers of the root
// controller, and the polls that keep the social page and the social badge
// current: the notification counts, and every few seconds while the social
// page shows, the open conversation and both lists. Each handler calls the
// backend and pushes the answer through the page host; a failure is a red
// toast and pushes nothing, so the page keeps what it shows. Every other
// social operation (the private rooms) is handed to `rest`.
//
// Every routine holds a weak handle to the root and looks the page host up
// again after each wait, so a reply never lands in a freed node. A thread's
// reply closes or redraws only the conversation it was fetched for.

#include <memory>
#include <string>

#include "client/flows/ShellHandlers.h"
#include "client/services/Task.h"
#include "core/Value.h"

namespace vh::client {

class ClientRoot;
struct ApiResult;

class SocialFlow final : public ForwardingSocialHandlers {
 public:
  /// `rest`: the handlers of the private rooms.
  SocialFlow(ClientRoot& root, std::unique_ptr<SocialHandlers> rest);

  void refresh_social() override { run_refresh(); }
  void friend_request(const std::string& pseudo_or_code) override { run_friend_request(pseudo_or_code); }
  void friend_accept(int64_t link_id) override { run_friend_link(link_id, true); }
  void friend_remove(int64_t link_id) override { run_friend_link(link_id, false); }
  void open_thread(const std::string& pseudo) override { run_open_thread(pseudo); }
  void send_message(const std::string& pseudo, const std::string& body) override { run_send_message(pseudo, body); }
  void block(const std::string& pseudo) override { run_block(pseudo); }
  void unblock(int64_t block_id) override { run_unblock(block_id); }
  void friend_favourite(const std::string& pseudo) override { run_favourite(pseudo); }
  void open_squad(int64_t squad_id) override { run_open_squad(squad_id); }
  void send_squad_message(int64_t squad_id, const std::string& body) override {
    run_send_squad_message(squad_id, body);
  }
  void squad_create(int64_t size) override;
  void squad_add(int64_t squad_id, const std::string& pseudo) override;
  void squad_play(int64_t squad_id) override { run_squad_play(squad_id); }
  void squad_rename(int64_t squad_id, const std::string& name) override;
  void squad_kick(int64_t squad_id, const std::string& pseudo) override;
  void squad_leave(int64_t squad_id) override;
  void squad_disband(int64_t squad_id) override;
  Task<bool> poll_notifications() override { return run_notifications(); }
  Task<bool> poll_social() override { return run_poll(); }

  // The routines, each ending when its replies are shown (open to the checks).
  /// Both lists fetched and pushed (logged out: both drawn empty, no call).
  Task<bool> run_refresh();
  Task<bool> run_friend_request(std::string text);
  Task<bool> run_friend_link(int64_t link_id, bool accept);
  Task<bool> run_open_thread(std::string pseudo);
  Task<bool> run_send_message(std::string pseudo, std::string body);
  Task<bool> run_block(std::string pseudo);
  Task<bool> run_unblock(int64_t block_id);
  Task<bool> run_favourite(std::string pseudo);
  Task<bool> run_open_squad(int64_t squad_id);
  Task<bool> run_send_squad_message(int64_t squad_id, std::string body);
  /// Every squad call but play: "Action impossible : " and the error, or the
  /// hint (green, when there is one) and the squads of the reply; then the
  /// notification counts. `closes`: the squad whose thread closes first on
  /// success (0: none).
  Task<bool> run_squad_call(Task<ApiResult> call, std::string hint, int64_t closes = 0);
  Task<bool> run_squad_play(int64_t squad_id);
  Task<bool> run_notifications();
  /// The social page's poll: the open conversation, then both lists.
  Task<bool> run_poll();

 private:
  /// The friends list pushed to the page and to the badge.
  void take_friends(const Value& friends);

  ClientRoot& root_;
};

}  // namespace vh::client
