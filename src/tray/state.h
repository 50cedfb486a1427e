// Shared shell state of the tray: the current reading, the ticker's wake
// channel and the last phase end announced with "tray-phase-due".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "util/poison_mutex.h"
#include "util/wake_channel.h"

namespace tray {

// The countdown argument of set_tray_reading, as the page sends it.
struct TrayCountdownArg {
  std::optional<double> ends_at_ms;  // counts down to this instant when set
  double left_ms = 0;                // held here otherwise
  bool focus = false;
  bool waiting = false;
  bool silent = false;
};

// The countdown as the shell keeps it.
struct StoredCountdown {
  std::optional<uint64_t> ends_at_ms;  // absent while paused or waiting
  bool waiting = false;
  bool silent = false;
  bool operator==(const StoredCountdown&) const = default;
};

// What set_tray_reading stores; the reading as a whole is optional (no
// reading means nothing runs).
struct TrayReading {
  uint64_t started_at_ms = 0;
  std::optional<StoredCountdown> countdown;
  bool operator==(const TrayReading&) const = default;
};

struct TrayReadingState {
  util::PoisonMutex<std::optional<TrayReading>> reading;
  util::PoisonMutex<std::unique_ptr<util::WakeSender>> wake;
  util::PoisonMutex<std::optional<uint64_t>> phase_due;  // epoch ms of the last announced end

  explicit TrayReadingState(std::unique_ptr<util::WakeSender> sender) : wake(std::move(sender)) {}
};

}  // namespace tray
