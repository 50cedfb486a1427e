// A fake desktop portal on the private session bus for the IPC tests:
// org.freedesktop.portal.FileChooser answers every SaveFile with
// SAVE_DIR/<the proposed name>, and org.freedesktop.portal.Settings reports
// org.freedesktop.appearance color-scheme as given; the network monitor and
// proxy resolver (which GLib asks through the portal too) report a full,
// direct connection. Every call is written as
// one line to standard output:
//   owned NAME
//   save TITLE<TAB>CURRENT_NAME<TAB>FILTERS   (FILTERS: name=pattern;pattern|…)
// Usage: quenlo-fake-portal SAVE_DIR COLOR_SCHEME
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// All four interfaces sit on one object path, and on_bus registers them in a loop. GDBus rejects
// calls that do not match these signatures, so on_call unpacks arguments without checking their
// types.
const char* kXml = R"(<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/>
    </method>
    <method name="SaveFile">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/>
    </method>
    <method name="ReadOne">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/>
    </method>
    <method name="ReadAll">
      <arg type="as" direction="in"/><arg type="a{sa{sv}}" direction="out"/>
    </method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.ProxyResolver">
    <method name="Lookup"><arg type="s" direction="in"/><arg type="as" direction="out"/></method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.NetworkMonitor">
    <method name="GetAvailable"><arg type="b" direction="out"/></method>
    <method name="GetMetered"><arg type="b" direction="out"/></method>
    <method name="GetConnectivity"><arg type="u" direction="out"/></method>
    <method name="GetStatus"><arg type="a{sv}" direction="out"/></method>
    <method name="CanReach">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="b" direction="out"/>
    </method>
    <signal name="changed"/>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)";

// Set by main before the loop starts and only read by the handlers afterwards.
std::string g_save_dir;
guint32 g_scheme = 0;

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// A missing key and a value that is not a string both give an empty result, the same as an empty
// value. The borrowed text is copied on return, so it outlives the options.
std::string lookup_string(GVariant* options, const char* key) {
  const gchar* value = nullptr;
  if (g_variant_lookup(options, key, "&s", &value) && value) return value;
  return {};
}

// Two filters, "PNG" with *.png and "JPEG" with *.jpg and *.jpeg, give
// "PNG=*.png|JPEG=*.jpg;*.jpeg". Absent filters, or filters of another type, give an empty string.
std::string describe_filters(GVariant* options) {
  GVariant* filters = g_variant_lookup_value(options, "filters", G_VARIANT_TYPE("a(sa(us))"));
  if (!filters) return {};
  std::string out;
  GVariantIter it;
  g_variant_iter_init(&it, filters);
  const gchar* name;
  GVariantIter* patterns;
  while (g_variant_iter_next(&it, "(&sa(us))", &name, &patterns)) {
    // Testing the output is enough here because an earlier filter has added at least "=". Patterns
    // need the separate flag below, since one may be empty.
    if (!out.empty()) out += "|";
    out += std::string(name) + "=";
    guint32 kind;
    const gchar* pattern;
    bool first = true;
    // The kind is read because the format must match the tuple, but it is left out of the
    // description.
    while (g_variant_iter_next(patterns, "(u&s)", &kind, &pattern)) {
      if (!first) out += ";";
      out += pattern;
      first = false;
    }
    // Each round of the outer loop hands over a new pattern iterator that the caller must free;
    // the name is only borrowed from filters.
    g_variant_iter_free(patterns);
  }
  g_variant_unref(filters);
  return out;
}

// What the later signal needs, kept past the end of the call. The strings are copies and bus is a
// counted reference; send_response releases it and deletes the struct.
struct PendingResponse {
  GDBusConnection* bus;
  std::string sender;
  std::string path;
  std::string uri;
};

gboolean send_response(gpointer data) {
  auto* r = static_cast<PendingResponse*>(data);
  GVariantBuilder results;
  g_variant_builder_init(&results, G_VARIANT_TYPE("a{sv}"));
  const gchar* uris[] = {r->uri.c_str(), nullptr};
  g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, -1));
  // Sent to the caller alone, from the request path it was given. Code 0 means success. No object
  // has to be registered at that path to emit from it. Building the tuple also consumes the
  // results builder.
  g_dbus_connection_emit_signal(r->bus, r->sender.c_str(), r->path.c_str(), "org.freedesktop.portal.Request",
                                "Response", g_variant_new("(ua{sv})", 0u, &results), nullptr);
  g_object_unref(r->bus);
  delete r;
  // The source must not run again, because its data has just been deleted.
  return G_SOURCE_REMOVE;
}

// Makes a new floating variant on each call, which the enclosing variant or tuple takes over.
GVariant* scheme_value() { return g_variant_new_uint32(g_scheme); }

// Dispatches on the interface first. The proxy, network and settings branches all return, so what
// reaches the end of the function is a FileChooser call.
void on_call(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar* interface, const gchar* method,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
  const std::string m = method;
  if (g_strcmp0(interface, "org.freedesktop.portal.ProxyResolver") == 0) {
    const gchar* direct[] = {"direct://", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", direct));
    return;
  }
  if (g_strcmp0(interface, "org.freedesktop.portal.NetworkMonitor") == 0) {
    // Always online with full connectivity.
    if (m == "GetAvailable" || m == "CanReach")
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", TRUE));
    else if (m == "GetMetered")
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    else if (m == "GetConnectivity")
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 4u));
    else
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new_parsed("({'available': <true>, 'metered': <false>, 'connectivity': <uint32 4>},)"));
    return;
  }
  if (g_strcmp0(interface, "org.freedesktop.portal.Settings") == 0) {
    if (m == "ReadAll") {
      // The empty dictionary needs its type written out, as none can be inferred from it; the
      // trailing comma makes the one-element tuple a reply requires.
      g_dbus_method_invocation_return_value(invocation, g_variant_new_parsed("(@a{sa{sv}} {},)"));
      return;
    }
    const gchar *ns, *key;
    g_variant_get(parameters, "(&s&s)", &ns, &key);
    if (g_strcmp0(ns, "org.freedesktop.appearance") != 0 || g_strcmp0(key, "color-scheme") != 0) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                                 "Requested setting not found");
      return;
    }
    // Read wraps the value in one more variant than ReadOne. With a scheme of 1, Read returns
    // <<uint32 1>> and ReadOne returns <uint32 1>.
    GVariant* value = m == "Read" ? g_variant_new_variant(scheme_value()) : scheme_value();
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
    return;
  }
  const gchar *parent, *title;
  GVariant* options;
  // The two strings are borrowed from parameters, but "@a{sv}" yields a new reference, released
  // below once the filters are described.
  g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
  const std::string name = lookup_string(options, "current_name");
  std::string token = lookup_string(options, "handle_token");
  if (token.empty()) token = "t";
  std::string who = sender + 1;  // ":1.23" -> "1_23"
  for (auto& c : who)
    if (c == '.') c = '_';
  // The portal convention lets a client work out this path and subscribe before it calls. Sender
  // ":1.23" with token "abc" gives a path ending in "request/1_23/abc".
  const std::string path = "/org/freedesktop/portal/desktop/request/" + who + "/" + token;
  say("save " + std::string(title) + "\t" + name + "\t" + describe_filters(options));
  g_variant_unref(options);
  // The reply goes out before the idle callback can emit Response, so the client has the request
  // path before the result arrives.
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
  gchar* uri = g_filename_to_uri((g_save_dir + "/" + (name.empty() ? "unnamed" : name)).c_str(), nullptr, nullptr);
  g_idle_add(send_response, new PendingResponse{G_DBUS_CONNECTION(g_object_ref(bus)), sender, path, uri ? uri : ""});
  g_free(uri);
}

GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar*, GError**, gpointer) {
  // The only property declared on these interfaces is version, so the property name is not
  // examined.
  return g_variant_new_uint32(g_strcmp0(interface, "org.freedesktop.portal.Settings") == 0 ? 2 : 3);  // NetworkMonitor: 3
}

void on_bus(GDBusConnection* bus, const gchar*, gpointer) {
  static const GDBusInterfaceVTable vtable = {on_call, on_get, nullptr, {}};
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kXml, nullptr);
  // The interface array ends with a null pointer.
  for (int i = 0; info->interfaces[i]; ++i)
    g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", info->interfaces[i], &vtable, nullptr,
                                      nullptr, nullptr);
  g_dbus_node_info_unref(info);
}

void on_name(GDBusConnection*, const gchar* name, gpointer) { say(std::string("owned ") + name); }
// Also reached when the name was never obtained, for example because another owner holds it.
void on_lost(GDBusConnection*, const gchar* name, gpointer) {
  say(std::string("lost ") + name);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SAVE_DIR COLOR_SCHEME\n", argv[0]);
    return 2;
  }
  g_save_dir = argv[1];
  // Text that is not a number becomes 0.
  g_scheme = static_cast<guint32>(std::atoi(argv[2]));
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name,
                 on_lost, nullptr, nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}
