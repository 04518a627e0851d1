#pragma once
// What the domain services share, private to the backend: the request in
// the works, refusals, reading a request's fields and writing replies.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/HttpServer.h"
#include "backend/Store.h"
#include "core/Value.h"

namespace vh::backend {

/// One request in the works.
struct Ctx {
  const HttpRequest& req;
  Responder respond;
  Value body = Value::object();
  std::vector<std::string> params;
  std::optional<Account> me;
  bool deferred = false;  // the route answers later
  // A reply the route made whole: a page for a browser, or JSON text it
  // wrote itself (a long list).
  std::optional<HttpResponse> page = std::nullopt;
};

/// A refusal: the status and the text the client shows; a refusal that
/// asks the client to wait says how long (Retry-After, and "retry_after" in
/// the body).
struct ApiError {
  int status;
  std::string text;
  int64_t retry_after = 0;
};

inline const std::vector<std::string> MODES{"1v1", "2v2", "3v3"};
inline constexpr const char* PSEUDO_RULES = "pseudo invalide (3 à 24 lettres, chiffres, - ou _)";
inline constexpr const char* BUSY = "service surchargé, réessaie";

bool is_mode(const std::string& m);

/// A percent-encoded text decoded; refuses a broken escape.
std::string percent_decode(const std::string& s);
/// The segments of a path between its slashes ("a/b/" gives "a", "b", "").
std::vector<std::string> split_path(const std::string& path);
/// One parameter of a query string, decoded; "" when absent.
std::string query_param(const std::string& query, const std::string& name);

// A request body's fields; a missing or mistyped field is refused with 400.
const Value& field(const Value& body, const std::string& key);
std::string text_field(const Value& body, const std::string& key);
bool bool_field(const Value& body, const std::string& key);
int64_t whole_field(const Value& body, const std::string& key);

/// Input repeated in an error text: its first ECHO_MAX_CHARS characters,
/// and "…" when it had more, so a refusal never sends a long input back.
inline constexpr size_t ECHO_MAX_CHARS = 32;
std::string echoed(const std::string& input);

Value error_value(const std::string& text);
HttpResponse json_response(int status, const Value& v);
HttpResponse error_response(const ApiError& e);

/// Whether the request comes from a browser that wants a page: its Accept
/// header names text/html and not application/json.
bool wants_html(const HttpRequest& req);
/// A small self-contained HTML page with a title and one paragraph.
HttpResponse html_page(int status, const std::string& title, const std::string& text);

/// The account's wallets: {"gold", "gems", "trophy"}.
Value balances_of(const Account& a);

/// Writes a new file only its owner can read (mails, seats files).
bool write_private_file(const std::string& path, const std::string& text);

}  // namespace vh::backend
