// App windows by label: a top-level GTK window holding one web view on the
// shared web context.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <random>

#include "lib/crash_log.h"
#include "platform/app.h"
#include "platform/view_setup.h"
#include "platform/web_context.h"

namespace platform {
namespace {

// Each character takes four random bits, so the 32 digits hold 128 bits. create_window draws a new
// value for each window entry.
std::string random_secret() {
  std::random_device rd;
  static const char digits[] = "0123456789abcdef";
  std::string s(32, '0');
  for (auto& c : s) c = digits[rd() & 15];
  return s;
}

void on_destroy(GtkWidget* widget, gpointer data) {
  shell::guard("window destroyed", [&] { forget_window(*static_cast<App*>(data), GTK_WINDOW(widget)); });
}

// Sets the icon once per process; a call without pixels leaves the flag unset, so a later one can
// still succeed. The pixbuf uses icon.rgba without copying it, so the pixels must live as long as
// GTK keeps the icon. A row is width times 4 bytes, for example 128 for 32 pixels.
void set_default_icon(const context::Icon& icon) {
  static bool done = false;
  if (done || !icon.rgba) return;
  done = true;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                               icon.width * 4, nullptr, nullptr);
  gtk_window_set_default_icon(pixbuf);
  g_object_unref(pixbuf);
}

// GTK reads a minimum or maximum as a pair, so a missing half gets a value that does not limit: 0
// below, G_MAXSHORT above. A minimum width of 400 alone gives 400 by 0. The mask names the pairs
// that count.
void apply_size_hints(GtkWindow* window, const context::WindowDef& def) {
  GdkGeometry geometry{};
  int mask = 0;
  if (def.min_width || def.min_height) {
    geometry.min_width = static_cast<int>(def.min_width.value_or(0));
    geometry.min_height = static_cast<int>(def.min_height.value_or(0));
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (def.max_width || def.max_height) {
    geometry.max_width = static_cast<int>(def.max_width.value_or(G_MAXSHORT));
    geometry.max_height = static_cast<int>(def.max_height.value_or(G_MAXSHORT));
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(mask));
}

}  // namespace

WindowEntry* find_window(App& app, std::string_view label) {
  auto it = std::find_if(app.windows.begin(), app.windows.end(), [&](const WindowEntry& w) { return w.label == label; });
  return it == app.windows.end() ? nullptr : &*it;
}

WindowEntry* find_window(App& app, WebKitWebView* view) {
  auto it = std::find_if(app.windows.begin(), app.windows.end(), [&](const WindowEntry& w) { return w.view == view; });
  return it == app.windows.end() ? nullptr : &*it;
}

// Compares pointers and does not touch the window, which is already being torn down when
// on_destroy calls this. A window that is not in the list changes nothing.
void forget_window(App& app, GtkWindow* window) {
  std::erase_if(app.windows, [&](const WindowEntry& w) { return w.window == window; });
}

// Returns nothing on success, or the reason for a refusal. Both checks come before any widget is
// made, so a refused call leaves no half-built window. The shared context is created with the
// first window.
std::optional<std::string> create_window(App& app, const context::WindowDef& def) {
  if (def.label.empty()) return "window label must not be empty";
  if (find_window(app, def.label)) return "a window with the label `" + def.label + "` already exists";
  if (!app.web_context) setup_web_context(app);
  set_default_icon(app.ctx.default_icon);

  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_application(window, app.gtk);
  gtk_window_set_title(window, def.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(def.width), static_cast<int>(def.height));
  apply_size_hints(window, def);
  gtk_window_set_resizable(window, def.resizable);
  gtk_window_set_decorated(window, def.decorations);
  gtk_window_set_keep_above(window, def.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, def.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, def.skip_taskbar);
  // `focus` only says whether the window takes the focus when it appears; it
  // can always take it later (the panel's fields need the keyboard).
  gtk_window_set_focus_on_map(window, def.focus);
  // GTK 3 has no switch for the maximize button alone; window managers commonly leave it off
  // dialogs. A window of fixed size needs no such hint.
  if (!def.maximizable && def.resizable) gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  if (def.transparent) {
    GdkScreen* screen = gtk_window_get_screen(window);
    // The visual has to be chosen before the window is realized. A screen without an alpha visual
    // returns null, and the window keeps its normal one.
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(window), visual);
    gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
  }
  // Centering wins over a position, and a position counts only when both x and y are given.
  if (def.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  } else if (def.x && def.y) {
    gtk_window_move(window, static_cast<int>(*def.x), static_cast<int>(*def.y));
  }
  if (def.maximized) gtk_window_maximize(window);
  if (def.fullscreen) gtk_window_fullscreen(window);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Both properties can be set only at construction, hence g_object_new. The view holds its own
  // reference to the content manager, so ours is dropped afterwards.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context,
                                            "user-content-manager", content, nullptr));
  g_object_unref(content);
  if (def.transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  setup_view(app, window, view, def.transparent);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  // The entry must be in the list before ipc_attach_view receives it through back(), and the view
  // is attached before loading starts.
  app.windows.push_back({def.label, window, view, random_secret()});
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &app);
  ipc_attach_view(app, app.windows.back());

  webkit_web_view_load_uri(view, app_url(def.url).c_str());
  if (def.visible) {
    gtk_widget_show_all(GTK_WIDGET(window));
    if (def.focus) gtk_window_present(window);
  } else {
    // The "show" command later shows the window alone, and gtk_widget_show does not reach
    // children. The view is made visible now so that the window is not empty then.
    gtk_widget_show(GTK_WIDGET(view));
  }
  return std::nullopt;
}

}  // namespace platform
