// The route table against its two readers: the service binds exactly one
// handler to every row (a row left without one, or a handler for a name no
// row has, is caught), the path the client makes for each call reaches the
// row of that call in the service, and the service asks for a session on
// exactly the rows that say so.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/BackendService.h"
#include "backend/MatchLauncher.h"
#include "backend/Router.h"
#include "backend/ServiceSupport.h"
#include "backend/SqliteStore.h"
#include "client/services/ApiEndpoints.h"
#include "core/ApiRoutes.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using backend::Router;
using namespace testing_support;

const std::vector<api::Route> SMALL_TABLE{
    {"one", "GET", "one", false},
    {"two", "POST", "two/*", true},
};

TEST(BackendRoutes, BindingsThatDoNotMatchTheTableAreListed) {
  struct Case {
    const char* what;
    std::vector<const char*> bound;
    std::vector<std::string> problems;
  };
  const std::vector<Case> cases{
      {"every row once", {"one", "two"}, {}},
      {"a row left out", {"one"}, {"route two has no handler"}},
      {"a name no row has", {"one", "two", "three"}, {"a handler is bound to three, which no route has"}},
      {"a row bound twice", {"one", "two", "one"}, {"route one is bound twice"}},
  };
  for (const Case& c : cases) {
    Router router(SMALL_TABLE);
    for (const char* name : c.bound) router.bind(name, [](backend::Ctx&) { return Value::object(); });
    EXPECT_EQ(router.problems(), c.problems) << c.what;
  }
}

TEST(BackendRoutes, FindsTheRowOrRefusesWith404Or405) {
  const Router router(SMALL_TABLE);
  std::vector<std::string> params;
  EXPECT_EQ(router.find("POST", "/api/two/ab%20c", "", params), 1u);
  EXPECT_EQ(params, std::vector<std::string>{"ab%20c"});
  struct Refusal {
    const char* method;
    const char* path;
    const char* only;
    int status;
  };
  for (const Refusal& r : std::vector<Refusal>{{"GET", "/api/two/x", "", 405},
                                                {"POST", "/api/two/", "", 404},
                                                {"POST", "/api/two/x/y", "", 404},
                                                {"GET", "/one", "", 404},
                                                {"GET", "/api/one", "two", 404}}) {
    try {
      router.find(r.method, r.path, r.only, params);
      ADD_FAILURE() << r.method << " " << r.path << " was found";
    } catch (const backend::ApiError& e) {
      EXPECT_EQ(e.status, r.status) << r.method << " " << r.path;
    }
  }
}

/// The real service in this process, on a scratch database.
struct Service {
  ScratchDir dir;
  std::unique_ptr<backend::SqliteStore> store;
  backend::MatchLauncher launcher{"/nonexistent"};
  std::unique_ptr<backend::BackendService> service;

  Service() {
    std::string error;
    store = backend::SqliteStore::open(dir.file("db.sqlite3"), error);
    if (!store) throw std::runtime_error(error);
    backend::BackendConfig cfg;
    cfg.data_dir = VH_SOURCE_DATA_DIR;
    cfg.outbox_dir = dir.file("outbox");
    cfg.run_dir = dir.file("run");
    cfg.hash_threads = 1;
    service = std::make_unique<backend::BackendService>(*store, launcher, cfg, [] { return 1.8e9; });
    error = service->load_data();
    if (!error.empty()) throw std::runtime_error(error);
  }
  ~Service() { service->shutdown(); }

  /// A request without a session, answered at once.
  backend::HttpResponse call(const std::string& method, const std::string& target) {
    backend::HttpRequest req;
    req.method = method;
    const size_t q = target.find('?');
    req.path = target.substr(0, q);
    if (q != std::string::npos) req.query = target.substr(q + 1);
    req.remote_address = "127.0.0.1";
    backend::HttpResponse got;
    got.status = 0;
    service->handle(req, [&got](backend::HttpResponse r) { got = std::move(r); });
    return got;
  }
};

/// The path the client makes for a call, with an id or a pseudo for each
/// "*" and a mode for a query parameter.
std::string client_path(const api::Route& route) {
  return "/api" + api::call_path(client::endpoint(route.name), {"12", "12", "1v1"});
}

TEST(BackendRoutes, EveryRowHasExactlyOneHandler) {
  Service s;
  EXPECT_EQ(s.service->route_problems(), std::vector<std::string>{});
}

TEST(BackendRoutes, TheClientsPathOfEachCallReachesItsRow) {
  const Router router;
  const std::vector<api::Route>& table = api::routes();
  for (size_t k = 0; k < table.size(); ++k) {
    const api::Route& row = table[k];
    const std::string target = client_path(row);
    std::vector<std::string> params;
    try {
      const size_t found = router.find(std::string(row.method), target.substr(0, target.find('?')), "", params);
      EXPECT_EQ(table[found].name, row.name) << row.method << " " << target;
    } catch (const backend::ApiError& e) {
      ADD_FAILURE() << row.name << ": " << row.method << " " << target << " refused with " << e.status;
    }
  }
}

TEST(BackendRoutes, TheServiceAsksForASessionOnExactlyTheRowsThatSaySo) {
  Service s;
  for (const api::Route& row : api::routes()) {
    const backend::HttpResponse r = s.call(std::string(row.method), client_path(row));
    const bool refused = r.status == 401 && r.body.find("session invalide ou expirée") != std::string::npos;
    EXPECT_EQ(refused, row.session) << row.name << ": " << r.status << " " << r.body;
  }
}

}  // namespace
}  // namespace vh
