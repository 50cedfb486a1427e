// The tray reading and the ticker thread that announces the end of a
// pomodoro phase to the window "main" with "tray-phase-due".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/app.h"
#include "tray/state.h"
#include "util/wake_channel.h"

namespace tray {

// Wall-clock milliseconds since the epoch (0 before it).
uint64_t now_ms();

// A time argument as kept: fraction dropped, capped at 2^64-1; none when
// negative or not finite.
std::optional<uint64_t> stored_time(double ms);

// What set_tray_reading stores for its arguments.
std::optional<TrayReading> convert_reading(std::optional<double> started_at_ms, const std::optional<TrayCountdownArg>& countdown);

// How long the ticker may sleep before its next cycle (nullopt: until woken).
std::optional<uint64_t> wait_limit_ms(const std::optional<TrayReading>& reading, uint64_t now);

// The end time to announce now, if any.
std::optional<uint64_t> due_phase_end(const std::optional<TrayReading>& reading, uint64_t now,
                                      std::optional<uint64_t> announced);

// A copy of the reading; none when its lock is poisoned.
std::optional<TrayReading> current_tray_reading(TrayReadingState& state);

// One phase-end check; `emit` sends "tray-phase-due" (at most once per end).
void announce_phase_end(TrayReadingState& state, const std::function<uint64_t()>& now,
                        const std::function<void()>& emit);

struct TickerHooks {
  std::function<uint64_t()> now;
  // Waits for a wake message within the limit (nullopt: no limit).
  std::function<util::WakeResult(std::optional<uint64_t> limit_ms)> wait;
  std::function<void()> emit_phase_due;
};

// The ticker's cycles until the wake channel closes.
void ticker_loop(TrayReadingState& state, const TickerHooks& hooks);

// Starts the ticker thread (never joined).
void run_tray_ticker(platform::App& app, util::WakeReceiver wake);

}  // namespace tray
