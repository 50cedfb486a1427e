// Reading the tray commands' argument records: accepted forms and refusals.
#include <gtest/gtest.h>

#include "tray/records.h"
#include "util/json_read.h"

using nlohmann::json;

namespace {

// Turns a reader's outcome into text: the message of a ReadError, or "(accepted)", which contains
// none of the expected parts and so fails the case. An exception of another type is not caught and
// fails the test by itself.
std::string refusal_of(const std::function<void()>& read) {
  try {
    read();
  } catch (const util::ReadError& e) {
    return e.message;
  }
  return "(accepted)";
}

// The smallest object the model reader accepts: the four lists are required, while clock and
// pomodoro may be left out.
json lists() { return json{{"running", json::array()}, {"suggested", json::array()}, {"recent", json::array()}, {"more", json::array()}}; }

// Takes the base by value, so each case changes its own copy. An existing key is replaced and a
// new one added.
json with(json base, const std::string& key, json value) {
  base[key] = std::move(value);
  return base;
}

}  // namespace

TEST(TrayMenuModelReader, RefusalsNameTheFieldOrRecord) {
  struct Case {
    const char* what;
    json value;
    // Matched as a substring, so the text around it may change freely.
    const char* message_part;
  };
  // Ids are judged by how the number is written, not by its value: 5.0 and 1e3 are whole but count
  // as floating point, so both are refused. 9223372036854775808 is one above the i64 range; it is
  // an integer, so it gets "invalid value" instead of a type error. The array cases separate too
  // few elements from too many, each with its own message.
  const Case cases[] = {
      {"text model", "menu", "expected struct TrayMenuModel"},
      {"empty object", json::object(), "missing field `running`"},
      {"running null", with(lists(), "running", nullptr), "expected a sequence"},
      {"row null", with(lists(), "recent", json::array({nullptr})), "expected struct TrayMenuRow"},
      {"row key case", with(lists(), "more", json::array({{{"activityid", 1}, {"name", "x"}}})), "missing field `activityId`"},
      {"id as float", with(lists(), "running", json::array({{{"activityId", 5.0}, {"name", "x"}}})), "expected i64"},
      {"id with exponent", json::parse(R"({"running":[{"activityId":1e3,"name":"x"}],"suggested":[],"recent":[],"more":[]})"),
       "invalid type: floating point `1000.0`, expected i64"},
      {"id minus zero", json::parse(R"({"running":[{"activityId":-0,"name":"x"}],"suggested":[],"recent":[],"more":[]})"),
       "invalid type: floating point `-0.0`, expected i64"},
      {"id as text", with(lists(), "running", json::array({{{"activityId", "5"}, {"name", "x"}}})), "expected i64"},
      {"id above i64", with(lists(), "running", json::array({{{"activityId", 9223372036854775808ull}, {"name", "x"}}})),
       "invalid value"},
      {"name null", with(lists(), "running", json::array({{{"activityId", 1}, {"name", nullptr}}})), "expected a string"},
      {"icon number", with(lists(), "running", json::array({{{"activityId", 1}, {"name", "x"}, {"icon", 3}}})),
       "expected a string"},
      {"clock number", with(lists(), "clock", 1), "expected a string"},
      {"array of three", json::array({json::array(), json::array(), json::array()}),
       "invalid length 3, expected struct TrayMenuModel with 6 elements"},
      {"array of seven", json::array({json::array(), json::array(), json::array(), json::array(), nullptr, nullptr, 1}),
       "invalid length 7, expected fewer elements in array"},
      {"row of one", with(lists(), "running", json::array({json::array({1})})),
       "invalid length 1, expected struct TrayMenuRow with 3 elements"},
      {"row of four", with(lists(), "running", json::array({json::array({1, "a", nullptr, 4})})),
       "invalid length 4, expected fewer elements in array"},
      {"pomodoro text", with(lists(), "pomodoro", "start"), "expected internally tagged enum TrayPomodoroMenu"},
  };
  // The reader runs a second time only for a failing case, since the streamed text is evaluated
  // only then.
  for (const auto& c : cases)
    EXPECT_NE(refusal_of([&] { tray::read_menu_model(c.value); }).find(c.message_part), std::string::npos)
        << c.what << ": " << refusal_of([&] { tray::read_menu_model(c.value); });
}

TEST(TrayMenuModelReader, ObjectAndArrayForms) {
  json object = lists();
  // Keys match by exact case. Read as "running", these bare numbers would be refused as rows, so
  // this passes only because the unknown key is ignored.
  object["Running"] = json::array({1, 2});  // a key of no field
  object["deep"] = {{"a", {{"b", {{"c", json::array({nullptr})}}}}}};
  // One list mixes both row forms. The array form gives id and name in that order and may stop
  // before the icon, so two elements are enough where one is not.
  object["running"] = json::parse(R"([{"activityId":-7,"name":"","icon":""},[0,"zero"]])");
  // For an optional field null means the same as a missing key; for the lists it is refused.
  object["clock"] = nullptr;
  auto model = tray::read_menu_model(object);
  ASSERT_EQ(model.running.size(), 2u);
  EXPECT_EQ(model.running[0].activity_id, -7);
  // An empty icon text stays present; turning it into a plain item is left to row_picture.
  EXPECT_EQ(model.running[0].icon, std::optional<std::string>(""));
  EXPECT_EQ(model.running[1].activity_id, 0);
  EXPECT_FALSE(model.running[1].icon);
  EXPECT_FALSE(model.clock);
  EXPECT_FALSE(model.pomodoro);

  // Four elements, the required lists, are enough, although the length error speaks of 6. The
  // fifth is the clock and the sixth the pomodoro block, as the next call shows.
  auto from_array = tray::read_menu_model(json::array({json::array(), json::array(), json::array(), json::array()}));
  EXPECT_TRUE(from_array.running.empty() && from_array.more.empty() && !from_array.clock && !from_array.pomodoro);
  auto with_block = tray::read_menu_model(
      json::array({json::array(), json::array(), json::array(), json::array(), "day", json::array({"start"})}));
  EXPECT_EQ(with_block.clock, std::optional<std::string>("day"));
  ASSERT_TRUE(with_block.pomodoro);
  EXPECT_TRUE(std::holds_alternative<tray::PomodoroStart>(*with_block.pomodoro));
}

TEST(TrayPomodoroReader, VariantsAndRefusals) {
  // "kind" picks the variant, and the unknown "extra" is ignored.
  auto running = tray::read_pomodoro(
      {{"title", "Focus 1/4"}, {"paused", true}, {"canAdd", false}, {"canRemove", true}, {"extra", {1}}, {"kind", "running"}});
  // std::get throws for another variant, so this line also checks which one was read.
  const auto& r = std::get<tray::PomodoroRunning>(running);
  EXPECT_EQ(r.title, "Focus 1/4");
  EXPECT_TRUE(r.paused && !r.can_add && r.can_remove);
  // Only the chosen variant's own fields are looked at: "start" has none, so a numeric title does
  // no harm, and "waiting" passes over a "paused" that is text.
  EXPECT_TRUE(std::holds_alternative<tray::PomodoroStart>(tray::read_pomodoro({{"kind", "start"}, {"title", 5}})));
  auto waiting = tray::read_pomodoro({{"kind", "waiting"}, {"title", ""}, {"paused", "x"}});
  EXPECT_EQ(std::get<tray::PomodoroWaiting>(waiting).title, "");
  EXPECT_TRUE(std::holds_alternative<tray::PomodoroStart>(tray::read_pomodoro(json::array({"start"}))));
  // In the array form the kind comes first and the fields follow in the order title, paused, can
  // add, can remove. The one true value therefore has to land in can_add.
  auto arr = tray::read_pomodoro(json::array({"running", "t", false, true, false}));
  EXPECT_TRUE(std::get<tray::PomodoroRunning>(arr).can_add);

  struct Case {
    json value;
    const char* message_part;
  };
  // Lengths in these messages leave out the kind: ["running", "t", true] counts as 2 of 4
  // elements, and ["waiting"] as 0 of 1. Variant names are case-sensitive, and 0 does not pass for
  // false.
  const Case cases[] = {
      {"start", "expected internally tagged enum TrayPomodoroMenu"},
      {json::object({{"title", "x"}}), "missing field `kind`"},
      {json::array(), "missing field `kind`"},
      {{{"kind", 3}}, "expected variant identifier"},
      {{{"kind", "Running"}}, "unknown variant `Running`, expected one of `running`, `waiting`, `start`"},
      {{{"kind", "running"}, {"title", "t"}, {"paused", false}, {"canAdd", true}}, "missing field `canRemove`"},
      {{{"kind", "waiting"}, {"title", nullptr}}, "expected a string"},
      {{{"kind", "running"}, {"title", "t"}, {"paused", 0}, {"canAdd", true}, {"canRemove", true}}, "expected a boolean"},
      {json::array({"start", 1}), "invalid length 1"},
      {json::array({"running", "t", true}), "invalid length 2, expected struct variant TrayPomodoroMenu::Running with 4 elements"},
      {json::array({"waiting"}), "invalid length 0, expected struct variant TrayPomodoroMenu::Waiting with 1 element"},
      {json::array({"running", 5}), "expected a string"},  // a faulty element comes before the length
  };
  for (const auto& c : cases) {
    auto message = refusal_of([&] { tray::read_pomodoro(c.value); });
    EXPECT_NE(message.find(c.message_part), std::string::npos) << c.value.dump() << ": " << message;
  }
}

TEST(TrayCountdownReader, FormsDefaultsAndRefusals) {
  // Integers are accepted where a floating-point number is wanted, and a missing "silent" means
  // false.
  auto c = tray::read_countdown({{"endsAtMs", 1.5}, {"leftMs", 3}, {"focus", true}, {"waiting", false}});
  EXPECT_EQ(c.ends_at_ms, std::optional<double>(1.5));
  EXPECT_FALSE(c.silent);
  // The order is endsAtMs, leftMs, focus, waiting, silent. Null in the first place means no end
  // time, and the fifth element may be missing.
  auto a = tray::read_countdown(json::array({nullptr, 0, false, true}));
  EXPECT_FALSE(a.ends_at_ms);
  EXPECT_TRUE(a.waiting && !a.silent);
  EXPECT_TRUE(tray::read_countdown(json::array({1, 2, false, false, true})).silent);

  struct Case {
    json value;
    const char* message_part;
  };
  // Optional does not always mean nullable: "silent" may be absent but not null, while endsAtMs
  // may be either. leftMs is required and refuses null. Three elements stop short of "waiting" and
  // so are too few.
  const Case cases[] = {
      {"text", "expected struct TrayCountdownArg"},
      {json::array({1, 2, true}), "invalid length 3, expected struct TrayCountdownArg with 5 elements"},
      {json::array({1, 2, true, true, true, true}), "invalid length 6, expected fewer elements in array"},
      {{{"leftMs", 1}, {"focus", true}, {"waiting", false}, {"silent", nullptr}}, "expected a boolean"},
      {{{"leftMs", nullptr}, {"focus", true}, {"waiting", false}}, "expected f64"},
      {{{"endsAtMs", "soon"}, {"leftMs", 1}, {"focus", true}, {"waiting", false}}, "expected f64"},
      {{{"leftMs", 1}, {"waiting", false}}, "missing field `focus`"},
  };
  // The message is kept in a variable, so the check and the failure text come from the same run.
  for (const auto& k : cases) {
    auto message = refusal_of([&] { tray::read_countdown(k.value); });
    EXPECT_NE(message.find(k.message_part), std::string::npos) << k.value.dump() << ": " << message;
  }
}
