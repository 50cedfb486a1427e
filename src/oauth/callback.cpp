// The one callback request of a browser sign-in: waiting for the browser's
// connection, reading its request, answering it with a small page and
// turning its query into the result.
#include "oauth/callback.h"

#include <fcntl.h>
#include <glib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace oauth {
namespace {

constexpr size_t kRequestLimit = 8192;
constexpr int kPollMs = 100;

constexpr std::string_view kHead =
    "HTTP/1.1 200 OK\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "Connection: close\r\n"
    "\r\n";
constexpr std::string_view kPageStart =
    "<html><body style='font-family:system-ui;text-align:center;padding-top:50px'>";
constexpr std::string_view kSuccessPage =
    "<html><body style='font-family:system-ui;text-align:center;padding-top:50px'>"
    "<h2>Authentication successful!</h2><p>You can close this tab and return to Quenlo.</p>"
    "<script>window.close()</script></body></html>";

std::string system_text(int err) { return g_strerror(err); }

// An accepted connection, closed when it goes.
struct Connection {
  int fd;
  explicit Connection(int f) : fd(f) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (fd < 0) return;
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
  }
};

// Writes all of `bytes`; failures (also a peer that has gone) are ignored,
// and never raise SIGPIPE.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

bool is_white(gunichar c) { return g_unichar_isspace(c) || c == 0x0B || c == 0x85; }

// The second of the white-space separated tokens of `line`. A byte that
// starts no valid character counts as part of a token.
std::optional<std::string_view> second_token(std::string_view line) {
  const char* p = line.data();
  const char* end = p + line.size();
  auto white_at = [end](const char* at, const char** next) {
    gunichar c = g_utf8_get_char_validated(at, end - at);
    bool valid = c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2);
    *next = valid ? g_utf8_next_char(at) : at + 1;
    return valid && is_white(c);
  };
  std::string_view tokens[2];
  int found = 0;
  while (p < end && found < 2) {
    const char* next;
    if (white_at(p, &next)) {
      p = next;
      continue;
    }
    const char* start = p;
    while (p < end && !white_at(p, &next)) p = next;
    tokens[found++] = std::string_view(start, static_cast<size_t>(p - start));
  }
  if (found < 2) return std::nullopt;
  return tokens[1];
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Expected<OAuthCallbackResult> choose_outcome(int conn, std::string_view request, uint16_t port) {
  if (auto error = extract_query_param(request, "error")) {
    auto description = extract_query_param(request, "error_description");
    std::string message = description ? *description.value : *error.value;
    write_all(conn, std::string(kHead) + failure_page(message));
    return Expected<OAuthCallbackResult>::fail("OAuth error: " + message);
  }
  auto code = extract_query_param(request, "code");
  if (!code) return Expected<OAuthCallbackResult>::fail("No authorization code in callback");
  write_all(conn, std::string(kHead) + std::string(kSuccessPage));
  auto state = extract_query_param(request, "state");
  return Expected<OAuthCallbackResult>::ok(OAuthCallbackResult{
      std::move(*code.value), "http://localhost:" + std::to_string(port), state ? std::move(*state.value) : ""});
}

}  // namespace

nlohmann::json to_json(const OAuthCallbackResult& r) {
  // Members in this order: code, redirect_uri, state (the object keeps
  // its keys sorted, which is the same order).
  return nlohmann::json{{"code", r.code}, {"redirect_uri", r.redirect_uri}, {"state", r.state}};
}

// GLib's g_utf8_make_valid replaces every invalid byte (and every NUL) on
// its own; the request text wants one U+FFFD per maximal invalid sequence,
// the practice browsers and the Unicode standard follow.
std::string lossy_utf8(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    int need = 0;
    unsigned char lower = 0x80, upper = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) need = 1;
    else if (b == 0xE0) need = 2, lower = 0xA0;
    else if (b == 0xED) need = 2, upper = 0x9F;
    else if (b >= 0xE1 && b <= 0xEF) need = 2;
    else if (b == 0xF0) need = 3, lower = 0x90;
    else if (b == 0xF4) need = 3, upper = 0x8F;
    else if (b >= 0xF1 && b <= 0xF3) need = 3;
    size_t j = i + 1;
    bool whole = need > 0;
    for (int k = 0; whole && k < need; ++k, ++j) {
      if (j >= n) { whole = false; break; }
      auto c = static_cast<unsigned char>(bytes[j]);
      if (c < (k == 0 ? lower : 0x80) || c > (k == 0 ? upper : 0xBF)) whole = false;
      if (!whole) break;
    }
    if (whole) out.append(bytes.substr(i, j - i));
    else out.append(kReplacement);
    i = j;
  }
  return out;
}

// GLib's unescaping refuses a whole value at a stray "%", which the
// callback keeps as it is; hence this small decoder.
std::string url_decode(std::string_view value) {
  std::string bytes;
  bytes.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '%' && i + 2 < value.size()) {
      int hi = hex_value(value[i + 1]), lo = hex_value(value[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    bytes += c == '+' ? ' ' : c;
  }
  return lossy_utf8(bytes);
}

Expected<std::string> extract_query_param(std::string_view request, std::string_view name) {
  using R = Expected<std::string>;
  if (request.empty()) return R::fail("Empty request");
  std::string_view line = request.substr(0, request.find('\n'));
  if (!line.empty() && line.back() == '\r' && line.size() < request.size()) line.remove_suffix(1);
  auto target = second_token(line);
  if (!target) return R::fail("No path");
  const std::string not_found = "Parameter '" + std::string(name) + "' not found";
  size_t mark = target->find('?');
  if (mark == std::string_view::npos) return R::fail(not_found);
  std::string_view query = target->substr(mark + 1);
  query = query.substr(0, query.find('?'));
  while (true) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    size_t eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) return R::ok(url_decode(pair.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return R::fail(not_found);
}

// The page writes an apostrophe as "&#39;", which g_markup_escape_text
// writes as "&apos;" (unknown to older HTML), and it leaves every other
// character as it is; hence the escape here.
std::string failure_page(std::string_view message) {
  std::string page = std::string(kPageStart) + "<h2>Authentication failed</h2><p>";
  for (char c : message) {
    switch (c) {
      case '"': page += "&quot;"; break;
      case '&': page += "&amp;"; break;
      case '\'': page += "&#39;"; break;
      case '<': page += "&lt;"; break;
      case '>': page += "&gt;"; break;
      default: page += c;
    }
  }
  return page + "</p><p>You can close this tab.</p></body></html>";
}

Expected<OAuthCallbackResult> serve_oauth_callback_until(Listener listener, std::shared_ptr<std::atomic<bool>> cancel,
                                                         std::chrono::nanoseconds limit,
                                                         std::chrono::milliseconds connection_limit) {
  using R = Expected<OAuthCallbackResult>;
  Listener owned = std::move(listener);  // closed on every return

  sockaddr_in local{};
  socklen_t local_len = sizeof local;
  if (::getsockname(owned.fd, reinterpret_cast<sockaddr*>(&local), &local_len) < 0) return R::fail(system_text(errno));
  const uint16_t port = ntohs(local.sin_port);
  int flags = ::fcntl(owned.fd, F_GETFL);
  if (flags < 0 || ::fcntl(owned.fd, F_SETFL, flags | O_NONBLOCK) < 0) return R::fail(system_text(errno));

  const auto deadline = std::chrono::steady_clock::now() + limit;
  int accepted;
  while (true) {
    // Without SOCK_NONBLOCK the accepted connection is in blocking mode.
    accepted = ::accept4(owned.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted >= 0) break;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return R::fail(system_text(errno));
    if (cancel->load(std::memory_order_relaxed)) return R::fail(std::string(kCancelled));
    if (std::chrono::steady_clock::now() >= deadline) return R::fail(std::string(kCancelled));
    pollfd pending{owned.fd, POLLIN, 0};
    ::poll(&pending, 1, kPollMs);  // a pass of at most 100 ms; ends early when a connection arrives
  }
  Connection conn{accepted};

  timeval bound{};
  bound.tv_sec = static_cast<time_t>(connection_limit.count() / 1000);
  bound.tv_usec = static_cast<suseconds_t>((connection_limit.count() % 1000) * 1000);
  if (::setsockopt(conn.fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound) < 0 ||
      ::setsockopt(conn.fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound) < 0)
    return R::fail(system_text(errno));

  std::array<char, kRequestLimit> buffer{};
  ssize_t n;
  do {
    n = ::recv(conn.fd, buffer.data(), buffer.size(), 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return R::fail(system_text(errno == EAGAIN || errno == EWOULDBLOCK ? ETIMEDOUT : errno));

  return choose_outcome(conn.fd, lossy_utf8(std::string_view(buffer.data(), static_cast<size_t>(n))), port);
}

}  // namespace oauth
