/*
 * Stores the tray reading and runs the thread that announces a phase end. set_tray_reading
 * converts and stores the arguments, then wakes the ticker, whose cycle checks for a due end,
 * works out how long to sleep and waits. Timing decisions take the current time as an argument and
 * the loop reaches clock, wait and event through TickerHooks, so they do not depend on a real
 * clock or window.
 */
#include "tray/ticker.h"

#include <chrono>
#include <cmath>
#include <system_error>
#include <thread>

#include "lib/crash_log.h"
#include "tray/commands.h"

namespace tray {

uint64_t now_ms() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<uint64_t>(ms);
}

std::optional<uint64_t> stored_time(double ms) {
  if (!std::isfinite(ms) || ms < 0) return std::nullopt;
  // The constant is 2^64, the first double that does not fit; casting it or more to uint64_t would
  // be undefined. The test above has already removed NaN and negatives, so 1500.9 becomes 1500.
  if (ms >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<uint64_t>(ms);
}

// An unusable start drops the whole reading, while an unusable end drops just the end and keeps
// the countdown.
std::optional<TrayReading> convert_reading(std::optional<double> started_at_ms, const std::optional<TrayCountdownArg>& countdown) {
  if (!started_at_ms) return std::nullopt;
  auto started = stored_time(*started_at_ms);
  if (!started) return std::nullopt;
  TrayReading r{*started, std::nullopt};
  if (countdown)
    r.countdown = StoredCountdown{countdown->ends_at_ms ? stored_time(*countdown->ends_at_ms) : std::nullopt,
                                  countdown->waiting, countdown->silent};
  return r;
}

std::optional<uint64_t> wait_limit_ms(const std::optional<TrayReading>& reading, uint64_t now) {
  if (!reading) return std::nullopt;
  if (!reading->countdown) {
    // Aims at the next full second since the start: started at 1000 and now 3250 gives 2250
    // elapsed and a wait of 750. A start in the future counts as 0 elapsed, which also avoids
    // unsigned wraparound.
    uint64_t elapsed = reading->started_at_ms > now ? 0 : now - reading->started_at_ms;
    return 1000 - elapsed % 1000;
  }
  const auto& c = *reading->countdown;
  if (!c.ends_at_ms || c.waiting || *c.ends_at_ms <= now) return std::nullopt;
  uint64_t left = *c.ends_at_ms - now;
  if (c.silent) return left;
  // Wakes fall on whole seconds before the end: 2500 left waits 500, then 1000 at a time. Zero
  // becomes 1000 so the loop does not spin.
  uint64_t r = left % 1000;
  return r == 0 ? 1000 : r;
}

std::optional<uint64_t> due_phase_end(const std::optional<TrayReading>& reading, uint64_t now,
                                      std::optional<uint64_t> announced) {
  if (!reading || !reading->countdown) return std::nullopt;
  const auto& c = *reading->countdown;
  // Ends are told apart by their time alone, so a new end time is announced even if an earlier one
  // was.
  if (c.waiting || !c.ends_at_ms || now < *c.ends_at_ms || announced == c.ends_at_ms) return std::nullopt;
  return c.ends_at_ms;
}

// Returns a copy so that the reading is not locked while the ticker waits or emits.
std::optional<TrayReading> current_tray_reading(TrayReadingState& state) {
  auto guard = state.reading.lock();
  if (!guard) return std::nullopt;
  return **guard;
}

void announce_phase_end(TrayReadingState& state, const std::function<uint64_t()>& now,
                        const std::function<void()>& emit) {
  // This lock is held through emit, and the reading's lock is taken inside it; code needing both
  // must keep that order. The end is recorded before emit runs.
  auto due = state.phase_due.lock();
  if (!due) return;
  auto snapshot = current_tray_reading(state);
  if (auto end = due_phase_end(snapshot, now(), **due)) {
    **due = *end;
    emit();
  }
}

void ticker_loop(TrayReadingState& state, const TickerHooks& hooks) {
  for (;;) {
    announce_phase_end(state, hooks.now, hooks.emit_phase_due);
    auto limit = wait_limit_ms(current_tray_reading(state), hooks.now());
    // A timeout and a wake are treated alike: the next cycle reads the state afresh.
    if (hooks.wait(limit) == util::WakeResult::closed) return;
  }
}

void run_tray_ticker(platform::App& app, util::WakeReceiver wake) {
  auto state = platform::state<TrayReadingState>(app);
  if (!state) shell::panic("tray reading state is not registered");
  platform::App* handle = &app;
  // The closure owns the receiver, but the app is held by plain pointer and must outlive this
  // detached thread.
  auto body = [state, handle, wake = std::move(wake)] {
    shell::thread_body("tray ticker", [&] {
      TickerHooks hooks;
      hooks.now = now_ms;
      hooks.wait = [&wake](std::optional<uint64_t> limit) {
        // A limit beyond a century counts as none (no overflow of the deadline).
        if (!limit || *limit > 100ull * 365 * 86400 * 1000) return wake.wait(std::nullopt);
        return wake.wait(std::chrono::steady_clock::now() + std::chrono::milliseconds(*limit));
      };
      hooks.emit_phase_due = [handle] { platform::emit_to(*handle, "main", "tray-phase-due", nullptr); };
      ticker_loop(*state, hooks);
    });
  };
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& e) {
    shell::panic(std::string("failed to spawn thread: ") + e.what());
  }
}

void set_tray_reading(platform::App&, TrayReadingState& state, std::optional<double> started_at_ms, uint32_t,
                      bool, std::optional<TrayCountdownArg> countdown) {
  auto reading = convert_reading(started_at_ms, countdown);
  // Store first, wake second: a ticker woken earlier could read the old reading and sleep by it.
  if (auto guard = state.reading.lock()) **guard = reading;
  if (auto guard = state.wake.lock(); guard && **guard) (**guard)->send();
}

}  // namespace tray
