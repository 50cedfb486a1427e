// How an app view draws and what it shows before its page paints.
//
// Background: until the page's first frame the window and the web view show their own background,
// which would be the toolkit's off-white for a dark-theme user. They take the page's background
// instead: the theme colour the page announces (its "theme-color", the theme's background) is kept
// in the cache directory, so the next start has it from the first frame; before the page ever
// announced one, the system's dark preference decides.
//
// Compositing: QUENLO_HARDWARE_ACCELERATION = "never" | "always" (anything else: WebKit's default)
// sets the view's hardware acceleration policy, for diagnosis on machines whose GL misbehaves.
#include "platform/view_setup.h"

#include <glib/gstdio.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

// The theme backgrounds of the web user interface (light, dark).
constexpr const char* kLight = "#f9f9f9";
constexpr const char* kDark = "#1a1a2e";

std::string colour_file(const App& app) {
  gchar* path = g_build_filename(g_get_user_cache_dir(), app.ctx.config.identifier.c_str(), "theme-color", nullptr);
  std::string out(path);
  g_free(path);
  return out;
}

bool system_prefers_dark() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return false;
  gboolean dark = FALSE;
  gchar* theme = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme, nullptr);
  const bool named_dark = theme && g_str_has_suffix(theme, "-dark");
  g_free(theme);
  return dark || named_dark;
}

// The colour the page announced last time, when it is one we can read.
std::string stored_colour(const App& app) {
  gchar* text = nullptr;
  std::string out;
  if (g_file_get_contents(colour_file(app).c_str(), &text, nullptr, nullptr)) {
    GdkRGBA rgba;
    g_strstrip(text);
    if (gdk_rgba_parse(&rgba, text)) out = text;
  }
  g_free(text);
  return out;
}

void paint(GtkWindow* window, WebKitWebView* view, const GdkRGBA& rgba) {
  GdkRGBA opaque = rgba;
  opaque.alpha = 1;
  webkit_web_view_set_background_color(view, &opaque);
  gchar* colour = gdk_rgba_to_string(&opaque);
  gchar* css = g_strdup_printf("window { background-color: %s; }", colour);
  auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(window), "quenlo-background"));
  if (!provider) {
    provider = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_set_data_full(G_OBJECT(window), "quenlo-background", provider, g_object_unref);
  }
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  g_free(css);
  g_free(colour);
}

struct Watch {
  App* app;
  GtkWindow* window;
};

void on_theme_colour(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  GdkRGBA rgba;
  if (!webkit_web_view_get_theme_color(view, &rgba) || rgba.alpha == 0) return;
  paint(watch->window, view, rgba);
  rgba.alpha = 1;
  gchar* text = gdk_rgba_to_string(&rgba);
  // Written only when it changed; a failure costs the next start its first frame, nothing else.
  if (stored_colour(*watch->app) != text) {
    const std::string file = colour_file(*watch->app);
    gchar* dir = g_path_get_dirname(file.c_str());
    g_mkdir_with_parents(dir, 0700);
    g_free(dir);
    g_file_set_contents(file.c_str(), text, -1, nullptr);
  }
  g_free(text);
}

}  // namespace

void setup_view(App& app, GtkWindow* window, WebKitWebView* view, bool transparent) {
  if (const char* policy = std::getenv("QUENLO_HARDWARE_ACCELERATION")) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    if (std::strcmp(policy, "never") == 0)
      webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    else if (std::strcmp(policy, "always") == 0)
      webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  }
  if (transparent) return;  // a transparent window shows what lies behind it
  std::string colour = stored_colour(app);
  if (colour.empty()) colour = system_prefers_dark() ? kDark : kLight;
  GdkRGBA rgba;
  if (gdk_rgba_parse(&rgba, colour.c_str())) paint(window, view, rgba);
  g_signal_connect_data(view, "notify::theme-color", G_CALLBACK(on_theme_colour), new Watch{&app, window},
                        [](gpointer data, GClosure*) { delete static_cast<Watch*>(data); }, GConnectFlags(0));
}

}  // namespace platform
