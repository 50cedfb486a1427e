// Desktop notifications over org.freedesktop.Notifications. Permission is
// the desktop's business: it is always granted here.
#include <gio/gio.h>

#include "platform/ipc.h"
#include "platform/plugins.h"

namespace platform {
namespace {

constexpr int kTimeoutMs = 5000;

// Builds Notify's arguments in order: application name, 0 to replace no earlier notification, no
// icon, title, body, no actions, no hints, and -1 to leave the display time to the service. The
// null pointers become empty arrays. The result is a floating reference that the D-Bus call takes
// over.
GVariant* notify_parameters(const App& app, const std::string& title, const std::string& body) {
  return g_variant_new("(susssasa{sv}i)", app.ctx.package.name.c_str(), 0u, "", title.c_str(), body.c_str(), nullptr,
                       nullptr, -1);
}

// Takes over `error` and frees it, so callers must not touch it afterwards; null gives a fixed
// text.
std::string error_text(GError* error) {
  std::string text = error ? error->message : "the notification service failed";
  if (error) g_error_free(error);
  return text;
}

void notify_async(App& app, const std::string& title, const std::string& body, Responder respond) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) return respond(Outcome::failure(error_text(error)));
  // The C callback receives one plain pointer, so the responder moves to the heap until the answer
  // comes.
  auto* pending = new Responder(std::move(respond));
  g_dbus_connection_call(
      bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
      "Notify", notify_parameters(app, title, body), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Owns the responder from here on, so it is freed on the failure return as well as after
        // success.
        std::unique_ptr<Responder> done(static_cast<Responder*>(data));
        GError* e = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &e);
        if (!reply) return (*done)(Outcome::failure(error_text(e)));
        g_variant_unref(reply);
        (*done)(Outcome::success());
      },
      pending);
  // The pending call holds its own reference to the connection, so ours can go before the answer
  // arrives.
  g_object_unref(bus);
}

void handle(App& app, const Invocation& call, Responder respond) {
  const std::string_view command = command_part(call.command);
  // Permission queries are answered at once, without touching the bus or reading arguments.
  if (command == "is_permission_granted") return respond(Outcome::success(true));
  if (command == "request_permission") return respond(Outcome::success("granted"));
  if (command != "notify") return respond(Outcome::failure("Command " + call.command + " not found"));
  std::string title, body;
  // An ArgError from either level, `call.args` or the `options` object inside it, becomes the
  // failure answer and nothing is sent. A missing body is no error and counts as empty.
  try {
    const Args args(call.args, "notify");
    auto options = args.required<nlohmann::json>("options");
    const Args fields(options, "notify");
    title = fields.required<std::string>("title");
    body = fields.optional<std::string>("body").value_or("");
  } catch (const ArgError& e) {
    return respond(Outcome::failure(e.text));
  }
  notify_async(app, title, body, std::move(respond));
}

}  // namespace

std::optional<std::string> send_notification(const App& app, const std::string& title, const std::string& body) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) return error_text(error);
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                "org.freedesktop.Notifications", "Notify",
                                                notify_parameters(app, title, body), G_VARIANT_TYPE("(u)"),
                                                G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, &error);
  // Released before the reply is checked, so both returns below are covered.
  g_object_unref(bus);
  if (!reply) return error_text(error);
  g_variant_unref(reply);
  return std::nullopt;
}

Plugin notification_plugin() { return {"notification", {}, handle}; }

}  // namespace platform
