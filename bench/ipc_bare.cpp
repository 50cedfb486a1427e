// The bare WebKit mechanism under the shell's IPC: a script message handler
// with reply that reads the message's text (as any handler must) and answers
// at once, driven by the same measuring page as the
// shell's round-trip benchmark (tests/acceptance/ipc/site/bench.js). Prints
// the page's figures as JSON and exits.
// Usage: bench_ipc_bare PATH/TO/bench.js
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The page sees the same call shape as in the shell: one message, one reply
// of JSON text.
constexpr const char* kShim = R"JS(
var B = { invoke: function (c, a) {
  return window.webkit.messageHandlers.bare.postMessage(c + "\n\n" + JSON.stringify(a))
    .then(function (r) { var v = JSON.parse(r); if (v[0]) return v[1]; throw v[1]; });
} };
function post(path, value) { return window.webkit.messageHandlers.done.postMessage(JSON.stringify(value)); }
)JS";

gboolean on_bare(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  // Read the message as any handler must (its text out of the script value), then answer.
  char* text = jsc_value_to_string(message);
  volatile size_t length = std::strlen(text);
  (void)length;
  g_free(text);
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), "[true,null]");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

gboolean on_done(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  char* text = jsc_value_to_string(message);
  std::printf("%s\n", text);
  std::fflush(stdout);
  g_free(text);
  JSCValue* answer = jsc_value_new_null(jsc_value_get_context(message));
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  gtk_main_quit();
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PATH/TO/bench.js\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1]);
  std::stringstream script;
  script << file.rdbuf();
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  gtk_init(&argc, &argv);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare", nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "done", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(on_bare), nullptr);
  g_signal_connect(content, "script-message-with-reply-received::done", G_CALLBACK(on_done), nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  const std::string html = std::string("<!doctype html><meta charset=utf-8><script>") + kShim + "</script><script>" +
                           script.str() + "</script>";
  webkit_web_view_load_html(view, html.c_str(), "http://localhost/");
  gtk_main();
  return 0;
}
