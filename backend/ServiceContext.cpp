// The services' shared context: work done off the loop, throttles and the
// log gate.

#include "backend/ServiceContext.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "backend/ServiceSupport.h"
#include "core/TextFormat.h"

namespace vh::backend {

namespace {

/// A wait in whole seconds, at least 1.
int64_t wait_seconds(double s) { return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(s))); }

}  // namespace

ServiceContext::ServiceContext(Store& store_in, MatchLauncher& launcher_in, BackendConfig config, Clock clock_in,
                               std::function<void()> wake)
    : store(store_in),
      launcher(launcher_in),
      cfg(std::move(config)),
      clock(std::move(clock_in)),
      kings(cfg.data_dir + "/" + KingModel::FILE_NAME),
      standards(cfg.data_dir + "/" + StandardModel::FILE_NAME) {
  // Both settings are held to a usable range: 0 threads becomes 1 and 200 becomes 64. A queue
  // limit of 0 or less becomes 1, which also keeps the cast to size_t from turning a negative
  // number into a huge one.
  pool = std::make_unique<HashPool>(static_cast<int>(std::clamp<int64_t>(cfg.hash_threads, 1, 64)),
                                    static_cast<size_t>(std::max<int64_t>(1, cfg.hash_queue_max)), std::move(wake));
}

bool ServiceContext::log_allowed(const std::string& kind) {
  return log_gate.allow(kind, clock(), std::cerr, "[backend] ");
}

void ServiceContext::off_loop(Ctx& c, HashPool::Work work, std::function<Value(const std::string&)> then) {
  // The callback runs after this call has returned, so it keeps its own copies of the responder
  // and of the request's name. It must not capture `c`, which is only a reference.
  Responder respond = c.respond;
  const std::string what = c.req.method + " " + c.req.path;
  const bool queued = pool->submit(std::move(work), [respond, then = std::move(then), what](std::string result) {
    try {
      respond(json_response(200, then(result)));
    } catch (const ApiError& e) {
      // ApiError does not derive from std::exception, so without this handler a refusal from
      // `then` would escape the callback unanswered.
      respond(error_response(e));
    } catch (const std::exception& e) {
      std::cerr << "[backend] " << what << " failed: " << e.what() << "\n";
      respond(json_response(500, error_value("erreur interne du serveur")));
    }
  });
  if (!queued) {
    if (log_allowed("hash pool full"))
      std::cerr << "[backend] password hashing is saturated (" << pool->busy() << " jobs): request refused\n";
    throw ApiError{503, BUSY, 2};
  }
  // Set only once the job is queued: a full pool throws above and leaves the flag false, because
  // no later reply will come.
  c.deferred = true;
}

void ServiceContext::check_throttle(const Throttle& t, const std::string& key, const std::string& kind,
                                    const std::string& what) {
  const double wait = t.wait(key, clock());
  if (wait <= 0) return;
  // Rounded up so that the client is not told to come back too early: 12.3 gives 13 and 0.2 gives
  // 1.
  const int64_t s = wait_seconds(wait);
  // The rate limit is per kind, never per address: many addresses cannot
  // make many budgets.
  if (log_allowed(kind)) std::cerr << "[backend] " << what << " throttled for " << s << " s\n";
  throw ApiError{429, format_text("trop de tentatives, réessaie dans %d s", {s}), s};
}

}  // namespace vh::backend
