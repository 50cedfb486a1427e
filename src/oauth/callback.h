// Inside the browser sign-in: the loopback listener's binding and the one
// callback request it serves. Used by the commands and by the tests.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "oauth/state.h"
#include "platform/app.h"

namespace oauth {

inline constexpr uint16_t kOAuthPort = 21849;
inline constexpr std::chrono::seconds kCallbackLimit{600};
// Bound on the read of the request and the write of the answer, so that a
// client that connects and stays silent cannot hold the wait past a cancel.
inline constexpr std::chrono::seconds kConnectionLimit{10};
inline constexpr std::string_view kPoisoned = "poisoned lock: another task failed inside";
inline constexpr std::string_view kCancelled = "OAuth sign-in was cancelled";

// A value or the text of why there is none.
template <class T>
struct Expected {
  std::optional<T> value;
  std::string error;
  static Expected ok(T v) { return {std::move(v), {}}; }
  static Expected fail(std::string e) { return {std::nullopt, std::move(e)}; }
  explicit operator bool() const { return value.has_value(); }
};

struct OAuthCallbackResult {
  std::string code;
  std::string redirect_uri;
  std::string state;  // empty when the callback carried none
};

// {"code":…,"redirect_uri":…,"state":…}, in that order.
nlohmann::json to_json(const OAuthCallbackResult& r);

// One attempt to bind a listener on 127.0.0.1:`port` (0: any free port).
Expected<Listener> bind_oauth_listener(uint16_t port);

// start_oauth_server on another port (the tests use free ports).
platform::Outcome start_oauth_server_on(OAuthState& state, uint16_t port);

// wait_for_oauth_callback with another time limit.
void wait_for_oauth_callback_within(std::shared_ptr<OAuthState> state, platform::Responder respond,
                                    std::chrono::nanoseconds limit);

// Waits for one connection on `listener` (polling `cancel` and the deadline
// every 100 ms), reads one request, answers it and closes both sockets.
Expected<OAuthCallbackResult> serve_oauth_callback_until(Listener listener,
                                                         std::shared_ptr<std::atomic<bool>> cancel,
                                                         std::chrono::nanoseconds limit,
                                                         std::chrono::milliseconds connection_limit = kConnectionLimit);

// The decoded value of the first `name` pair of the request line's query.
Expected<std::string> extract_query_param(std::string_view request, std::string_view name);

// Percent escapes and "+" as a blank; a "%" that starts no escape stays.
std::string url_decode(std::string_view value);

// The "Authentication failed" page with `message` HTML-escaped.
std::string failure_page(std::string_view message);

// Bytes to UTF-8, each maximal invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace oauth
