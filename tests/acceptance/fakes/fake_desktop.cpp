// Fake desktop services for the shell's tray tests, on the private session
// bus: a StatusNotifierWatcher that accepts tray items, and a notification
// daemon. Every call is written as one line to standard output:
//   item SENDER SERVICE
//   notify APP<TAB>SUMMARY<TAB>BODY      (tabs, line feeds and backslashes escaped)
// Usage: quenlo-fake-desktop [--watcher] [--notifications]
#include <gio/gio.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// GDBus checks incoming calls against this description before a handler runs, and answers an
// undeclared method or wrong argument types with an error itself. That is why watcher_call can
// unpack its string unchecked; the two must change together.
const char* kWatcherXml = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

const char* kNotificationsXml = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>)";

// Kept in order of registration; a repeated registration adds a second entry.
std::vector<std::string> g_items;
// Starts at 1 because 0 in a Notify call means that nothing is replaced, so it cannot serve as an
// id.
guint32 g_next_notification = 1;

// Escaping the backslash as well keeps the result reversible: a tab becomes \t, while a backslash
// followed by the letter t becomes \\t. Any raw tab in a notify line is therefore a separator. The
// text must not be null.
std::string escaped(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '\\') out += "\\\\";
    else if (*p == '\t') out += "\\t";
    else if (*p == '\n') out += "\\n";
    else out += *p;
  }
  return out;
}

// Standard output to a pipe is block-buffered, so without the flush a waiting reader would not see
// the line yet.
void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void watcher_call(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                  GVariant* params, GDBusMethodInvocation* call, gpointer) {
  if (std::strcmp(method, "RegisterStatusNotifierItem") == 0) {
    const gchar* service = nullptr;
    g_variant_get(params, "(&s)", &service);
    // A service that starts with a slash is an object path on the caller's connection: ":1.7" with
    // "/StatusNotifierItem" gives ":1.7/StatusNotifierItem". For a bus name such as
    // "org.example.Item" the entry is just ":1.7".
    std::string item = std::string(sender) + (service[0] == '/' ? service : "");
    g_items.push_back(item);
    say(std::string("item ") + sender + " " + service);
    // The null destination makes this a broadcast, carrying the same string that the items
    // property lists.
    g_dbus_connection_emit_signal(bus, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                  "StatusNotifierItemRegistered", g_variant_new("(s)", item.c_str()), nullptr);
  }
  // A null value is sent as an empty tuple, which fits both methods since neither declares an
  // output. Registering a host does nothing more than this.
  g_dbus_method_invocation_return_value(call, nullptr);
}

GVariant* watcher_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                           gpointer) {
  if (std::strcmp(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (std::strcmp(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  GVariantBuilder b;
  // The type is given up front so that an empty g_items still ends as a valid empty string array.
  g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
  for (const auto& item : g_items) g_variant_builder_add(&b, "s", item.c_str());
  return g_variant_builder_end(&b);
}

void notifications_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* params, GDBusMethodInvocation* call, gpointer) {
  if (std::strcmp(method, "Notify") == 0) {
    const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    guint32 replaces = 0;
    // Arguments are picked by their position in the XML above. The "&s" strings are borrowed from
    // params and must not be freed.
    g_variant_get_child(params, 0, "&s", &app);
    g_variant_get_child(params, 1, "u", &replaces);
    g_variant_get_child(params, 2, "&s", &icon);
    g_variant_get_child(params, 3, "&s", &summary);
    g_variant_get_child(params, 4, "&s", &body);
    say("notify " + escaped(app) + "\t" + escaped(summary) + "\t" + escaped(body));
    // The id is used before it is raised, so the first reply is 1 and the next is 2.
    g_dbus_method_invocation_return_value(call, g_variant_new("(u)", g_next_notification++));
  } else if (std::strcmp(method, "GetCapabilities") == 0) {
    const gchar* caps[] = {"body", nullptr};
    g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", caps));
  } else if (std::strcmp(method, "GetServerInformation") == 0) {
    g_dbus_method_invocation_return_value(call, g_variant_new("(ssss)", "fake", "quenlo-tests", "1", "1.2"));
  } else {
    // CloseNotification ends here with an empty reply.
    g_dbus_method_invocation_return_value(call, nullptr);
  }
}

const GDBusInterfaceVTable kWatcherVtable = {watcher_call, watcher_property, nullptr, {}};
// No property getter is needed, as the notifications interface declares no properties.
const GDBusInterfaceVTable kNotificationsVtable = {notifications_call, nullptr, nullptr, {}};

struct Service {
  const char* name;
  const char* path;
  const char* xml;
  const GDBusInterfaceVTable* vtable;
};

// GDBus calls this once connected but before it requests the name, so the object is already
// registered when a client can first find the service by name.
void on_bus(GDBusConnection* bus, const gchar*, gpointer data) {
  auto* s = static_cast<Service*>(data);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(s->xml, nullptr);
  g_dbus_connection_register_object(bus, s->path, node->interfaces[0], s->vtable, nullptr, nullptr, nullptr);
  // The registration holds its own reference to the interface description, so the parsed tree can
  // be released here.
  g_dbus_node_info_unref(node);
}

void on_name(GDBusConnection*, const gchar* name, gpointer) { say(std::string("owned ") + name); }
// Also called when the name could not be taken at all or the bus could not be reached, so a failed
// start ends with status 2 instead of hanging.
void on_lost(GDBusConnection*, const gchar* name, gpointer) {
  say(std::string("lost ") + name);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  // The address of this object is handed to GDBus as callback data and used later from the main
  // loop, hence static storage.
  static Service watcher{"org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", kWatcherXml, &kWatcherVtable};
  static Service notifications{"org.freedesktop.Notifications", "/org/freedesktop/Notifications", kNotificationsXml,
                               &kNotificationsVtable};
  for (int i = 1; i < argc; ++i) {
    Service* s = std::strcmp(argv[i], "--watcher") == 0         ? &watcher
                 : std::strcmp(argv[i], "--notifications") == 0 ? &notifications
                                                                : nullptr;
    if (!s) {
      std::fprintf(stderr, "usage: %s [--watcher] [--notifications]\n", argv[0]);
      return 2;
    }
    // Returns at once; the callbacks arrive after the loop below starts. Giving both flags claims
    // both names on the same bus.
    g_bus_own_name(G_BUS_TYPE_SESSION, s->name, G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name, on_lost, s, nullptr);
  }
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}
