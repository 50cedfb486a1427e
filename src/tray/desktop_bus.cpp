// Whether the desktop has a tray host, and the desktop notification of a
// phase end.
#include <gio/gio.h>

#include "platform/plugins.h"
#include "tray/commands.h"

namespace tray {

bool tray_available() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  bool owned = false;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner",
                                                g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  if (reply) {
    if (g_variant_n_children(reply) > 0) {
      GVariant* first = g_variant_get_child_value(reply, 0);
      if (g_variant_is_of_type(first, G_VARIANT_TYPE_BOOLEAN)) owned = g_variant_get_boolean(first);
      g_variant_unref(first);
    }
    g_variant_unref(reply);
  }
  g_object_unref(bus);
  return owned;
}

std::optional<std::string> show_phase_notice(platform::App& app, const std::string& title, const std::string& body) {
  // The notification facility registered at start-up; texts go as they came.
  return platform::send_notification(app, title, body);
}

}  // namespace tray
