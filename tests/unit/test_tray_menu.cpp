// The tray menu as data: entries from models, labels, ids, and click ids.
#include <gtest/gtest.h>

#include "tray/menu.h"

using tray::EntryKind;
using tray::TrayMenuModel;
using tray::TrayMenuRow;

namespace {

// One line per entry: "I id label", "C id label checked", "H label",
// "D label", "-", "S label [id label, ...]"; "+icon" marks an item's icon.
std::vector<std::string> describe(const TrayMenuModel* model) {
  // Flattens the entries to text, so that a whole menu compares as one list and a mismatch prints
  // readably. A null model is passed straight on.
  std::vector<std::string> out;
  for (const auto& e : tray::collect_tray_entries(model)) {
    switch (e.kind) {
      // Only the presence of an icon is shown, not its content.
      case EntryKind::item: out.push_back("I " + e.id + " " + e.label + (e.icon ? " +icon" : "")); break;
      case EntryKind::check_item: out.push_back("C " + e.id + " " + e.label + (e.checked ? " on" : " off")); break;
      case EntryKind::header: out.push_back("H " + e.label); break;
      case EntryKind::disabled: out.push_back("D " + e.label); break;
      case EntryKind::separator: out.push_back("-"); break;
      case EntryKind::submenu: {
        std::string s = "S " + e.label + " [";
        // Submenu rows appear with id and label only, so an icon on them would go unnoticed here.
        for (size_t i = 0; i < e.rows.size(); ++i) s += (i ? ", " : "") + e.rows[i].id + " " + e.rows[i].label;
        out.push_back(s + "]");
        break;
      }
    }
  }
  return out;
}

// These three close every menu, and are the whole menu when there is no model or an empty one.
const std::vector<std::string> kTail = {"I show Show", "I hide Hide", "I quit Quit"};

std::vector<std::string> then_tail(std::vector<std::string> head) {
  head.insert(head.end(), kTail.begin(), kTail.end());
  return head;
}

// The name is given raw, as a model holds it; doubling the ampersands is left to the code under
// test.
TrayMenuRow row(int64_t id, std::string name, std::optional<std::string> icon = std::nullopt) {
  return {id, std::move(name), std::move(icon)};
}

}  // namespace

TEST(TrayMenuBuilder, ModelsToEntries) {
  struct Case {
    const char* what;
    // nullopt becomes a null pointer in the call below, which is a different input from a model
    // with nothing in it.
    std::optional<TrayMenuModel> model;
    std::vector<std::string> expected;
  };
  TrayMenuModel full;
  // The flags after the title are paused, can add and can remove.
  full.pomodoro = tray::PomodoroRunning{"Focus", false, true, true};
  full.running = {row(7, "Reading")};
  full.suggested = {row(9, "Writing")};
  full.recent = {row(3, "Email")};
  full.more = {row(12, "Sport")};

  TrayMenuModel paused;
  // Paused puts "resume" in the place of "pause", and without can-add the "+1 min" line stays
  // visible but disabled. The ampersand in the title has to come out doubled.
  paused.pomodoro = tray::PomodoroRunning{"Break & rest", true, false, true};
  TrayMenuModel waiting;
  waiting.pomodoro = tray::PomodoroWaiting{"Focus done"};
  TrayMenuModel start_only;
  start_only.pomodoro = tray::PomodoroStart{};
  TrayMenuModel clock_only;
  clock_only.clock = "day";
  TrayMenuModel more_only;
  // With nothing but these rows the submenu is called "Start"; beside suggested or recent rows it
  // is "More activities". A negative id passes into the entry id unchanged, and the underscore in
  // the name stays single.
  more_only.more = {row(1, "A"), row(-2, "B_c")};
  TrayMenuModel suggested_and_more;
  suggested_and_more.suggested = {row(5, "R&D", "aWNvbg==")};
  suggested_and_more.more = {row(1, "A")};
  TrayMenuModel duplicates;
  // Id 4 is in two lists and twice in one of them, and each row still gets its own entry. Id 0 is
  // listed as well, though parse_tray_action refuses "start:0" when it is clicked.
  duplicates.running = {row(4, "Same", "x")};
  duplicates.recent = {row(4, "Same"), row(4, "Same"), row(0, "Zero")};

  // The groups come in a fixed order: pomodoro, running, suggested, recent, more, then the tail.
  // Separators stand between groups, but "More activities" follows the recent rows directly.
  const Case cases[] = {
      {"no model", std::nullopt, kTail},
      {"empty model", TrayMenuModel{}, kTail},
      {"full example", full,
       then_tail({"H Focus", "I pomo:pause Pause", "I pomo:skip Skip phase", "I pomo:plus +1 min",
                  "I pomo:minus \u22121 min", "I pomo:stop Stop session\u2026", "-", "I stop:7 Stop Reading", "-",
                  "H Likely next", "I start:9 Writing", "-", "I start:3 Email", "S More activities [start:12 Sport]",
                  "-"})},
      {"paused, cannot add", paused,
       then_tail({"H Break && rest", "I pomo:resume Resume", "I pomo:skip Skip phase", "D +1 min",
                  "I pomo:minus \u22121 min", "I pomo:stop Stop session\u2026", "-"})},
      {"waiting", waiting,
       then_tail({"H Focus done", "I pomo:choose Choose the next activity\u2026", "I pomo:stop Stop session\u2026", "-"})},
      {"start only", start_only, then_tail({"I pomo:start Start a pomodoro", "-"})},
      {"clock without running", clock_only, then_tail({"C clock Show today's total on", "-"})},
      {"more alone is Start", more_only, then_tail({"S Start [start:1 A, start:-2 B_c]", "-"})},
      {"more beside suggestions", suggested_and_more,
       then_tail({"H Likely next", "I start:5 R&&D +icon", "-", "S More activities [start:1 A]", "-"})},
      {"duplicates kept", duplicates,
       then_tail({"I stop:4 Stop Same +icon", "-", "I start:4 Same", "I start:4 Same", "I start:0 Zero", "-"})},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.model ? &*c.model : nullptr), c.expected) << c.what;
}

TEST(TrayMenuBuilder, ClockCheckedOnlyForDay) {
  // Any clock value brings the entry into the menu, even an empty one; the exact text "day" alone
  // ticks it.
  for (auto [clock, checked] : {std::pair{"day", true}, {"Day", false}, {"session", false}, {"", false}}) {
    TrayMenuModel m;
    m.clock = clock;
    // The clock is all this model holds, so its entry is the first.
    EXPECT_EQ(describe(&m)[0], std::string("C clock Show today's total ") + (checked ? "on" : "off")) << clock;
  }
}

TEST(TrayMenuBuilder, LabelsShowWhatWentIn) {
  // shown_label has to undo tray_label for any name: "R&D" becomes "R&&D" and is shown as "R&D"
  // again.
  for (std::string name : {"", "R&D", "&&", "under_score", "a & b & c", "&"}) {
    std::string label = tray::tray_label(name);
    EXPECT_EQ(tray::shown_label(label), name) << name;
  }
  EXPECT_EQ(tray::tray_label("&&"), "&&&&");
  EXPECT_EQ(tray::shown_label("&File"), "File");  // a lone mark is no text
  auto start = tray::tray_start_item(row(42, "Deep & calm"));
  // The triple is id, label and icon. The label is already escaped, so it must not go through
  // tray_label again.
  EXPECT_EQ(start, (tray::RowTriple{"start:42", "Deep && calm", std::nullopt}));
  EXPECT_EQ(tray::tray_start_item(row(-7, "x")).id, "start:-7");
}

TEST(TrayClickIds, PomodoroWords) {
  // The joined id lives until the end of this expression, long enough for a result that is a view
  // into it.
  for (std::string word : {"pause", "resume", "skip", "plus", "minus", "stop", "choose", "start"})
    EXPECT_EQ(tray::parse_tray_pomodoro("pomo:" + word), std::optional<std::string_view>(word));
  // The words match exactly, without trimming or case folding. The same ids must also fail as
  // activity actions, so that a click can't be taken for both.
  for (std::string id : {"pomo:", "pomo:Pause", "pomo:pause ", "pomo:halt", "pause", "Pomo:pause"}) {
    EXPECT_FALSE(tray::parse_tray_pomodoro(id)) << id;
    EXPECT_FALSE(tray::parse_tray_action(id)) << id;
  }
}

TEST(TrayClickIds, ActionIds) {
  struct Case {
    const char* id;
    const char* kind;  // nullptr: refused
    int64_t activity;
  };
  // Accepted is a lower-case "start:" or "stop:", an optional plus, then ASCII digits alone, for a
  // value from 1 to INT64_MAX. Leading zeros are allowed, so "007" gives 7, while one above
  // INT64_MAX is refused rather than wrapped.
  const Case cases[] = {
      {"start:42", "start", 42},
      {"stop:+7", "stop", 7},
      {"start:007", "start", 7},
      {"start:9223372036854775807", "start", INT64_MAX},
      {"start:9223372036854775808", nullptr, 0},
      {"start:", nullptr, 0},
      {"start:0", nullptr, 0},
      {"stop:-3", nullptr, 0},
      {"start:+", nullptr, 0},
      {"start:-", nullptr, 0},
      {"start:12a", nullptr, 0},
      {"start: 12", nullptr, 0},
      {"start:12:34", nullptr, 0},
      {"Start:1", nullptr, 0},
      {"xstart:1", nullptr, 0},
      {"start:\u0661", nullptr, 0},
  };
  for (const auto& c : cases) {
    auto parsed = tray::parse_tray_action(c.id);
    if (!c.kind) {
      EXPECT_FALSE(parsed) << c.id;
      continue;
    }
    // Stops before the lines below would read an empty optional.
    ASSERT_TRUE(parsed) << c.id;
    EXPECT_EQ(parsed->kind, c.kind);
    EXPECT_EQ(parsed->activity_id, c.activity);
  }
  // The payload has "activityId" in camel case and as a number, unlike the field's name in C++.
  auto payload = tray::to_json(*tray::parse_tray_action("stop:5"));
  EXPECT_EQ(payload, (nlohmann::json{{"kind", "stop"}, {"activityId", 5}}));
}
