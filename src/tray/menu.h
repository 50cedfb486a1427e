// The tray menu as data: the entries built from a model, the ids of their
// items, and the reading of those ids when an item is clicked.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tray/records.h"

namespace tray {

// An item with an id: id, label (already escaped), optional base64 icon.
struct RowTriple {
  std::string id;
  std::string label;
  std::optional<std::string> icon;
  bool operator==(const RowTriple&) const = default;
};

enum class EntryKind { item, check_item, header, disabled, separator, submenu };

struct TrayMenuEntry {
  EntryKind kind = EntryKind::item;
  std::string id;     // item, check_item
  std::string label;  // all but separator
  std::optional<std::string> icon;  // item
  bool checked = false;             // check_item
  std::vector<RowTriple> rows;      // submenu
};

// Doubles every "&" (the menu layer reads a single one as a mnemonic mark).
std::string tray_label(std::string_view text);
// What the menu shows for a label: "&&" as one "&", a lone "&" dropped.
std::string shown_label(std::string_view label);

RowTriple tray_start_item(const TrayMenuRow& row);

// The entries of the menu in order; no model gives "Show", "Hide", "Quit".
std::vector<TrayMenuEntry> collect_tray_entries(const TrayMenuModel* model);

// Click ids.
std::optional<std::string_view> parse_tray_pomodoro(std::string_view id);

struct TrayActionPayload {
  std::string kind;  // "start" or "stop"
  int64_t activity_id = 0;
};
std::optional<TrayActionPayload> parse_tray_action(std::string_view id);
nlohmann::json to_json(const TrayActionPayload& p);

}  // namespace tray
