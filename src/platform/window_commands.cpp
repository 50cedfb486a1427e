// Window commands by target label ("plugin:window|…" with `label` in the
// arguments), new app windows ("plugin:webview|create_webview_window") and
// the window events the pages hear. Positions and sizes are logical pixels.
#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <utility>

#include "lib/crash_log.h"
#include "platform/ipc.h"
#include "platform/web_context.h"

namespace platform {
namespace {

constexpr const char* kCloseRequested = "quenlo://close-requested";
constexpr const char* kMoved = "quenlo://moved";
constexpr const char* kResized = "quenlo://resized";
constexpr const char* kFocus = "quenlo://focus";
constexpr const char* kDestroyed = "quenlo://destroyed";
// Keys of the data hung on the GTK window itself: the last reported Geometry, and the id of the
// timer that waits for a close answer. Both values are freed through their destroy notifies when
// the window goes.
constexpr const char* kGeometryKey = "quenlo-last-geometry";
constexpr const char* kCloseFallbackKey = "quenlo-close-fallback";
// How long a page that listens for close requests has to answer one.
constexpr guint kCloseAnswerMs = 2000;

// Throws ArgError for an unknown label, so callers run it where a throw is turned into an answer.
// The reference points into app.windows and is good only until that entry is removed.
WindowEntry& target_window(App& app, const Args& args) {
  auto label = args.required<std::string>("label");
  WindowEntry* entry = find_window(app, label);
  if (!entry || !entry->window) throw ArgError{"window `" + label + "` not found"};
  return *entry;
}

// A mapped window is measured with the window manager's frame around it. Before that there is no
// frame to measure, so GTK's own position and size stand in, and the numbers can change once the
// window appears.
GdkRectangle outer_rect(GtkWindow* window) {
  GdkRectangle rect{};
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk && gtk_widget_get_mapped(GTK_WIDGET(window))) {
    gdk_window_get_frame_extents(gdk, &rect);
  } else {
    gtk_window_get_position(window, &rect.x, &rect.y);
    gtk_window_get_size(window, &rect.width, &rect.height);
  }
  return rect;
}

struct Point {
  double x, y;
};
struct Extent {
  double width, height;
};

Point read_point(const nlohmann::json& v) {
  util::RecordFields f(v, "struct Position", 2, 2);
  return {f.required<double>("x", 0), f.required<double>("y", 1)};
}

Extent read_extent(const nlohmann::json& v) {
  util::RecordFields f(v, "struct Size", 2, 2);
  return {f.required<double>("width", 0), f.required<double>("height", 1)};
}

// Names match exactly, including case: "NorthEast" is found, "northeast" throws ReadError with the
// list of accepted names.
GdkWindowEdge read_edge(const nlohmann::json& v) {
  static const std::pair<const char*, GdkWindowEdge> edges[] = {
      {"East", GDK_WINDOW_EDGE_EAST},           {"North", GDK_WINDOW_EDGE_NORTH},
      {"NorthEast", GDK_WINDOW_EDGE_NORTH_EAST}, {"NorthWest", GDK_WINDOW_EDGE_NORTH_WEST},
      {"South", GDK_WINDOW_EDGE_SOUTH},          {"SouthEast", GDK_WINDOW_EDGE_SOUTH_EAST},
      {"SouthWest", GDK_WINDOW_EDGE_SOUTH_WEST}, {"West", GDK_WINDOW_EDGE_WEST}};
  auto name = util::read<std::string>(v);
  for (const auto& [n, edge] : edges)
    if (name == n) return edge;
  throw util::ReadError{"unknown variant `" + name + "`, expected one of `East`, `North`, `NorthEast`, `NorthWest`, "
                        "`South`, `SouthEast`, `SouthWest`, `West`"};
}

std::optional<std::string> read_theme(const nlohmann::json& v) {
  auto name = util::read<std::string>(v);
  if (name != "light" && name != "dark") throw util::ReadError{"unknown variant `" + name + "`, expected `light` or `dark`"};
  return name;
}

// The button press that started the drag: the view's latest one, else the
// pointer as it is now.
struct Press {
  int button = 1;
  int x = 0, y = 0;
  guint32 time = GDK_CURRENT_TIME;
};

// GTK hands the button, root coordinates and time to the window manager, which takes over the drag
// from that press. Without a recorded press the defaults stay: button 1 and GDK_CURRENT_TIME, with
// the pointer's present position, or 0,0 when the display has no seat or pointer.
Press current_press(WindowEntry& entry) {
  Press p;
  ViewIpc* ipc = view_ipc(entry.view);
  if (ipc && ipc->last_press) {
    const auto& b = ipc->last_press->button;
    p.button = static_cast<int>(b.button);
    p.x = static_cast<int>(b.x_root);
    p.y = static_cast<int>(b.y_root);
    p.time = b.time;
    return p;
  }
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(entry.window));
  if (GdkSeat* seat = gdk_display_get_default_seat(display))
    if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) gdk_device_get_position(pointer, nullptr, &p.x, &p.y);
  return p;
}

void apply_theme(GtkWindow* window, const std::optional<std::string>& theme) {
#ifdef GDK_WINDOWING_X11
  // Only the frame's variant: the toolkit-wide dark preference also drives
  // the pages' prefers-color-scheme and is left to the system.
  gtk_widget_realize(GTK_WIDGET(window));
  // Realizing the window first gives it a GdkWindow even if it was never shown. On a display other
  // than X11 the call changes nothing. A null variant removes an earlier choice.
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk && GDK_IS_X11_WINDOW(gdk)) gdk_x11_window_set_theme_variant(gdk, theme ? const_cast<char*>(theme->c_str()) : nullptr);
#endif
}

// The work area is the part of the monitor that panels and docks leave free, so it can be smaller
// than the size and start at another position. A monitor without a model name gets a JSON null.
nlohmann::json monitor_json(GdkMonitor* monitor) {
  GdkRectangle g, w;
  gdk_monitor_get_geometry(monitor, &g);
  gdk_monitor_get_workarea(monitor, &w);
  const char* model = gdk_monitor_get_model(monitor);
  return {{"name", model ? nlohmann::json(model) : nlohmann::json(nullptr)},
          {"position", {{"x", g.x}, {"y", g.y}}},
          {"size", {{"width", g.width}, {"height", g.height}}},
          {"workArea", {{"position", {{"x", w.x}, {"y", w.y}}}, {"size", {{"width", w.width}, {"height", w.height}}}}},
          {"scaleFactor", gdk_monitor_get_scale_factor(monitor)}};
}

using WindowOp = Outcome (*)(App&, WindowEntry&, const Args&);

// Operations on one window, looked up by exact name in window_command. Each gets an entry that
// target_window has already checked, so w.window is not null on entry. The lambdas capture
// nothing, which lets them be plain function pointers; what they need comes in as parameters.
const std::pair<std::string_view, WindowOp> kWindowOps[] = {
    {"show", [](App&, WindowEntry& w, const Args&) {
       gtk_widget_show(GTK_WIDGET(w.window));
       return Outcome::success();
     }},
    {"hide", [](App&, WindowEntry& w, const Args&) {
       gtk_widget_hide(GTK_WIDGET(w.window));
       return Outcome::success();
     }},
    {"unminimize", [](App&, WindowEntry& w, const Args&) {
       gtk_window_deiconify(w.window);
       return Outcome::success();
     }},
    {"set_focus", [](App&, WindowEntry& w, const Args&) {
       gtk_window_present(w.window);
       return Outcome::success();
     }},
    {"set_theme", [](App&, WindowEntry& w, const Args& a) {
       // read_theme's result is itself wrapped in an optional, since it already returns one.
       // value_or folds an empty outer optional into "no theme", which apply_theme passes on as
       // null.
       apply_theme(w.window, a.optional_with("value", read_theme).value_or(std::nullopt));
       return Outcome::success();
     }},
    {"set_always_on_top", [](App&, WindowEntry& w, const Args& a) {
       gtk_window_set_keep_above(w.window, a.required<bool>("value"));
       return Outcome::success();
     }},
    {"set_position", [](App&, WindowEntry& w, const Args& a) {
       auto p = a.required_with("value", read_point);
       // The casts cut toward zero: 10.9 becomes 10 and -10.9 becomes -10.
       gtk_window_move(w.window, static_cast<int>(p.x), static_cast<int>(p.y));
       return Outcome::success();
     }},
    {"set_size", [](App&, WindowEntry& w, const Args& a) {
       auto s = a.required_with("value", read_extent);
       // GTK requires a width and height above zero, so a value such as 0.4, cut to 0 by the cast,
       // is raised to 1.
       gtk_window_resize(w.window, std::max(1, static_cast<int>(s.width)), std::max(1, static_cast<int>(s.height)));
       return Outcome::success();
     }},
    {"set_fullscreen", [](App&, WindowEntry& w, const Args& a) {
       if (a.required<bool>("value"))
         gtk_window_fullscreen(w.window);
       else
         gtk_window_unfullscreen(w.window);
       return Outcome::success();
     }},
    {"outer_position", [](App&, WindowEntry& w, const Args&) {
       auto r = outer_rect(w.window);
       return Outcome::success({{"x", r.x}, {"y", r.y}});
     }},
    {"outer_size", [](App&, WindowEntry& w, const Args&) {
       auto r = outer_rect(w.window);
       return Outcome::success({{"width", r.width}, {"height", r.height}});
     }},
    {"scale_factor", [](App&, WindowEntry& w, const Args&) {
       return Outcome::success(gtk_widget_get_scale_factor(GTK_WIDGET(w.window)));
     }},
    {"start_dragging", [](App&, WindowEntry& w, const Args&) {
       auto p = current_press(w);
       gtk_window_begin_move_drag(w.window, p.button, p.x, p.y, p.time);
       return Outcome::success();
     }},
    {"start_resize_dragging", [](App&, WindowEntry& w, const Args& a) {
       auto edge = a.required_with("value", read_edge);
       auto p = current_press(w);
       gtk_window_begin_resize_drag(w.window, edge, p.button, p.x, p.y, p.time);
       return Outcome::success();
     }},
    {"internal_toggle_maximize", [](App&, WindowEntry& w, const Args&) {
       // A window of fixed size is left as it is, and the call still succeeds.
       if (gtk_window_get_resizable(w.window)) {
         if (gtk_window_is_maximized(w.window))
           gtk_window_unmaximize(w.window);
         else
           gtk_window_maximize(w.window);
       }
       return Outcome::success();
     }},
    {"close", [](App&, WindowEntry& w, const Args&) {
       // Like the title bar's button: the close request may be vetoed.
       gtk_window_close(w.window);
       return Outcome::success();
     }},
    {"destroy", [](App&, WindowEntry& w, const Args&) {
       // This skips the delete-event, so the page is not asked. The destroy handler connected in
       // create_window removes the entry from app.windows during this call, so w must not be used
       // after it.
       gtk_widget_destroy(GTK_WIDGET(w.window));
       return Outcome::success();
     }},
};

std::optional<double> number(const Args& a, std::string_view key) { return a.optional<double>(key); }

// Turns the page's options into the definition create_window takes. Only the label is required; a
// missing size or flag keeps the default that WindowDef starts with. The minimum, maximum and
// position fields stay empty when they are not given, and create_window reads that as no limit or
// no fixed place.
context::WindowDef read_window_def(const nlohmann::json& options, const std::string& command) {
  if (!options.is_object()) throw ArgError{invalid_args_text("options", command, "invalid type: " + util::describe(options) + ", expected a map")};
  const Args a(options, command);
  context::WindowDef def;
  def.label = a.required<std::string>("label");
  def.url = a.with_default<std::string>("url", "index.html");
  // A relative page such as "settings.html" has no "://" and passes, to be completed by app_url
  // later. A full URL has to lie on the app origin. The test is needed here because app_url
  // returns any URL of the app scheme unchanged without looking at its host.
  if (def.url.find("://") != std::string::npos && !is_app_uri(def.url))
    throw ArgError{invalid_args_text("url", command, "only pages of the app can open in an app window")};
  def.title = a.with_default<std::string>("title", "");
  def.width = number(a, "width").value_or(def.width);
  def.height = number(a, "height").value_or(def.height);
  def.min_width = number(a, "minWidth");
  def.min_height = number(a, "minHeight");
  def.max_width = number(a, "maxWidth");
  def.max_height = number(a, "maxHeight");
  def.x = number(a, "x");
  def.y = number(a, "y");
  def.center = a.with_default<bool>("center", def.center);
  def.resizable = a.with_default<bool>("resizable", def.resizable);
  def.maximizable = a.with_default<bool>("maximizable", def.maximizable);
  def.decorations = a.with_default<bool>("decorations", def.decorations);
  def.transparent = a.with_default<bool>("transparent", def.transparent);
  def.always_on_top = a.with_default<bool>("alwaysOnTop", def.always_on_top);
  def.skip_taskbar = a.with_default<bool>("skipTaskbar", def.skip_taskbar);
  def.focus = a.with_default<bool>("focus", def.focus);
  def.visible = a.with_default<bool>("visible", def.visible);
  def.shadow = a.with_default<bool>("shadow", def.shadow);
  return def;
}

// Window signals.

struct Geometry {
  // While known is false there is nothing to compare with, so the first configure event reports
  // both position and size.
  GdkRectangle rect{};
  bool known = false;
};

// A page listens for a window's close requests only to keep the window in the tray: it answers by
// hiding the window, or by destroying it when the setting has just been turned off. A page that hangs
// (a busy script, a handler that never settles) must not make the window unclosable, so a request left
// unanswered for 2 s hides the window as the page would have, and the tray's "Show" brings it back.
void cancel_close_fallback(gpointer data) {
  // Destroy notify of kCloseFallbackKey: it runs whenever that data is cleared or the window is
  // finalized. An id of 0 marks a timer that has already fired and must not be removed again.
  auto* source = static_cast<guint*>(data);
  if (*source) g_source_remove(*source);
  delete source;
}

// Timer callback for a close request nobody answered. The widget pointer is valid here because
// destroying the window cancels the timer first. The guard keeps exceptions from passing into
// GLib.
gboolean close_unanswered(gpointer data) {
  auto* widget = static_cast<GtkWidget*>(data);
  shell::guard("unanswered close request", [&] {
    // The id is zeroed before the data is cleared, because clearing runs cancel_close_fallback,
    // which would otherwise remove the very source that is being dispatched. G_SOURCE_REMOVE at
    // the end takes care of that source.
    if (auto* source = static_cast<guint*>(g_object_get_data(G_OBJECT(widget), kCloseFallbackKey))) *source = 0;
    g_object_set_data(G_OBJECT(widget), kCloseFallbackKey, nullptr);
    if (!gtk_widget_get_visible(widget)) return;
    std::string label = "?";
    for (const auto& w : instance().windows)
      if (GTK_WIDGET(w.window) == widget) label = w.label;
    g_warning("the page of window \"%s\" did not answer its close request within %u ms: hiding the window",
              label.c_str(), kCloseAnswerMs);
    gtk_widget_hide(widget);
  });
  return G_SOURCE_REMOVE;
}

// Starts the countdown for one close request. A second request while the first is waiting does not
// extend it: with clicks at 0 s and 1.5 s, the window is still hidden at 2 s.
void await_close_answer(GtkWidget* widget) {
  if (g_object_get_data(G_OBJECT(widget), kCloseFallbackKey)) return;  // one request is already waiting
  // The pending source goes with the window (destroyed) or with its answer (hidden).
  g_object_set_data_full(G_OBJECT(widget), kCloseFallbackKey, new guint(g_timeout_add(kCloseAnswerMs, close_unanswered, widget)),
                         cancel_close_fallback);
}

// Hiding counts as the page's answer. Setting the data to null runs cancel_close_fallback, which
// stops the timer. After a timeout the data is already null and nothing more happens.
void on_hidden(GtkWidget* widget, gpointer) { g_object_set_data(G_OBJECT(widget), kCloseFallbackKey, nullptr); }

// Returning FALSE lets GTK go on and destroy the window; TRUE keeps it and leaves the decision to
// the page. A window without an entry or a listener closes at once, and so does one where sending
// the event throws, so an error here cannot keep a window open.
gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
  try {
    auto& app = *static_cast<App*>(data);
    WindowEntry* entry = nullptr;
    for (auto& w : app.windows)
      if (GTK_WIDGET(w.window) == widget) entry = &w;
    if (!entry || !has_listener(kCloseRequested, entry->label)) return FALSE;
    // A page watches this window: it decides, and destroys the window unless it keeps it.
    emit_to(app, entry->label, kCloseRequested, nullptr);
    await_close_answer(widget);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

// Finds the entry by widget on every signal rather than keeping a pointer from connection time,
// since entries come and go while windows live. Null means that the window is no longer in the
// list, and the handlers then send nothing.
const WindowEntry* entry_of(App& app, GtkWidget* widget) {
  for (auto& w : app.windows)
    if (GTK_WIDGET(w.window) == widget) return &w;
  return nullptr;
}

// GTK also sends this event when nothing the pages care about has changed, so the rectangle is
// compared with the last one. Going from 100,100 at 800 by 600 to 120,100 at the same size sends
// kMoved alone. FALSE lets GTK's own handling continue.
gboolean on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  try {
    auto& app = *static_cast<App*>(data);
    const WindowEntry* entry = entry_of(app, widget);
    auto* last = static_cast<Geometry*>(g_object_get_data(G_OBJECT(widget), kGeometryKey));
    if (!entry || !last) return FALSE;
    GdkRectangle now = outer_rect(GTK_WINDOW(widget));
    const bool moved = !last->known || now.x != last->rect.x || now.y != last->rect.y;
    const bool resized = !last->known || now.width != last->rect.width || now.height != last->rect.height;
    // Stored before the events go out, so the next comparison starts from this rectangle even if
    // sending throws.
    last->rect = now;
    last->known = true;
    if (moved) emit_to(app, entry->label, kMoved, {{"x", now.x}, {"y", now.y}});
    if (resized) emit_to(app, entry->label, kResized, {{"width", now.width}, {"height", now.height}});
  } catch (...) {
  }
  return FALSE;
}

// Connected to both focus-in-event and focus-out-event; event->in tells them apart and becomes the
// true or false payload.
gboolean on_focus(GtkWidget* widget, GdkEventFocus* event, gpointer data) {
  try {
    auto& app = *static_cast<App*>(data);
    if (const WindowEntry* entry = entry_of(app, widget)) emit_to(app, entry->label, kFocus, event->in != 0);
  } catch (...) {
  }
  return FALSE;
}

// Carries its own copy of the label, because the WindowEntry is already gone from app.windows when
// on_destroyed runs. The signal connection owns the note and deletes it when the handler is
// disconnected.
struct DestroyNote {
  App* app;
  std::string label;
};

void on_destroyed(GtkWidget*, gpointer data) {
  auto* note = static_cast<DestroyNote*>(data);
  try {
    emit_to(*note->app, note->label, kDestroyed, note->label);
  } catch (...) {
  }
}

}  // namespace

// Hooks up one window; calling it twice for the same window would send its events twice. The entry
// is read only during this call, while the App's address is kept by the handlers and must stay
// valid as long as the window does.
void attach_window_events(App& app, WindowEntry& entry) {
  GtkWidget* window = GTK_WIDGET(entry.window);
  if (!window) return;
  g_object_set_data_full(G_OBJECT(window), kGeometryKey, new Geometry{}, [](gpointer p) { delete static_cast<Geometry*>(p); });
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &app);
  g_signal_connect(window, "hide", G_CALLBACK(on_hidden), nullptr);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), &app);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus), &app);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus), &app);
  // G_CONNECT_AFTER puts this behind the ordinary destroy handler of create_window, whichever was
  // connected first. Pages that hear kDestroyed and ask for the window list therefore no longer
  // find this label in it.
  g_signal_connect_data(window, "destroy", G_CALLBACK(on_destroyed), new DestroyNote{&app, entry.label},
                        [](gpointer p, GClosure*) { delete static_cast<DestroyNote*>(p); }, G_CONNECT_AFTER);
}

// Returns false, without calling respond, when the name is not a window command. The two list
// commands come first because they concern no single window and need no label; the rest go through
// kWindowOps.
bool window_command(App& app, const Invocation& call, std::string_view command, const Responder& respond) {
  const Args args(call.args, std::string(command));
  if (command == "get_all_windows") {
    nlohmann::json labels = nlohmann::json::array();
    for (const auto& w : app.windows) labels.push_back(w.label);
    respond(Outcome::success(std::move(labels)));
    return true;
  }
  if (command == "available_monitors") {
    nlohmann::json monitors = nlohmann::json::array();
    GdkDisplay* display = gdk_display_get_default();
    // Without a display the loop does not run and the answer is an empty array.
    for (int i = 0; display && i < gdk_display_get_n_monitors(display); ++i)
      monitors.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    respond(Outcome::success(std::move(monitors)));
    return true;
  }
  for (const auto& [name, op] : kWindowOps) {
    if (name != command) continue;
    // The label is looked up inside the lambda, so that an ArgError from target_window or from the
    // operation's own arguments reaches answer() instead of leaving this function.
    answer(respond, [&] { return op(app, target_window(app, args), args); });
    return true;
  }
  return false;
}

bool webview_command(App& app, const Invocation& call, std::string_view command, const Responder& respond) {
  if (command != "create_webview_window") return false;
  answer(respond, [&] {
    const Args args(call.args, std::string(command));
    // The reader gets the command name as well, because read_window_def puts it into its error
    // texts.
    auto def = args.required_with("options", [&](const nlohmann::json& v) { return read_window_def(v, std::string(command)); });
    // create_window reports a refusal, such as a label already in use, as text rather than by
    // throwing, so it is turned into a failure here.
    if (auto error = create_window(app, def)) return Outcome::failure(*error);
    return Outcome::success();
  });
  return true;
}

}  // namespace platform
