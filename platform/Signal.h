#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vh::ui {

/// A list of handlers called in connection order by `emit`.
///
/// Handlers can be keyed: connecting again under the same key replaces the
/// earlier handler in its place, so re-wiring a control on every layout does
/// not pile handlers up. Emitting works on a snapshot of the list: handlers
/// may connect, disconnect or replace handlers (their own included) while
/// the signal is being emitted.
template <class... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;

  /// Adds an anonymous handler; the result identifies it for `disconnect`.
  int connect(Handler h) {
    slots_.push_back({next_id_, {}, std::make_shared<Handler>(std::move(h))});
    return next_id_++;
  }
  /// Adds the handler under `key`, replacing the one already there.
  int connect(std::string_view key, Handler h) {
    for (auto& s : slots_) {
      if (!s.key.empty() && s.key == key) {
        s.handler = std::make_shared<Handler>(std::move(h));
        return s.id;
      }
    }
    slots_.push_back({next_id_, std::string(key), std::make_shared<Handler>(std::move(h))});
    return next_id_++;
  }
  /// Removes every handler and connects only this one.
  void set(Handler h) {
    clear();
    connect(std::move(h));
  }
  void disconnect(int id) { std::erase_if(slots_, [id](const Slot& s) { return s.id == id; }); }
  void disconnect(std::string_view key) {
    std::erase_if(slots_, [key](const Slot& s) { return !s.key.empty() && s.key == key; });
  }
  void clear() { slots_.clear(); }
  size_t count() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }

  void emit(Args... args) const {
    std::vector<std::shared_ptr<Handler>> snapshot;
    snapshot.reserve(slots_.size());
    for (const auto& s : slots_) snapshot.push_back(s.handler);
    for (const auto& h : snapshot) {
      if (*h) (*h)(args...);
    }
  }
  void operator()(Args... args) const { emit(args...); }

 private:
  struct Slot {
    int id;
    std::string key;
    std::shared_ptr<Handler> handler;
  };
  std::vector<Slot> slots_;
  int next_id_ = 1;
};

}  // namespace vh::ui
