// The loopback listener of the browser sign-in and its three commands.
#include <arpa/inet.h>
#include <glib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "oauth/callback.h"
#include "oauth/commands.h"
#include "oauth/state.h"

namespace oauth {

namespace {
// Binds a loopback TCP socket for the sign-in redirect and hands it to a detached worker that
// serves it. Starting first cancels any earlier attempt, then binds and parks the socket in the
// shared slot; waiting moves it out of that slot into the worker. Start must therefore come before
// wait, and each parked listener serves one wait at most. The cancel flag is shared with the
// worker, which is how a wait already running can be ended.
constexpr auto kRetryWindow = std::chrono::seconds(2);
constexpr auto kRetryPause = std::chrono::milliseconds(100);
}  // namespace

Listener& Listener::operator=(Listener&& o) noexcept {
  if (this != &o) {
    // A negative fd means nothing is owned, so only a real descriptor is closed before being
    // replaced.
    if (fd >= 0) ::close(fd);
    fd = o.fd;
    port = o.port;
    o.fd = -1;
  }
  return *this;
}

Listener::~Listener() {
  if (fd >= 0) ::close(fd);
}

Expected<Listener> bind_oauth_listener(uint16_t port) {
  auto failed = [port](int err) {
    return Expected<Listener>::fail("Failed to bind OAuth server on port " + std::to_string(port) + ": " +
                                    g_strerror(err));
  };
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return failed(errno);
  // Owning the descriptor from here on closes it on the error return below; errno is read before
  // that close can change it.
  Listener bound(fd, port);
  int one = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) < 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 || ::listen(fd, 128) < 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) < 0)
    return failed(errno);
  // With port 0 the kernel picks the port, so the real one is read back from the socket.
  bound.port = ntohs(address.sin_port);
  return Expected<Listener>::ok(std::move(bound));
}

platform::Outcome start_oauth_server_on(OAuthState& state, uint16_t port) {
  cancel_oauth_wait(state);
  auto attempt = bind_oauth_listener(port);
  const auto first = std::chrono::steady_clock::now();
  // A cancelled worker may still hold the port until it notices the flag, so binding is retried
  // every 100 ms for about two seconds. The flag is cleared only after the loop, since clearing it
  // earlier could let that worker miss the cancel.
  while (!attempt) {
    if (std::chrono::steady_clock::now() - first >= kRetryWindow) {
      state.cancel->store(false, std::memory_order_relaxed);
      return platform::Outcome::failure(attempt.error);
    }
    std::this_thread::sleep_for(kRetryPause);
    attempt = bind_oauth_listener(port);
  }
  state.cancel->store(false, std::memory_order_relaxed);
  auto slot = state.listener.lock();
  if (!slot) return platform::Outcome::failure(std::string(kPoisoned));  // the new listener closes here
  **slot = std::move(*attempt.value);  // closes the listener kept before, if any
  return platform::Outcome::success(port);
}

platform::Outcome start_oauth_server(OAuthState& state) { return start_oauth_server_on(state, kOAuthPort); }

void cancel_oauth_wait(OAuthState& state) {
  state.cancel->store(true, std::memory_order_relaxed);
  // Covers a listener still parked; one already taken by a worker is reached only through the
  // flag.
  if (auto slot = state.listener.lock()) (**slot).reset();
}

void wait_for_oauth_callback_within(std::shared_ptr<OAuthState> state, platform::Responder respond,
                                    std::chrono::nanoseconds limit) {
  std::optional<Listener> taken;
  {
    auto slot = state->listener.lock();
    if (!slot) {
      respond(platform::Outcome::failure(std::string(kPoisoned)));
      return;
    }
    // Leaves the slot empty, so a second wait gets the "No OAuth server running" answer.
    std::swap(taken, **slot);
  }
  if (!taken) {
    respond(platform::Outcome::failure("No OAuth server running"));
    return;
  }
  // The responder is copied, not moved, so it can still answer below if the thread fails to start.
  auto worker = [listener = std::move(*taken), cancel = state->cancel, respond, limit]() mutable {
    platform::Outcome outcome;
    // An exception leaving a thread's function would terminate the process, so each becomes a
    // failure answer.
    try {
      auto served = serve_oauth_callback_until(std::move(listener), std::move(cancel), limit);
      outcome = served ? platform::Outcome::success(to_json(*served.value))
                       : platform::Outcome::failure(std::move(served.error));
    } catch (const std::exception& e) {
      outcome = platform::Outcome::failure(std::string("sign-in wait failed: ") + e.what());
    } catch (...) {
      outcome = platform::Outcome::failure("sign-in wait failed");
    }
    try {
      respond(std::move(outcome));
    } catch (...) {
      g_warning("sign-in wait: the answer could not be delivered");
    }
  };
  try {
    std::thread(std::move(worker)).detach();
  } catch (const std::exception& e) {
    respond(platform::Outcome::failure(std::string("sign-in wait failed: ") + e.what()));
  }
}

void wait_for_oauth_callback(std::shared_ptr<OAuthState> state, platform::Responder respond) {
  wait_for_oauth_callback_within(std::move(state), std::move(respond), kCallbackLimit);
}

}  // namespace oauth
