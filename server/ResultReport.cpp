/*
 * Sends one JSON report by HTTP POST and turns the outcome into a number that the retry test
 * understands. Connect, write and read are asynchronous operations driven one after another on a
 * local io_context, so the call blocks its caller yet can give up at a deadline.
 */
#include "server/ResultReport.h"

#include <chrono>
#include <iostream>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "core/TextFormat.h"
#include "core/Url.h"

namespace vh {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// 0 means that no HTTP answer came. The -1 of an unusable address is not retried, as a new attempt
// would fail the same way.
bool report_worth_retrying(int status) { return status == 0 || status == 429 || status >= 500; }

int post_result_report(const std::string& url, const std::string& secret, const Value& body,
                       const std::string& reason, int64_t winner, int deadline_ms) {
  UrlError error = UrlError::NONE;
  const std::optional<HttpUrl> parsed = parse_http_url(url, &error);
  if (!parsed) {
    if (error == UrlError::BAD_AUTHORITY)
      std::cerr << format_text("[server] result report: cannot reach %s", {url}) << "\n";
    else
      std::cerr << format_text("[server] --report-url must be http:// (got %s)", {url}) << "\n";
    return -1;
  }
  const std::string& host = parsed->host;
  const std::string& path = parsed->target;
  const int64_t port = std::stoll(parsed->port);

  asio::io_context ioc;
  tcp::resolver resolver(ioc);
  boost::system::error_code ec;
  auto endpoints = resolver.resolve(host, std::to_string(port), ec);
  if (ec) {
    std::cerr << format_text("[server] result report: cannot reach %s:%d", {host, port}) << "\n";
    return 0;
  }
  // One deadline covers connect, write and read together, and it starts after the name lookup.
  // With 5000 ms, a connect that takes 3000 leaves 2000 for the rest.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
  beast::tcp_stream stream(ioc);

  // Runs the io_context until `done` or the deadline; false on the deadline.
  auto run_until = [&](const bool& done) {
    // `done` is a reference because a completion handler sets it while this loop runs; a copy
    // would never change.
    while (!done) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      // A context that ran out of work stays stopped, and would run nothing more without this.
      ioc.restart();
      ioc.run_one_until(deadline);
    }
    return true;
  };

  bool connected = false;
  boost::system::error_code connect_ec;
  stream.async_connect(endpoints, [&](boost::system::error_code e, const tcp::endpoint&) {
    connect_ec = e;
    connected = true;
  });
  // On an early return the pending handler is destroyed with the context without being run, so its
  // references to locals are not used.
  if (!run_until(connected)) {
    std::cerr << "[server] result report: connect timeout\n";
    return 0;
  }
  if (connect_ec) {
    std::cerr << format_text("[server] result report: connection failed (status %d)", {connect_ec.value()}) << "\n";
    return 0;
  }

  http::request<http::string_body> req{http::verb::post, path, 11};
  req.set(http::field::host, host + ":" + std::to_string(port));
  req.set(http::field::content_type, "application/json");
  req.set("X-Report-Secret", secret);
  req.body() = body.dump();
  // Derives Content-Length from the body, so it must follow the body's assignment.
  req.prepare_payload();

  bool written = false;
  boost::system::error_code write_ec;
  http::async_write(stream, req, [&](boost::system::error_code e, size_t) {
    write_ec = e;
    written = true;
  });
  if (!run_until(written) || write_ec) {
    std::cerr << "[server] result report: request failed\n";
    return 0;
  }

  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  bool answered = false;
  boost::system::error_code read_ec;
  http::async_read(stream, buffer, res, [&](boost::system::error_code e, size_t) {
    read_ec = e;
    answered = true;
  });
  if (!run_until(answered)) {
    std::cerr << "[server] result report: response timeout\n";
    return 0;
  }
  if (read_ec) {
    std::cerr << "[server] result report: no valid response (" << read_ec.message() << ")\n";
    return 0;
  }
  // An error status such as 500 also counts as an answer: it is logged and returned.
  std::cout << format_text("[server] result reported (%s, winner %d) -> HTTP %d",
                           {reason, winner, static_cast<int64_t>(res.result_int())})
            << std::endl;
  // The error code is ignored: the answer is already in, and the throwing overload could lose its
  // status.
  stream.socket().shutdown(tcp::socket::shutdown_both, ec);
  return static_cast<int>(res.result_int());
}

}  // namespace vh
