// An unbounded channel of empty messages with one sending and one receiving
// end. The receiver learns when the sender is gone.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace util {

struct WakeCore {
  std::mutex mutex;
  std::condition_variable cv;
  size_t pending = 0;
  bool sender_gone = false;
};

// Sending end; the channel closes when it is destroyed.
struct WakeSender {
  std::shared_ptr<WakeCore> core;
  explicit WakeSender(std::shared_ptr<WakeCore> c) : core(std::move(c)) {}
  WakeSender(const WakeSender&) = delete;
  WakeSender& operator=(const WakeSender&) = delete;
  ~WakeSender() {
    if (!core) return;
    {
      std::lock_guard lock(core->mutex);
      core->sender_gone = true;
    }
    core->cv.notify_all();
  }
  void send() const {
    {
      std::lock_guard lock(core->mutex);
      ++core->pending;
    }
    core->cv.notify_one();
  }
};

enum class WakeResult { message, timeout, closed };

struct WakeReceiver {
  std::shared_ptr<WakeCore> core;

  // Waits for one message until `deadline` (nullopt: no time limit).
  // Pending messages are taken before closure is reported.
  WakeResult wait(std::optional<std::chrono::steady_clock::time_point> deadline) const {
    std::unique_lock lock(core->mutex);
    auto ready = [&] { return core->pending > 0 || core->sender_gone; };
    if (deadline) {
      if (!core->cv.wait_until(lock, *deadline, ready)) return WakeResult::timeout;
    } else {
      core->cv.wait(lock, ready);
    }
    if (core->pending > 0) {
      --core->pending;
      return WakeResult::message;
    }
    return WakeResult::closed;
  }
};

inline std::pair<std::unique_ptr<WakeSender>, WakeReceiver> wake_channel() {
  auto core = std::make_shared<WakeCore>();
  return {std::make_unique<WakeSender>(core), WakeReceiver{core}};
}

}  // namespace util
