// The in-app sign-in window: an outside sign-in page in a window of its own,
// whose redirect to the caller's prefix is reported to the pages and ends
// the window.
//
// The window's view lives in a web context of its own, with none of the
// app's schemes and no bridge, so the outside page can reach no command.
#include <glib.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

#include "oauth/commands.h"
#include "platform/ipc.h"

namespace oauth {
namespace {

constexpr const char* kInterceptKey = "quenlo-oauth-intercept";

// The navigation handler's state, fixed when the window is built.
struct Intercept {
  std::string prefix;
  std::string label;
  platform::App* app;
  bool reported = false;  // a matching navigation was refused; the window is going
};

gboolean destroy_later(gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
  g_object_unref(window);
  return G_SOURCE_REMOVE;
}

// Sends the address to all windows and asks for the window to be destroyed
// (not closed: no close request is raised).
void report(Intercept& s, const std::string& uri) {
  s.reported = true;
  try {
    platform::emit_all(*s.app, "oauth-webview-callback", uri);
  } catch (...) {
  }
  if (auto* entry = platform::find_window(*s.app, s.label)) {
    g_idle_add(destroy_later, g_object_ref(entry->window));
  }
}

bool matches(const Intercept& s, const char* uri) { return uri && std::string_view(uri).starts_with(s.prefix); }

// The window's navigation handler: true allows the navigation; a match with
// the prefix is reported, the window asked to go, and the navigation refused.
bool intercept_oauth_redirect(Intercept& s, const char* uri) {
  if (!matches(s, uri)) return true;
  report(s, uri);
  return false;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  try {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (intercept_oauth_redirect(*static_cast<Intercept*>(data), uri)) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

// A server redirect that the navigation decision did not see: stop the load
// before the redirect's target is shown.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_REDIRECTED) return;
  try {
    auto* s = static_cast<Intercept*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    if (s->reported || !matches(*s, uri)) return;
    webkit_web_view_stop_loading(view);
    intercept_oauth_redirect(*s, uri);
  } catch (...) {
  }
}

void on_window_destroy(GtkWidget* window, gpointer app) {
  try {
    platform::forget_window(*static_cast<platform::App*>(app), GTK_WINDOW(window));
  } catch (...) {
  }
}

std::optional<std::string> build_window(platform::App& app, const std::string& url, const std::string& prefix,
                                        const std::string& label, const std::string& title) {
  // The same refusals as the app's own windows.
  if (label.empty()) return "window label must not be empty";
  if (platform::find_window(app, label)) return "a window with the label `" + label + "` already exists";

  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  g_object_unref(context);  // the view keeps it
  g_object_set_data_full(G_OBJECT(view), kInterceptKey, new Intercept{prefix, label, &app},
                         [](gpointer p) { delete static_cast<Intercept*>(p); });
  gpointer state = g_object_get_data(G_OBJECT(view), kInterceptKey);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), state);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), state);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), 500, 700);
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  if (app.gtk) gtk_window_set_application(GTK_WINDOW(window), app.gtk);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), &app);
  app.windows.push_back(platform::WindowEntry{label, GTK_WINDOW(window), view, {}});
  // Pages hear its close request (the user closing it) and its end, as for
  // any window; its own page gets no bridge.
  platform::attach_window_events(app, app.windows.back());

  webkit_web_view_load_uri(view, url.c_str());
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  return std::nullopt;
}

}  // namespace

void open_oauth_webview(platform::App& app, std::string url, std::string redirect_prefix, std::string label,
                        std::string title, platform::Responder respond) {
  GError* error = nullptr;
  GUri* parsed = g_uri_parse(url.c_str(), G_URI_FLAGS_PARSE_RELAXED, &error);
  if (!parsed) {
    std::string text = error ? error->message : "invalid URL";
    g_clear_error(&error);
    respond(platform::Outcome::failure(std::move(text)));
    return;
  }
  g_uri_unref(parsed);

  auto build = [&app, url = std::move(url), prefix = std::move(redirect_prefix), label = std::move(label),
                title = std::move(title), respond]() {
    std::optional<std::string> failure;
    try {
      failure = build_window(app, url, prefix, label, title);
    } catch (const std::exception& e) {
      failure = std::string("the sign-in window could not be created: ") + e.what();
    }
    respond(failure ? platform::Outcome::failure(*failure) : platform::Outcome::success(nullptr));
  };
  if (g_main_context_is_owner(g_main_context_default())) build();
  else platform::run_on_main(std::move(build));
}

}  // namespace oauth
