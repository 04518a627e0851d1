/*
 * Carries out backend calls as coroutines on the frame loop's single thread. A call borrows a
 * carrier from a small pool, starts the request, waits frame by frame for its end, hands the
 * carrier back and turns the reply into an ApiResult. Successful session replies fill the session
 * fields and are stored in browser storage or a private file, from which a later run resumes.
 * Creating an account first fetches and solves a proof-of-work challenge. Whether the client is in
 * the scene decides if the pool and the search wait for frames.
 */
#include "client/services/ApiClient.h"

#include <filesystem>

#include "core/AtomicFile.h"
#include "core/WholeFile.h"
#include "client/services/PowSolver.h"
#include "core/TextFormat.h"

namespace vh::client {

namespace fs = std::filesystem;

namespace {
// The first pass covers 2^20 = 1048576 nonces in one go; later batches hold 2^14 = 16384.
constexpr int64_t FIRST_PASS = int64_t{1} << 20;  // nonces tried before the search yields frames
constexpr int64_t YIELD_EVERY = int64_t{1} << 14;
}  // namespace

ApiClient::ApiClient(boost::asio::io_context& ioc, FrameScheduler& frames, WebHost& host, std::string data_dir)
    : ioc_(ioc), frames_(frames), host_(host), data_dir_(std::move(data_dir)) {}

ApiClient::~ApiClient() = default;

void ApiClient::enter_scene() {
  in_scene_ = true;
  // A base URL set beforehand is kept.
  if (base_url.empty()) base_url = default_base_url(host_);
}

void ApiClient::exit_scene() { in_scene_ = false; }

std::string ApiClient::default_base_url(const WebHost& host) {
  if (host.is_browser()) {
    // Browsers give the text "null" as the origin of a page without a real one, such as a local
    // file; it can't prefix a URL, so the loopback address is used.
    const std::string origin = host.page_origin();
    if (!origin.empty() && origin != "null") return origin + "/api";
  }
  return "http://127.0.0.1:8000/api";
}

void ApiClient::logout() {
  token.clear();
  pseudo.clear();
  verified = false;
  express = false;
  user_data = Value::object();
  _clear_persisted();
}

Task<ApiResult> ApiClient::try_resume() {
  const std::string stored = _load_persisted_token();
  if (stored.empty()) co_return ApiResult::local_failure("no session");
  // Set before me() runs, because _request() takes the bearer header from this field.
  token = stored;
  ApiResult r = co_await me();
  if (r.status == 401 || r.status == 403) {
    logout();  // the backend refused the token: it is of no use any more
  } else if (!r.ok) {
    token.clear();  // logged out for this run; the stored token is kept for the next
  }
  co_return r;
}

// --- the carrier pool ---------------------------------------------------------------------

Task<HttpCarrier*> ApiClient::_acquire() {
  // Waiting time is the sum of the frame times. Leaving the scene ends the wait at once, and the
  // caller then gets null if the pool is still full.
  double waited = 0.0;
  while (in_flight_ >= POOL_MAX && waited < QUEUE_WAIT_S && in_scene_) waited += co_await frames_.next_frame();
  if (in_flight_ >= POOL_MAX) co_return nullptr;
  ++in_flight_;
  // A new carrier is made just when none is idle. Carriers made equal those in flight plus those
  // idle, so the pool never grows past POOL_MAX.
  if (idle_.empty()) {
    carriers_.push_back(std::make_unique<HttpCarrier>(ioc_));
    co_return carriers_.back().get();
  }
  HttpCarrier* c = idle_.back();
  idle_.pop_back();
  co_return c;
}

// Call it exactly once for each carrier obtained from _acquire(): a second call would lower the
// count too far and list the same carrier twice as idle.
void ApiClient::_release(HttpCarrier* c) {
  --in_flight_;
  idle_.push_back(c);
}

Task<ApiResult> ApiClient::_request(std::string method, std::string path, Value body, bool authorised) {
  HttpCarrier* c = co_await _acquire();
  if (!c) co_return ApiResult::local_failure(translate("trop de requêtes en cours"));
  std::vector<std::pair<std::string, std::string>> headers{{"Content-Type", "application/json"}};
  if (authorised && !token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
  // An empty object is sent as no body at all, not as "{}". The replace handler turns invalid
  // UTF-8 into replacement characters; the default one would throw.
  const std::string payload =
      body.is_object() && body.empty() ? "" : body.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
  const HttpCarrier::StartError started = c->start(method, base_url + path, headers, payload);
  if (started != HttpCarrier::STARTED) {
    _release(c);
    co_return ApiResult::local_failure(format_text(translate("connexion impossible (%d)"), {int64_t{started}}));
  }
  // The timeout starts here, after any wait for a carrier, so the two limits of 20 s add up. After
  // cancel() the loop still waits for the carrier to finish, because one that is still busy must
  // not return to the pool.
  double waited = 0.0;
  bool cancelled = false;
  while (!c->finished()) {
    waited += co_await frames_.next_frame();
    if (!cancelled && waited >= REQUEST_TIMEOUT_S) {
      c->cancel();
      cancelled = true;
    }
  }
  // The carrier goes back first, whatever the outcome.
  const HttpCarrier::Failure failure = c->failure();
  // Status and body are copied out before the release, since the next call may reuse the carrier.
  const int status = c->status();
  const std::string reply = c->body();
  _release(c);
  if (failure != HttpCarrier::NONE)
    co_return ApiResult::local_failure(format_text(translate("serveur injoignable (%d)"), {int64_t{failure}}));
  ApiResult r;
  r.status = status;
  r.ok = status >= 200 && status <= 299;
  // A reply that isn't a JSON object leaves r.json at its default; r.ok depends on the status
  // alone. An "error" that isn't a string is kept as its JSON text.
  const Value parsed = parse_json(reply);
  if (parsed.is_object()) r.json = parsed;
  const Value& error = member(r.json, "error");
  if (error.is_string()) {
    r.error = error.get<std::string>();
  } else if (!error.is_null() && !error.is_discarded()) {
    r.error = error.dump();
  }
  co_return r;
}

// --- the stored token ---------------------------------------------------------------------

std::string ApiClient::session_path() const { return (fs::path(data_dir_) / SESSION_FILE).string(); }

void ApiClient::_persist_token() {
  if (host_.is_browser()) {
    host_.storage_set(SESSION_KEY, token);
    return;
  }
  write_file_atomically(session_path(), Value{{"token", token}}.dump(), 0600);  // private: it holds the token
}

// A missing file, broken JSON or a missing token all come back as "", which try_resume() reports
// as no session.
std::string ApiClient::_load_persisted_token() {
  if (host_.is_browser()) return host_.storage_get(SESSION_KEY).value_or("");
  const std::optional<std::string> text = read_whole_file(session_path());
  if (!text) return "";
  const Value v = parse_json(*text);
  return v.is_object() ? read_text(v, "token") : "";
}

void ApiClient::_clear_persisted() {
  if (host_.is_browser()) {
    host_.storage_remove(SESSION_KEY);
    return;
  }
  // The error code overload keeps a file that can't be removed from throwing.
  std::error_code ec;
  fs::remove(session_path(), ec);
}

// A failed reply leaves the current session as it was. An empty token isn't stored.
void ApiClient::keep_session(const ApiResult& r) {
  if (!r.ok) return;
  token = read_text(r.json, "token");
  const Value& user = member(r.json, "user");
  user_data = user.is_object() ? user : Value::object();
  pseudo = read_text(user_data, "pseudo");
  verified = read_bool(user_data, "verified", false);
  express = read_bool(user_data, "express", false);
  if (!token.empty()) _persist_token();
}

// --- the proof of work ----------------------------------------------------------------------

Task<Value> ApiClient::_obtain_pow() {
  // Set up front as the reason for any early return below; the check on the bits replaces it with
  // a more precise one.
  pow_failure_ = "défi anti-bot indisponible, réessaie";
  ApiResult ch = co_await pow_challenge();
  const std::string pow_token = read_text(ch.json, "token");
  if (!ch.ok || pow_token.empty()) co_return Value::object();
  const int64_t bits = read_whole(ch.json, "bits", 0);
  if (bits > PowSolver::MAX_BITS) {
    // No digest has that many zero bits: searching would never end.
    pow_failure_ = format_text("défi anti-bot impossible à résoudre (%d bits)", {bits});
    co_return Value::object();
  }
  const std::string nonce = co_await _solve_pow(read_text(ch.json, "challenge"), bits);
  if (nonce.empty()) co_return Value::object();
  co_return Value{{"token", pow_token}, {"nonce", nonce}};
}

Task<std::string> ApiClient::_solve_pow(std::string challenge, int64_t bits) {
  // With no zero bits asked for, any nonce will do. "0" is returned because an empty string means
  // failure to the caller.
  if (bits <= 0) co_return "0";
  if (bits > PowSolver::MAX_BITS) co_return "";
  std::string found = PowSolver::find(challenge, bits, FIRST_PASS, 0);
  if (!found.empty()) co_return found;
  // Past the first pass the search pauses for a frame every 2^14 nonces, so
  // the client keeps drawing while it searches.
  for (int64_t from = FIRST_PASS;; from += YIELD_EVERY) {
    found = PowSolver::find(challenge, bits, YIELD_EVERY, from);
    if (!found.empty()) co_return found;
    if (in_scene_) co_await frames_.next_frame();
  }
}

// Both parameters are taken by value, so the name's c_str() stays valid while this coroutine is
// suspended, and adding "pow" doesn't alter the caller's body.
Task<ApiResult> ApiClient::create_account(std::string name, Value body) {
  const Value pow = co_await _obtain_pow();
  if (pow.empty()) co_return ApiResult::local_failure(pow_failure_);
  body["pow"] = pow;
  Task<ApiResult> pending = call(name.c_str(), {}, body);
  ApiResult r = co_await pending;
  keep_session(r);
  co_return r;
}

std::string ApiClient::uri_encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned: a negative char would make c >> 4 index before the start of hex.
  // "é" is the bytes C3 A9 and becomes "%C3%A9"; a space becomes "%20".
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

}  // namespace vh::client
