// The set-up step that runs once the main window exists, and the handler of
// a second launch.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/app.h"
#include "util/wake_channel.h"

namespace shell {

// Error text ends start-up ("Failed to setup app: " and the text).
std::optional<std::string> setup_app(platform::App& app, util::WakeReceiver wake);

// Runs in the first instance when another launch hands over.
void on_second_instance(platform::App& app, std::vector<std::string> argv, std::string cwd);

// Shows, unminimises and focuses the window "main" when it exists.
void show_main_window(platform::App& app);

}  // namespace shell
