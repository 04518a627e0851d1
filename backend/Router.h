#pragma once
// The backend's side of the route table: a handler bound to each row by
// the row's name, and the row a request asks for.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ApiRoutes.h"
#include "core/Value.h"

namespace vh::backend {

struct Ctx;

/// A route's answer to a request (or `Ctx::deferred` set and the answer
/// sent later).
using Handler = std::function<Value(Ctx&)>;

class Router {
 public:
  explicit Router(const std::vector<api::Route>& table = api::routes());

  /// Binds the handler of the row named `name`.
  void bind(std::string_view name, Handler handler);
  template <class Service>
  void bind(std::string_view name, Service* service, Value (Service::*fn)(Ctx&)) {
    bind(name, [service, fn](Ctx& c) { return (service->*fn)(c); });
  }

  /// What does not match between the table and the handlers: rows left
  /// without one, names bound that no row has, rows bound twice. Empty when
  /// every row has exactly one handler.
  std::vector<std::string> problems() const;

  /// The index of the row answering `method` on `path` ("/api/..."), with
  /// the path's "*" segments (still percent-encoded) in `params`; refuses
  /// with 404 (no such path) or 405 (the path, not the method). When
  /// `only` is not empty, the other rows are not tried.
  size_t find(const std::string& method, const std::string& path, std::string_view only,
              std::vector<std::string>& params) const;

  const api::Route& route(size_t k) const { return table_[k]; }
  const Handler& handler(size_t k) const { return handlers_[k]; }

 private:
  const std::vector<api::Route>& table_;
  std::vector<std::vector<std::string>> patterns_;  ///< each row's pattern, split once
  std::vector<Handler> handlers_;                   ///< by row
  std::vector<std::string> problems_;               ///< names unknown or bound twice
};

}  // namespace vh::backend
