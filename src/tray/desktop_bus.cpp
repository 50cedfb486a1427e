// The tray's two session-bus calls: whether a tray host is there, and the
// desktop notification of a phase end.
#include <gio/gio.h>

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
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    std::string text = error ? error->message : "no session bus";
    g_clear_error(&error);
    return text;
  }
  GVariantBuilder actions, hints;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  GVariant* args = g_variant_new("(susssasa{sv}i)", app.ctx.config.product_name.c_str(), 0u, "", title.c_str(),
                                 body.c_str(), &actions, &hints, -1);
  // A notification service that does not answer must not hold the window
  // toolkit for long.
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                "org.freedesktop.Notifications", "Notify", args, G_VARIANT_TYPE("(u)"),
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  g_object_unref(bus);
  if (!reply) {
    if (error) g_dbus_error_strip_remote_error(error);
    std::string text = error ? error->message : "the notification was not shown";
    g_clear_error(&error);
    return text;
  }
  g_variant_unref(reply);
  return std::nullopt;
}

}  // namespace tray
