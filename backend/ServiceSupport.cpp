/*
 * Helpers that turn raw request text and JSON bodies into checked values, and values or refusals
 * into HTTP replies. The readers refuse bad input by throwing ApiError with status 400, so a
 * handler can use what they return without checking its type again; error_response later turns
 * such a refusal into a reply through error_value and json_response. The functions keep no state
 * between calls. The private file writer stands apart and reports failure through its return value
 * instead of throwing.
 */
#include "backend/ServiceSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/Utf8.h"

namespace vh::backend {

namespace fs = std::filesystem;

Value balances_of(const Account& a) { return Value{{"gold", a.gold}, {"gems", a.gems}, {"trophy", a.trophy}}; }

std::string echoed(const std::string& input) {
  // The limit counts characters while the cut is made in bytes, so an accented letter at the edge
  // is not split: 32 letters of two bytes each keep 64 bytes.
  const size_t end = utf8::offset_of(input, ECHO_MAX_CHARS);
  if (end >= input.size()) return input;
  return input.substr(0, end) + "…";
}

bool is_mode(const std::string& m) { return std::find(MODES.begin(), MODES.end(), m) != MODES.end(); }

std::string percent_decode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out.push_back(s[i]);
      continue;
    }
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    // Both digits must exist before they are read: "%4" has size 2, so 0 + 2 >= 2 refuses it,
    // while "%41" passes.
    if (i + 2 >= s.size()) throw ApiError{400, "adresse mal encodée"};
    const int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
    if (hi < 0 || lo < 0) throw ApiError{400, "adresse mal encodée"};
    // "%C3" gives 12 * 16 + 3 = 195, one byte of a UTF-8 sequence. Bytes are not checked as text
    // here, and "%00" yields a zero byte inside the string. A "+" is left as it is.
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

/// The segments of a path between its slashes ("a/b/" gives "a", "b", "").
std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    // With no slash left, `slash - start` is still larger than the rest of the text and substr
    // stops at its end. An empty path therefore gives one empty segment.
    out.push_back(path.substr(start, slash - start));
    if (slash == std::string::npos) return out;
    start = slash + 1;
  }
}

std::string query_param(const std::string& query, const std::string& name) {
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    const size_t eq = pair.find('=');
    // The name is compared as written, without decoding, and the first match wins. Only the first
    // "=" separates, so "a=b=c" gives "b=c" for "a"; a bare "a" gives "".
    if (pair.substr(0, eq) == name) return eq == std::string::npos ? "" : percent_decode(pair.substr(eq + 1));
    start = end + 1;
  }
  return "";
}

// The result refers into `body`, which must outlive it. A key present with a null value counts as
// present here; text_field and bool_field then refuse it for its type.
const Value& field(const Value& body, const std::string& key) {
  if (!body.is_object() || !body.contains(key)) throw ApiError{400, "champ manquant : " + key};
  return body.at(key);
}
std::string text_field(const Value& body, const std::string& key) {
  const Value& v = field(body, key);
  if (!v.is_string()) throw ApiError{400, "champ invalide : " + key};
  return v.get<std::string>();
}
bool bool_field(const Value& body, const std::string& key) {
  const Value& v = field(body, key);
  if (!v.is_boolean()) throw ApiError{400, "champ invalide : " + key};
  return v.get<bool>();
}
int64_t whole_field(const Value& body, const std::string& key) {
  const Value& v = field(body, key);
  if (!is_whole_number(v)) throw ApiError{400, "champ invalide : " + key};
  return whole_of(v, 0);
}

Value error_value(const std::string& text) {
  Value v = Value::object();
  v["error"] = text;
  return v;
}

HttpResponse json_response(int status, const Value& v) {
  // The `replace` handler puts U+FFFD in place of invalid UTF-8; the library's default would throw
  // while the reply is being written.
  return HttpResponse{status, v.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace)};
}

HttpResponse error_response(const ApiError& e) {
  Value v = error_value(e.text);
  if (e.retry_after > 0) v["retry_after"] = e.retry_after;
  HttpResponse r = json_response(e.status, v);
  if (e.retry_after > 0) r.headers.emplace_back("Retry-After", std::to_string(e.retry_after));
  return r;
}

bool wants_html(const HttpRequest& req) {
  const std::string accept = req.header("accept").value_or("");
  return accept.find("text/html") != std::string::npos && accept.find("application/json") == std::string::npos;
}

HttpResponse html_page(int status, const std::string& title, const std::string& text) {
  // The title and the text are the service's own fixed texts, never input.
  const std::string body =
      "<!DOCTYPE html>\n<html lang=\"fr\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" + title +
      "</title></head>\n<body style=\"font-family: sans-serif; text-align: center; margin: 3em 1em;\">"
      "<h1>" + title + "</h1>\n<p>" + text + "</p></body></html>\n";
  return HttpResponse{status, body, "text/html; charset=utf-8"};
}

bool write_private_file(const std::string& path, const std::string& text) {
  std::error_code ec;
  // O_EXCL below refuses a path that exists, so an older file has to go first. Creating the file
  // anew also matters because mode 0600 applies only at creation, not to a file already there.
  fs::remove(path, ec);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  // write may take only part of the text, so the loop goes on from the bytes already accepted. A
  // failure returns false and leaves the partial file in place.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // close can still report a late write error, so its result decides success.
  return ::close(fd) == 0;
}

}  // namespace vh::backend
