// The system colour scheme: the desktop portal's org.freedesktop.appearance
// "color-scheme" (0 no preference, 1 dark, 2 light), read once and followed
// through SettingChanged. It sets the toolkit's dark preference, which the
// pages see as prefers-color-scheme; window frames follow set_theme instead.
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <optional>

#include "platform/ipc.h"

namespace platform {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

void apply(GVariant* value) {
  // Values arrive boxed once (ReadOne, SettingChanged) or twice (Read).
  GVariant* v = g_variant_ref(value);
  while (g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(v);
    g_variant_unref(v);
    v = inner;
  }
  GtkSettings* settings = gtk_settings_get_default();
  if (settings && g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) {
    // "No preference" brings back the toolkit's own setting.
    static std::optional<gboolean> own;
    if (!own) {
      gboolean dark = FALSE;
      g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
      own = dark;
    }
    const guint32 scheme = g_variant_get_uint32(v);
    const gboolean dark = scheme == 1 ? TRUE : scheme == 2 ? FALSE : *own;
    g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
  }
  g_variant_unref(v);
}

void on_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters, gpointer) {
  const gchar* ns = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
  if (g_strcmp0(ns, kNamespace) == 0 && g_strcmp0(key, kKey) == 0) apply(value);
  g_variant_unref(value);
}

void read_scheme(GDBusConnection* bus, const char* method) {
  g_dbus_connection_call(
      bus, kPortal, kPath, kSettings, method, g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        const bool read_one = data != nullptr;
        if (!reply) {
          // Older portals have only Read.
          if (read_one && g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD))
            read_scheme(G_DBUS_CONNECTION(source), "Read");
          g_error_free(error);
          return;
        }
        GVariant* value = g_variant_get_child_value(reply, 0);
        apply(value);
        g_variant_unref(value);
        g_variant_unref(reply);
      },
      g_strcmp0(method, "ReadOne") == 0 ? GINT_TO_POINTER(1) : nullptr);
}

}  // namespace

void watch_portal_color_scheme() {
  static bool started = false;
  if (started) return;
  started = true;
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, [](GObject*, GAsyncResult* result, gpointer) {
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    if (!bus) return;  // no session bus: the toolkit's own setting stands
    g_dbus_connection_signal_subscribe(bus, kPortal, kSettings, "SettingChanged", kPath, kNamespace,
                                       G_DBUS_SIGNAL_FLAGS_NONE, on_changed, nullptr, nullptr);
    read_scheme(bus, "ReadOne");
    // The connection stays for the life of the process.
  }, nullptr);
}

}  // namespace platform
