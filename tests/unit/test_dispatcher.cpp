// The program's own commands: names, argument faults in table order, and the
// commands this platform answers with nothing.
#include <gtest/gtest.h>

#include "lib/dispatcher.h"
#include "tray/state.h"
#include "util/wake_channel.h"

namespace {

// Runs named commands with JSON arguments through shell::dispatch and compares the outcome handed
// to the callback. The fixture gives the app a tray reading state; call() builds a local
// invocation from the "main" window, dispatches it and returns an Answer, which keeps "the name
// was taken" apart from "an outcome was given". Three tables then cover accepted arguments, the
// exact refusal texts and names that must be passed over. An Answer is complete when dispatch
// returns, so a command listed here has to answer before that.
struct Answer {
  bool handled = false;
  std::optional<platform::Outcome> outcome;
};

struct DispatcherTest : ::testing::Test {
  platform::App app;
  DispatcherTest() {
    auto [sender, receiver] = util::wake_channel();
    // The state is filed under its own type, and the refusal test fetches it again by that type.
    // The receiving half of the channel is a local that ends with this constructor; no test here
    // waits on it.
    app.states.emplace(std::type_index(typeid(tray::TrayReadingState)),
                       std::make_shared<tray::TrayReadingState>(std::move(sender)));
  }
  Answer call(const std::string& name, const char* args = "{}") {
    platform::Invocation inv;
    inv.command = name;
    // Parsing throws on malformed text, so a typing slip in a table ends the test instead of
    // passing for a refusal. The text "null" is valid and gives arguments that are no object.
    inv.args = nlohmann::json::parse(args);
    inv.window_label = inv.webview_label = "main";
    inv.local = true;
    Answer a;
    // The callback writes into the local `a`, so it has to run before call() returns. That is why
    // open_url and set_floating_panel_pref appear in the tables only with arguments that are
    // refused.
    a.handled = shell::dispatch(app, inv, [&](platform::Outcome o) { a.outcome = std::move(o); });
    return a;
  }
};

TEST_F(DispatcherTest, AnswersOnTheSpot) {
  struct Case {
    const char* name;
    const char* args;
    nlohmann::json value;
  };
  // A nullptr value stands for JSON null. The rows also fix some tolerances: unknown keys are
  // ignored ("extra"), "countdown" may be null or absent, and 4294967295, the largest u32, still
  // fits "others".
  const Case cases[] = {
      {"set_tray_icon", "{}", nullptr},
      {"set_tray_icon", R"({"icon":null})", nullptr},
      {"set_tray_icon", R"({"icon":"iVBORw0KGgo="})", nullptr},
      {"round_panel_corners", R"({"radius":12})", nullptr},
      {"round_panel_corners", R"({"radius":0.5,"extra":true})", nullptr},
      {"keep_panel_above_taskbar", "null", nullptr},
      {"request_store_review", "{}", nullptr},
      {"start_with_os_refused", "{}", false},
      {"set_tray_reading", R"({"startedAtMs":null,"others":0,"sum":false,"countdown":null})", nullptr},
      {"set_tray_reading", R"({"startedAtMs":1700000000000.5,"others":4294967295,"sum":true})", nullptr},
  };
  for (const auto& c : cases) {
    auto a = call(c.name, c.args);
    ASSERT_TRUE(a.handled) << c.name;
    ASSERT_TRUE(a.outcome) << c.name << ": no answer before dispatch returned";
    EXPECT_TRUE(a.outcome->ok) << c.name << " " << c.args << ": " << a.outcome->error;
    EXPECT_EQ(a.outcome->value, c.value) << c.name;
  }
}

TEST_F(DispatcherTest, RefusesFaultyArgumentsInTableOrder) {
  struct Case {
    const char* name;
    const char* args;
    const char* error;
  };
  // With several faults, the command's own parameter order decides which one is reported. In
  // {"others":-1,"sum":"no","startedAtMs":"x"} all three are wrong, yet startedAtMs is named; in
  // {"others":2} the absent startedAtMs is accepted, so sum is the first fault.
  const Case cases[] = {
      {"round_panel_corners", "{}",
       "invalid args `radius` for command `round_panel_corners`: command round_panel_corners missing required key radius"},
      {"round_panel_corners", R"({"radius":null})",
       "invalid args `radius` for command `round_panel_corners`: invalid type: null, expected f64"},
      {"set_tray_icon", R"({"icon":7})", "invalid args `icon` for command `set_tray_icon`: invalid type: integer `7`, expected a string"},
      {"set_floating_panel_pref", R"({"enabled":1})",
       "invalid args `enabled` for command `set_floating_panel_pref`: invalid type: integer `1`, expected a boolean"},
      {"set_floating_panel_pref", "{}",
       "invalid args `enabled` for command `set_floating_panel_pref`: command set_floating_panel_pref missing required key enabled"},
      {"set_tray_reading", R"({"startedAtMs":null,"others":-1,"sum":false})",
       "invalid args `others` for command `set_tray_reading`: invalid value: integer `-1`, expected u32"},
      {"set_tray_reading", R"({"startedAtMs":null,"others":4294967296,"sum":false})",
       "invalid args `others` for command `set_tray_reading`: invalid value: integer `4294967296`, expected u32"},
      {"set_tray_reading", R"({"others":-1,"sum":"no","startedAtMs":"x"})",
       "invalid args `startedAtMs` for command `set_tray_reading`: invalid type: string \"x\", expected f64"},
      {"set_tray_reading", R"({"others":2})",
       "invalid args `sum` for command `set_tray_reading`: command set_tray_reading missing required key sum"},
      {"open_url", R"({"url":["https://quenlo.live"]})",
       "invalid args `url` for command `open_url`: invalid type: sequence, expected a string"},
      {"show_phase_notice", R"({"body":"b"})",
       "invalid args `title` for command `show_phase_notice`: command show_phase_notice missing required key title"},
  };
  for (const auto& c : cases) {
    auto a = call(c.name, c.args);
    ASSERT_TRUE(a.handled && a.outcome) << c.name;
    EXPECT_FALSE(a.outcome->ok) << c.name << " " << c.args;
    EXPECT_EQ(a.outcome->error, c.error);
  }
  // Nothing was stored by the refused readings.
  auto state = platform::state<tray::TrayReadingState>(app);
  auto reading = state->reading.lock();
  ASSERT_TRUE(reading);
  EXPECT_FALSE(**reading);
}

TEST_F(DispatcherTest, HandlesExactlyItsOwnNames) {
  // Names match byte for byte: another case, a trailing blank, an empty name or a plugin command
  // is left unhandled.
  for (const char* name : {"Open_Url", "set_tray_Icon", "START_WITH_OS_REFUSED", "plugin:window|show", "", "open_url "})
    EXPECT_FALSE(call(name).handled) << name;
}

}  // namespace
