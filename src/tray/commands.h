// The tray's commands as the dispatcher calls them. Argument readers throw
// util::ReadError; the command bodies never fail unless they say so.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/app.h"
#include "tray/records.h"
#include "tray/state.h"

namespace tray {

// Rebuilds the menu of the tray icon "main" from the model (none: the fixed
// tail only). Nothing happens without a tray icon; a failed build keeps the
// old menu.
void set_tray_menu(platform::App& app, std::optional<TrayMenuModel> model);

// Whether the session bus has an owner of "org.kde.StatusNotifierWatcher".
bool tray_available();

// Stores the reading and wakes the ticker.
void set_tray_reading(platform::App& app, TrayReadingState& state, std::optional<double> started_at_ms,
                      uint32_t others, bool sum, std::optional<TrayCountdownArg> countdown);

// Shows a desktop notification; the error text when the notification
// service refused it.
std::optional<std::string> show_phase_notice(platform::App& app, const std::string& title, const std::string& body);

}  // namespace tray
