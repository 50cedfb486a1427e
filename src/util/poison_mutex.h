// A mutex that remembers a fault: when code holding it ends by an exception,
// the mark stays for the life of the process and later users can see it.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>

namespace util {

template <class T>
struct PoisonMutex {
  std::mutex mutex;
  std::atomic<bool> poisoned{false};
  T value;

  PoisonMutex() = default;
  explicit PoisonMutex(T v) : value(std::move(v)) {}

  // Holds the lock; marks the mutex poisoned if destroyed during unwinding.
  struct Guard {
    PoisonMutex* owner;
    std::unique_lock<std::mutex> lock;
    int exceptions_at_entry;
    T& operator*() { return owner->value; }
    T* operator->() { return &owner->value; }
    ~Guard() {
      if (std::uncaught_exceptions() > exceptions_at_entry) owner->poisoned = true;
    }
  };

  // nullopt when the mutex is poisoned.
  std::optional<Guard> lock() {
    std::unique_lock<std::mutex> l(mutex);
    if (poisoned) return std::nullopt;
    // Built in place: a Guard cannot move (its destructor is its own).
    return std::optional<Guard>(std::in_place, this, std::move(l), std::uncaught_exceptions());
  }
};

}  // namespace util
