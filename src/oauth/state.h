// Shared shell state of the sign-in loopback: the cancel flag, which a waiting
// worker holds by reference, and the slot of the listener that waits.
#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "util/poison_mutex.h"

namespace oauth {

// A bound loopback listener (the socket is closed when the record is destroyed).
struct Listener {
  int fd = -1;
  uint16_t port = 0;
  Listener() = default;
  Listener(int f, uint16_t p) : fd(f), port(p) {}
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  Listener(Listener&& o) noexcept : fd(o.fd), port(o.port) { o.fd = -1; }
  Listener& operator=(Listener&& o) noexcept;
  ~Listener();
};

struct OAuthState {
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  util::PoisonMutex<std::optional<Listener>> listener;
};

}  // namespace oauth
