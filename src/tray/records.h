// The records of the tray commands' arguments, read strictly from JSON.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tray/state.h"

namespace tray {

struct TrayMenuRow {
  int64_t activity_id = 0;
  std::string name;
  std::optional<std::string> icon;  // base64 PNG
};

struct PomodoroRunning {
  std::string title;
  bool paused = false;
  bool can_add = false;
  bool can_remove = false;
};
struct PomodoroWaiting {
  std::string title;
};
struct PomodoroStart {};
using TrayPomodoroMenu = std::variant<PomodoroRunning, PomodoroWaiting, PomodoroStart>;

struct TrayMenuModel {
  std::vector<TrayMenuRow> running, suggested, recent, more;
  std::optional<std::string> clock;
  std::optional<TrayPomodoroMenu> pomodoro;
};

// Readers of non-null values; faults throw util::ReadError.
TrayMenuModel read_menu_model(const nlohmann::json& v);
TrayMenuRow read_menu_row(const nlohmann::json& v);
TrayPomodoroMenu read_pomodoro(const nlohmann::json& v);
TrayCountdownArg read_countdown(const nlohmann::json& v);

}  // namespace tray
