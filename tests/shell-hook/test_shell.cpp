// The real program (its start-up, its embedded export) with a command channel
// for tests, built only with the tests. When QUENLO_TEST_CHANNEL names an
// absolute path (a unix socket) or a loopback port, the shell answers there:
//   POST /evaluate {"script": BODY, "window": "main"}
//        runs BODY as the body of an async function in the window's page;
//        answers {"ok": true, "value": JSON} once its promise settles, or
//        {"ok": false, "error": TEXT}
//   GET  /window?label=main
//        {"xid", "x", "y", "width", "height", "visible", "uri", "background"}:
//        the X window id of the top-level window, the web view's place on the
//        screen and its background colour ("rgb(r,g,b)")
//   GET  /windows   {"labels": [...]}
// The channel opens once the window "main" exists, so a second launch, which
// hands over before any window is created, never opens one.
//
// QUENLO_TEST_INIT_SCRIPT names a file of script that runs at the start of
// every document of the top frame of every web view, before the page's own
// scripts (probes of first paint and the like).
#include <gdk/gdkx.h>
#include <gio/gunixsocketaddress.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "lib/startup.h"
#include "platform/app.h"

namespace {

using nlohmann::json;

void answer(SoupServerMessage* msg, int status, const json& body) {
  const std::string text = body.dump(-1, ' ', false, json::error_handler_t::replace);
  soup_server_message_set_status(msg, status, nullptr);
  soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, text.data(), text.size());
}

platform::WindowEntry* window_for(const char* label) {
  return platform::find_window(platform::instance(), label && *label ? label : "main");
}

struct Pending {
  SoupServerMessage* msg;
};

void evaluated(GObject* source, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!value) {
    answer(pending->msg, 200, {{"ok", false}, {"error", error ? error->message : "evaluation failed"}});
    if (error) g_error_free(error);
  } else {
    json out = nullptr;
    if (jsc_value_is_string(value)) {
      gchar* text = jsc_value_to_string(value);
      out = json::parse(text, nullptr, false);
      g_free(text);
      if (out.is_discarded()) out = nullptr;
    }
    answer(pending->msg, 200, {{"ok", true}, {"value", out}});
    g_object_unref(value);
  }
  soup_server_message_unpause(pending->msg);
  g_object_unref(pending->msg);
  delete pending;
}

void evaluate(SoupServerMessage* msg) {
  SoupMessageBody* body = soup_server_message_get_request_body(msg);
  GBytes* bytes = soup_message_body_flatten(body);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  json request = json::parse(data, data + size, nullptr, false);
  g_bytes_unref(bytes);
  if (!request.is_object() || !request.contains("script") || !request["script"].is_string()) {
    answer(msg, 400, {{"ok", false}, {"error", "expected {\"script\": TEXT}"}});
    return;
  }
  const std::string label = request.value("window", std::string("main"));
  platform::WindowEntry* entry = window_for(label.c_str());
  if (!entry || !entry->view) {
    answer(msg, 200, {{"ok", false}, {"error", "no window " + label}});
    return;
  }
  // The page turns the result into JSON text itself, so any value answers; a node answers as the
  // start of its markup.
  const std::string script =
      "const result = await (async () => {\n" + request["script"].get<std::string>() +
      "\n})();\nconst text = result === undefined ? undefined : JSON.stringify(result, (k, v) => "
      "v instanceof Node ? (v.outerHTML ?? v.nodeName).slice(0, 200) : v);\n"
      "return text === undefined ? 'null' : text;";
  soup_server_message_pause(msg);
  g_object_ref(msg);
  webkit_web_view_call_async_javascript_function(entry->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                  evaluated, new Pending{msg});
}

void describe_window(SoupServerMessage* msg, GHashTable* query) {
  const char* label = query ? static_cast<const char*>(g_hash_table_lookup(query, "label")) : nullptr;
  platform::WindowEntry* entry = window_for(label);
  if (!entry || !entry->window) {
    answer(msg, 404, {{"error", "no such window"}});
    return;
  }
  GtkWidget* top = GTK_WIDGET(entry->window);
  GtkWidget* view = GTK_WIDGET(entry->view);
  json out = {{"visible", static_cast<bool>(gtk_widget_get_visible(top))}, {"xid", nullptr}};
  GdkWindow* gdk_top = gtk_widget_get_window(top);
  if (gdk_top && GDK_IS_X11_WINDOW(gdk_top)) out["xid"] = static_cast<unsigned long>(gdk_x11_window_get_xid(gdk_top));
  int x = 0, y = 0;
  if (GdkWindow* gdk_view = gtk_widget_get_window(view)) {
    GtkAllocation a;
    gtk_widget_get_allocation(view, &a);
    gdk_window_get_origin(gdk_view, &x, &y);
    x += gtk_widget_get_has_window(view) ? 0 : a.x;
    y += gtk_widget_get_has_window(view) ? 0 : a.y;
  }
  out["x"] = x;
  out["y"] = y;
  out["width"] = gtk_widget_get_allocated_width(view);
  out["height"] = gtk_widget_get_allocated_height(view);
  GdkRGBA background;
  webkit_web_view_get_background_color(entry->view, &background);
  gchar* colour = gdk_rgba_to_string(&background);
  out["background"] = colour;
  g_free(colour);
  const gchar* uri = entry->view ? webkit_web_view_get_uri(entry->view) : nullptr;
  out["uri"] = uri ? uri : "";
  answer(msg, 200, out);
}

void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query, gpointer) {
  const char* method = soup_server_message_get_method(msg);
  if (std::strcmp(path, "/evaluate") == 0 && std::strcmp(method, "POST") == 0) return evaluate(msg);
  if (std::strcmp(path, "/window") == 0) return describe_window(msg, query);
  if (std::strcmp(path, "/windows") == 0) {
    json labels = json::array();
    for (const auto& w : platform::instance().windows) labels.push_back(w.label);
    return answer(msg, 200, {{"labels", labels}});
  }
  answer(msg, 404, {{"error", "unknown request"}});
}

bool listen(SoupServer* server, const std::string& where) {
  GError* error = nullptr;
  bool ok = false;
  if (!where.empty() && where[0] == '/') {
    g_unlink(where.c_str());
    GSocketAddress* address = g_unix_socket_address_new(where.c_str());
    GSocket* socket = g_socket_new(G_SOCKET_FAMILY_UNIX, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, &error);
    ok = socket && g_socket_bind(socket, address, TRUE, &error) && g_socket_listen(socket, &error) &&
         soup_server_listen_socket(server, socket, static_cast<SoupServerListenOptions>(0), &error);
    if (socket) g_object_unref(socket);
    g_object_unref(address);
  } else {
    const int port = std::atoi(where.c_str());
    ok = port > 0 && soup_server_listen_local(server, static_cast<guint>(port), SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
  }
  if (!ok) std::fprintf(stderr, "quenlo-test-shell: cannot open the channel at %s: %s\n", where.c_str(),
                        error ? error->message : "not a socket path or a port");
  if (error) g_error_free(error);
  return ok;
}

gboolean open_channel(gpointer data) {
  // The event loop runs only once the shell is built, so the instance exists.
  if (!platform::find_window(platform::instance(), "main")) return G_SOURCE_CONTINUE;
  SoupServer* server = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(server, nullptr, handle, nullptr, nullptr);
  if (!listen(server, static_cast<const char*>(data))) std::_Exit(102);
  std::fprintf(stderr, "quenlo-test-shell: channel open\n");
  return G_SOURCE_REMOVE;  // the server lives as long as the process
}

// A web view is realized when its window is shown, inside the call that created it and before
// the event loop serves the first request of its page, so a script added here runs on its first
// document.
gboolean add_init_script(GSignalInvocationHint*, guint, const GValue* params, gpointer data) {
  auto* widget = static_cast<GObject*>(g_value_get_object(&params[0]));
  if (!WEBKIT_IS_WEB_VIEW(widget) || g_object_get_data(widget, "quenlo-test-init")) return TRUE;
  g_object_set_data(widget, "quenlo-test-init", GINT_TO_POINTER(1));
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(widget));
  WebKitUserScript* script =
      webkit_user_script_new(static_cast<const char*>(data), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  return TRUE;
}

void install_init_script(const char* file) {
  gchar* text = nullptr;
  GError* error = nullptr;
  if (!g_file_get_contents(file, &text, nullptr, &error)) {
    std::fprintf(stderr, "quenlo-test-shell: cannot read %s: %s\n", file, error->message);
    std::_Exit(102);
  }
  // The signal exists once the class does; no display is opened here, so the start-up's own
  // order (the back-end fix before the toolkit) stands.
  g_type_class_ref(GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, add_init_script, text, nullptr);
}

}  // namespace

int main() {
  if (const char* where = std::getenv("QUENLO_TEST_CHANNEL"); where && *where) g_timeout_add(5, open_channel, g_strdup(where));
  if (const char* file = std::getenv("QUENLO_TEST_INIT_SCRIPT"); file && *file) install_init_script(file);
  shell::run();
}
