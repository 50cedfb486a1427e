/*
 * Builds the tray menu as a flat list of entries and turns the id of a clicked entry back into an
 * action. collect_tray_entries goes from the model to entries whose ids carry the meaning, such as
 * "start:42" or "pomo:skip"; parse_tray_action and parse_tray_pomodoro read those ids again. Both
 * directions must agree on the prefixes and words. Names from the model get their ampersands
 * doubled on the way in, and shown_label undoes that. Nothing here keeps state between calls.
 */
#include "tray/menu.h"

#include <array>
#include <charconv>

namespace tray {

namespace {

// The words that may follow "pomo:". A new entry in pomodoro_block needs its word here too, or
// parse_tray_pomodoro will not recognize its id.
constexpr std::array<std::string_view, 8> kPomodoroWords = {"pause", "resume", "skip", "plus",
                                                            "minus", "stop",   "choose", "start"};

TrayMenuEntry item(std::string id, std::string label, std::optional<std::string> icon = std::nullopt) {
  return {EntryKind::item, std::move(id), std::move(label), std::move(icon)};
}
// Headers, disabled entries and submenus have an empty id, which neither parser accepts, so they
// can trigger no action.
TrayMenuEntry labelled(EntryKind kind, std::string label) { return {kind, {}, std::move(label)}; }
TrayMenuEntry separator() { return {EntryKind::separator}; }

void pomodoro_block(const TrayPomodoroMenu& block, std::vector<TrayMenuEntry>& out) {
  if (const auto* r = std::get_if<PomodoroRunning>(&block)) {
    out.push_back(labelled(EntryKind::header, tray_label(r->title)));
    out.push_back(r->paused ? item("pomo:resume", "Resume") : item("pomo:pause", "Pause"));
    out.push_back(item("pomo:skip", "Skip phase"));
    // When a minute cannot be added or removed, the entry stays in place as a disabled one, so the
    // menu keeps its layout.
    out.push_back(r->can_add ? item("pomo:plus", "+1 min") : labelled(EntryKind::disabled, "+1 min"));
    out.push_back(r->can_remove ? item("pomo:minus", "\u22121 min") : labelled(EntryKind::disabled, "\u22121 min"));
    out.push_back(item("pomo:stop", "Stop session\u2026"));
  } else if (const auto* w = std::get_if<PomodoroWaiting>(&block)) {
    out.push_back(labelled(EntryKind::header, tray_label(w->title)));
    out.push_back(item("pomo:choose", "Choose the next activity\u2026"));
    out.push_back(item("pomo:stop", "Stop session\u2026"));
  } else {
    out.push_back(item("pomo:start", "Start a pomodoro"));
  }
  out.push_back(separator());
}

}  // namespace

// Menus take a single ampersand as the mark of a shortcut letter, so a literal one is doubled:
// "R&D" becomes "R&&D".
std::string tray_label(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

// Reverse of tray_label that also drops shortcut marks: "R&&D" gives "R&D" and "&Show" gives
// "Show". Skipping the second ampersand of a pair keeps "&&&&" at two. A single one at the end
// disappears.
std::string shown_label(std::string_view label) {
  std::string out;
  out.reserve(label.size());
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] != '&') {
      out += label[i];
    } else if (i + 1 < label.size() && label[i + 1] == '&') {
      out += '&';
      ++i;
    }
  }
  return out;
}

RowTriple tray_start_item(const TrayMenuRow& row) {
  return {"start:" + std::to_string(row.activity_id), tray_label(row.name), row.icon};
}

// A null model leaves just Show, Hide and Quit. Every group above them ends with its own separator
// and adds it only when the group has entries, so no two separators meet.
std::vector<TrayMenuEntry> collect_tray_entries(const TrayMenuModel* model) {
  std::vector<TrayMenuEntry> out;
  if (model) {
    if (model->pomodoro) pomodoro_block(*model->pomodoro, out);

    // The size before the group tells afterwards whether anything was added, whichever of the
    // running rows and the clock entry is present.
    size_t before = out.size();
    for (const auto& row : model->running)
      out.push_back(item("stop:" + std::to_string(row.activity_id), "Stop " + tray_label(row.name), row.icon));
    if (model->clock)
      out.push_back({EntryKind::check_item, "clock", "Show today's total", std::nullopt, *model->clock == "day"});
    if (out.size() > before) out.push_back(separator());

    if (!model->suggested.empty()) {
      out.push_back(labelled(EntryKind::header, "Likely next"));
      for (const auto& row : model->suggested) {
        auto t = tray_start_item(row);
        out.push_back(item(std::move(t.id), std::move(t.label), std::move(t.icon)));
      }
      out.push_back(separator());
    }

    before = out.size();
    for (const auto& row : model->recent) {
      auto t = tray_start_item(row);
      out.push_back(item(std::move(t.id), std::move(t.label), std::move(t.icon)));
    }
    if (!model->more.empty()) {
      // With no suggested or recent rows above, the submenu is the only way to start an activity
      // and is called "Start"; otherwise it continues those rows.
      TrayMenuEntry sub = labelled(EntryKind::submenu,
                                   model->recent.empty() && model->suggested.empty() ? "Start" : "More activities");
      for (const auto& row : model->more) sub.rows.push_back(tray_start_item(row));
      out.push_back(std::move(sub));
    }
    if (out.size() > before) out.push_back(separator());
  }
  out.push_back(item("show", "Show"));
  out.push_back(item("hide", "Hide"));
  out.push_back(item("quit", "Quit"));
  return out;
}

// The returned view points into kPomodoroWords and not into id, so it stays valid after the
// caller's string is gone.
std::optional<std::string_view> parse_tray_pomodoro(std::string_view id) {
  constexpr std::string_view prefix = "pomo:";
  if (!id.starts_with(prefix)) return std::nullopt;
  id.remove_prefix(prefix.size());
  for (auto word : kPomodoroWords)
    if (id == word) return word;
  return std::nullopt;
}

// Accepts "start" or "stop" with an activity id above zero: "start:42" gives start and 42, while
// "stop:0", "start:-3", "start:4x" and "pomo:skip" give nothing.
std::optional<TrayActionPayload> parse_tray_action(std::string_view id) {
  auto colon = id.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto kind = id.substr(0, colon);
  if (kind != "start" && kind != "stop") return std::nullopt;
  auto number = id.substr(colon + 1);
  if (number.empty()) return std::nullopt;
  // One optional sign, then ASCII digits only.
  bool negative = false;
  // The sign is taken off by hand because from_chars does not accept a plus; "start:+5" is read as
  // 5.
  if (number.front() == '+' || number.front() == '-') {
    negative = number.front() == '-';
    number.remove_prefix(1);
  }
  if (number.empty()) return std::nullopt;
  for (char c : number)
    if (c < '0' || c > '9') return std::nullopt;
  if (negative) return std::nullopt;  // zero or below, or not a number at all
  int64_t value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // Digits alone can still be too large: 9223372036854775808 is one above the int64_t maximum, so
  // from_chars reports an error and the id is refused.
  if (ec != std::errc() || end != number.data() + number.size() || value <= 0) return std::nullopt;
  return TrayActionPayload{std::string(kind), value};
}

nlohmann::json to_json(const TrayActionPayload& p) { return {{"kind", p.kind}, {"activityId", p.activity_id}}; }

}  // namespace tray
