// The tray reading and the ticker's timing, on an injected clock.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <thread>

#include "tray/commands.h"
#include "tray/ticker.h"

using tray::TrayCountdownArg;
using tray::StoredCountdown;
using tray::TrayReading;

namespace {

std::optional<TrayReading> counting(uint64_t started, std::optional<uint64_t> ends, bool silent = false,
                                    bool waiting = false) {
  return TrayReading{started, StoredCountdown{ends, waiting, silent}};
}

// Runs the ticker loop on a fake clock. Each wait advances the clock by its
// limit (a timeout) unless a script step says otherwise; a wait without
// limit and no step left ends the loop.
struct FakeTicker {
  tray::TrayReadingState state{nullptr};
  uint64_t now = 0;
  std::vector<std::optional<uint64_t>> waits;
  std::vector<uint64_t> announced_at;
  // Before the n-th wait returns: store a new reading (a wake message).
  std::deque<std::pair<size_t, std::optional<TrayReading>>> script;
  size_t max_waits = 50;

  void run() {
    tray::TickerHooks hooks;
    hooks.now = [this] { return now; };
    hooks.emit_phase_due = [this] { announced_at.push_back(now); };
    hooks.wait = [this](std::optional<uint64_t> limit) {
      waits.push_back(limit);
      if (!script.empty() && script.front().first == waits.size()) {
        **state.reading.lock() = script.front().second;
        script.pop_front();
        return util::WakeResult::message;  // woken at once, no time passes
      }
      if (!limit || waits.size() >= max_waits) return util::WakeResult::closed;
      now += *limit;
      return util::WakeResult::timeout;
    };
    tray::ticker_loop(state, hooks);
  }
};

// Marks the lock poisoned: an exception leaves while another thread holds it.
template <class T>
void poison(util::PoisonMutex<T>& m) {
  std::thread([&] {
    try {
      auto held = m.lock();
      throw 1;
    } catch (int) {
    }
  }).join();
}

}  // namespace

TEST(TrayReadingConversion, TimesAndCountdowns) {
  EXPECT_FALSE(tray::convert_reading(std::nullopt, TrayCountdownArg{0.0, 0, false, false, false}));
  EXPECT_FALSE(tray::convert_reading(-1.0, std::nullopt));
  EXPECT_FALSE(tray::convert_reading(INFINITY, std::nullopt));
  EXPECT_EQ(tray::convert_reading(1.9, std::nullopt)->started_at_ms, 1u);
  EXPECT_EQ(tray::convert_reading(-0.0, std::nullopt)->started_at_ms, 0u);
  EXPECT_EQ(tray::convert_reading(1e20, std::nullopt)->started_at_ms, UINT64_MAX);
  auto paused = tray::convert_reading(0.0, TrayCountdownArg{-5.0, 1000, true, false, true});
  EXPECT_EQ(paused->countdown, (StoredCountdown{std::nullopt, false, true}));
  EXPECT_EQ(tray::convert_reading(0.0, TrayCountdownArg{2500.7, 0, true, true, false})->countdown,
            (StoredCountdown{2500u, true, false}));
}

TEST(TrayTickerTiming, WaitLimitTable) {
  struct Case {
    const char* what;
    std::optional<TrayReading> reading;
    uint64_t now;
    std::optional<uint64_t> limit;
  };
  const Case cases[] = {
      {"no reading", std::nullopt, 5000, std::nullopt},
      {"clock 1250 ms back", TrayReading{10000, std::nullopt}, 11250, 750},
      {"clock on a whole second", TrayReading{10000, std::nullopt}, 12000, 1000},
      {"clock in the future", TrayReading{20000, std::nullopt}, 11250, 1000},
      {"paused countdown", counting(0, std::nullopt), 1000, std::nullopt},
      {"waiting countdown", counting(0, 9000, false, true), 1000, std::nullopt},
      {"ended countdown", counting(0, 1000), 1000, std::nullopt},
      {"countdown 2500 ms left", counting(0, 3500), 1000, 500},
      {"countdown on a whole second", counting(0, 3000), 1000, 1000},
      {"silent countdown", counting(0, 3500, true), 1000, 2500},
  };
  for (const auto& c : cases) EXPECT_EQ(tray::wait_limit_ms(c.reading, c.now), c.limit) << c.what;
}

TEST(TrayTicker, CountdownWakesEachSecondThenAnnouncesOnce) {
  FakeTicker t;
  t.now = 1000;
  **t.state.reading.lock() = counting(0, 3500);
  t.run();
  EXPECT_EQ(t.waits, (std::vector<std::optional<uint64_t>>{500, 1000, 1000, std::nullopt}));
  EXPECT_EQ(t.announced_at, std::vector<uint64_t>{3500});
}

TEST(TrayTicker, SilentCountdownWaitsStraightForTheEnd) {
  FakeTicker t;
  t.now = 1000;
  **t.state.reading.lock() = counting(0, 3500, true);
  t.run();
  EXPECT_EQ(t.waits, (std::vector<std::optional<uint64_t>>{2500, std::nullopt}));
  EXPECT_EQ(t.announced_at, std::vector<uint64_t>{3500});
}

TEST(TrayTicker, NoAnnouncementForWaitingOrPausedOrNoReading) {
  for (auto reading : {counting(0, 500, false, true), counting(0, std::nullopt), std::optional<TrayReading>()}) {
    FakeTicker t;
    t.now = 1000;
    **t.state.reading.lock() = reading;
    t.run();
    EXPECT_TRUE(t.announced_at.empty());
    EXPECT_EQ(t.waits, (std::vector<std::optional<uint64_t>>{std::nullopt}));
  }
}

TEST(TrayTicker, NewReadingWakesAtOnceAndEachEndIsAnnouncedOnce) {
  FakeTicker t;
  t.now = 5000;
  **t.state.reading.lock() = counting(0, 4000);  // already over: announced in the first cycle
  // Second wait: the same end again (another reading, same end), then a later end.
  t.script = {{1, counting(0, 4000)}, {2, counting(0, 5300)}, {3, counting(0, 5300)}};
  t.run();
  EXPECT_EQ(t.announced_at, (std::vector<uint64_t>{5000, 5300}));
  // After the first announcement: sleep, woken (same end, nothing), woken (later end: 300 ms),
  // woken again with the same end, then 300 ms later the end passes and it sleeps.
  EXPECT_EQ(t.waits, (std::vector<std::optional<uint64_t>>{std::nullopt, std::nullopt, 300, 300, std::nullopt}));
}

TEST(TrayTicker, PoisonedPartsFollowTheirRules) {
  tray::TrayReadingState state{nullptr};
  **state.reading.lock() = counting(0, 10);
  poison(state.phase_due);
  int emitted = 0;
  tray::announce_phase_end(state, [] { return uint64_t{100}; }, [&] { ++emitted; });
  EXPECT_EQ(emitted, 0);  // a poisoned announcement record does nothing

  poison(state.reading);
  EXPECT_FALSE(tray::current_tray_reading(state));  // a poisoned reading reads as none
}

TEST(TrayReadingCommand, StoresTheReadingAndWakesTheTicker) {
  platform::App app;
  auto [sender, receiver] = util::wake_channel();
  tray::TrayReadingState state(std::move(sender));
  auto at_once = std::chrono::steady_clock::now();

  tray::set_tray_reading(app, state, 1000.0, 2, true, TrayCountdownArg{5000.0, 4000, true, false, true});
  EXPECT_EQ(tray::current_tray_reading(state), counting(1000, 5000, true));
  EXPECT_EQ(receiver.wait(at_once), util::WakeResult::message);
  EXPECT_EQ(receiver.wait(at_once), util::WakeResult::timeout);  // one message per call

  tray::set_tray_reading(app, state, std::nullopt, 0, false, TrayCountdownArg{0.0, 0, false, false, false});
  EXPECT_FALSE(tray::current_tray_reading(state));  // no clock: no reading at all
  EXPECT_EQ(receiver.wait(at_once), util::WakeResult::message);

  poison(state.reading);
  tray::set_tray_reading(app, state, 1.0, 0, false, std::nullopt);
  EXPECT_EQ(receiver.wait(at_once), util::WakeResult::message);  // a poisoned reading still wakes
}

TEST(TrayReadingCommand, PoisonedWakeSkipsTheMessageButStillStores) {
  platform::App app;
  auto [sender, receiver] = util::wake_channel();
  tray::TrayReadingState state(std::move(sender));
  poison(state.wake);
  tray::set_tray_reading(app, state, 1000.0, 0, false, std::nullopt);
  EXPECT_EQ(tray::current_tray_reading(state), (TrayReading{1000, std::nullopt}));
  EXPECT_EQ(receiver.wait(std::chrono::steady_clock::now()), util::WakeResult::timeout);
}

TEST(TrayTicker, EndsWhenTheSendingEndIsGone) {
  auto [sender, receiver] = util::wake_channel();
  tray::TrayReadingState state(std::move(sender));
  **state.reading.lock() = TrayReading{0, std::nullopt};  // a clock: wakes every second
  int cycles = 0;
  tray::TickerHooks hooks;
  hooks.now = [] { return uint64_t{500}; };
  hooks.emit_phase_due = [] {};
  hooks.wait = [&, rx = receiver](std::optional<uint64_t> limit) {
    ++cycles;
    // The real wait on the channel; only a closed channel ends the loop.
    return rx.wait(std::chrono::steady_clock::now() + std::chrono::milliseconds(limit ? *limit : 60000));
  };
  std::thread ticker([&] { tray::ticker_loop(state, hooks); });
  (**state.wake.lock())->send();
  (**state.wake.lock())->send();
  state.wake.lock().value()->reset();  // the sending end goes
  ticker.join();
  EXPECT_GE(cycles, 3);  // both queued messages are taken before the closure is seen
}
