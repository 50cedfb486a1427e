// The platform plugins start-up registers, in this order: notifications,
// single instance (Builder::single_instance), start with the desktop
// session, dialogs, file system.
#pragma once

#include <optional>
#include <string>

#include "platform/app.h"

namespace platform {

Plugin notification_plugin();
Plugin autostart_plugin();
Plugin dialog_plugin();
Plugin fs_plugin();

// Shows one desktop notification over org.freedesktop.Notifications on the
// session bus (waits at most 5 s for the answer); the error text when the
// bus or the notification service fails. Any thread.
std::optional<std::string> send_notification(const App& app, const std::string& title, const std::string& body);

// The autostart entry of the program ($XDG_CONFIG_HOME/autostart/NAME.desktop)
// and its contents: the program itself, with no arguments.
std::string autostart_entry_path(const App& app);
std::string autostart_entry(const App& app, const std::string& executable);

}  // namespace platform
