/*
 * Shows tray icons through an indicator library opened at run time and routes menu clicks back to
 * the application. Creating an icon loads the library if none is loaded yet, writes the picture as
 * a PNG file, hands its name and folder to the indicator, then records the icon in a process-wide
 * list. A click climbs from the item to its top menu, and that menu identifies the icon whose
 * handler runs. The list and the loaded functions have no lock, so calls belong on the GTK main
 * thread.
 */
#include "platform/tray_indicator.h"

#include <dlfcn.h>
#include <glib/gstdio.h>

#include <memory>

#include "lib/crash_log.h"

namespace platform {

// Links an indicator to its menu and handlers. `app` is a plain pointer, so the App must outlive
// the icon.
struct TrayIcon {
  std::string id;
  App* app = nullptr;
  void* indicator = nullptr;
  GtkMenu* menu = nullptr;  // our reference
  TrayMenuHandler on_menu;
  TrayIconHandler on_icon;
};

namespace {

// Plain numbers passed to the library's functions, because its headers are not included.
constexpr int kCategoryApplicationStatus = 0;
constexpr int kStatusActive = 1;
constexpr const char* kIdKey = "quenlo-menu-id";

// Stays empty after a failed load, so the next create_tray_icon tries again.
std::optional<IndicatorApi> g_api;
// Held by pointer so that the addresses find_tray_icon returns stay valid when the vector grows.
std::vector<std::unique_ptr<TrayIcon>> g_icons;

// The menu that a menu item finally hangs in (through submenus).
GtkWidget* root_menu(GtkWidget* item) {
  GtkWidget* menu = gtk_widget_get_parent(item);
  // A submenu is attached to the item that opens it, and that item's parent is the next menu up.
  // For an item two levels deep, the first round moves from the submenu to the tray menu; the
  // second finds no menu item attached there and stops.
  while (GTK_IS_MENU(menu)) {
    GtkWidget* attach = gtk_menu_get_attach_widget(GTK_MENU(menu));
    if (!attach || !GTK_IS_MENU_ITEM(attach)) break;
    GtkWidget* parent = gtk_widget_get_parent(attach);
    if (!GTK_IS_MENU(parent)) break;
    menu = parent;
  }
  return menu;
}

void on_item_activate(GtkMenuItem* item, gpointer) {
  shell::guard("tray menu click", [&] {
    const char* id = menu_item_id(GTK_WIDGET(item));
    if (!id) return;
    GtkWidget* menu = root_menu(GTK_WIDGET(item));
    for (auto& icon : g_icons) {
      if (GTK_WIDGET(icon->menu) == menu && icon->on_menu) {
        // The handler may replace this menu, which destroys the item and frees its id, so it gets
        // a copy. The loop returns right after the call because the handler may also add to
        // g_icons.
        std::string copy(id);
        icon->on_menu(*icon->app, copy);
        return;
      }
    }
  });
}

void give_id(GtkWidget* item, const std::string& id) {
  // The item owns this copy of the id and frees it with itself.
  g_object_set_data_full(G_OBJECT(item), kIdKey, g_strdup(id.c_str()), g_free);
  g_signal_connect(item, "activate", G_CALLBACK(on_item_activate), nullptr);
}

// The icon picture goes into a directory only the user can read.
std::optional<std::string> icon_directory() {
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime && g_path_is_absolute(runtime) && g_file_test(runtime, G_FILE_TEST_IS_DIR)) {
    gchar* dir = g_build_filename(runtime, "live.quenlo.app", "tray", nullptr);
    std::string out(dir);
    g_free(dir);
    if (g_mkdir_with_parents(out.c_str(), 0700) == 0) {
      // g_mkdir_with_parents leaves the mode of an existing directory alone, so it is set again
      // here.
      g_chmod(out.c_str(), 0700);
      return out;
    }
  }
  // Without a usable runtime directory, each call makes a new temporary one, which GLib creates
  // with mode 0700.
  gchar* tmp = g_dir_make_tmp("quenlo-tray-XXXXXX", nullptr);
  if (!tmp) return std::nullopt;
  std::string out(tmp);
  g_free(tmp);
  return out;
}

std::optional<std::string> write_icon(const std::string& dir, const std::string& name, const context::Icon& icon) {
  if (!icon.rgba || icon.width <= 0 || icon.height <= 0) return "the tray icon has no picture";
  // The pixbuf wraps the caller's pixels without copying them, so `icon.rgba` must stay valid
  // until the unref below. Rows have no padding: a width of 32 gives 128 bytes per row.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                               icon.width * 4, nullptr, nullptr);
  gchar* path = g_build_filename(dir.c_str(), (name + ".png").c_str(), nullptr);
  GError* error = nullptr;
  gboolean ok = gdk_pixbuf_save(pixbuf, path, "png", &error, nullptr);
  g_object_unref(pixbuf);
  g_free(path);
  if (!ok) {
    std::string text = error ? error->message : "cannot write the tray icon";
    g_clear_error(&error);
    return text;
  }
  return std::nullopt;
}

}  // namespace

std::optional<IndicatorApi> load_indicator(const std::vector<std::string>& names, std::string* error) {
  std::string tried;
  for (const auto& name : names) {
    void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
      tried += "\n  " + name + ": " + dlerror();
      continue;
    }
    IndicatorApi api;
    api.new_with_path = reinterpret_cast<IndicatorApi::NewWithPath>(dlsym(handle, "app_indicator_new_with_path"));
    api.set_status = reinterpret_cast<IndicatorApi::SetStatus>(dlsym(handle, "app_indicator_set_status"));
    api.set_menu = reinterpret_cast<IndicatorApi::SetMenu>(dlsym(handle, "app_indicator_set_menu"));
    api.set_title = reinterpret_cast<IndicatorApi::SetTitle>(dlsym(handle, "app_indicator_set_title"));
    // set_title is left out of this test because callers check it before use.
    if (!api.new_with_path || !api.set_status || !api.set_menu) {
      tried += "\n  " + name + ": missing indicator functions";
      dlclose(handle);
      continue;
    }
    // The handle is not closed on success, since the function pointers in `api` need the library
    // to stay loaded.
    api.library = name;
    return api;
  }
  if (error) *error = "no tray indicator library could be loaded:" + tried;
  return std::nullopt;
}

std::optional<std::string> create_tray_icon(App& app, TrayIconSpec spec) {
  // Sinking the floating reference makes the menu ours from the start, so every early return below
  // can release it through drop_menu.
  auto adopt_menu = [&] {
    if (spec.menu) g_object_ref_sink(spec.menu);
  };
  auto drop_menu = [&] {
    if (spec.menu) {
      gtk_widget_destroy(GTK_WIDGET(spec.menu));
      g_object_unref(spec.menu);
    }
  };
  adopt_menu();
  // Checked before the picture is written: the file is named after the id, so a duplicate would
  // overwrite the existing icon's picture.
  if (find_tray_icon(spec.id)) {
    drop_menu();
    return "a tray icon with the id `" + spec.id + "` exists already";
  }
  std::string error;
  if (!g_api) g_api = load_indicator(kIndicatorLibraries, &error);
  const auto& api = g_api;
  if (!api) {
    drop_menu();
    return error;
  }
  auto dir = icon_directory();
  if (!dir) {
    drop_menu();
    return "no private directory for the tray icon";
  }
  std::string icon_name = "tray-icon-" + spec.id;
  if (auto e = write_icon(*dir, icon_name, spec.icon)) {
    drop_menu();
    return *e;
  }
  // The icon goes by its name without ".png", together with the folder to look in.
  void* indicator = api->new_with_path(spec.id.c_str(), icon_name.c_str(), kCategoryApplicationStatus, dir->c_str());
  if (!indicator) {
    drop_menu();
    return "the tray indicator could not be created";
  }
  if (api->set_title) api->set_title(indicator, app.ctx.config.product_name.c_str());
  api->set_status(indicator, kStatusActive);
  if (spec.menu) {
    // GTK 3 widgets start hidden, so the items must be shown before the menu is handed over.
    gtk_widget_show_all(GTK_WIDGET(spec.menu));
    api->set_menu(indicator, spec.menu);
  }
  // Application indicators open the menu on any click and report no icon
  // events, so menu_on_left_click and on_icon have nothing to attach to.
  auto icon = std::make_unique<TrayIcon>();
  icon->id = spec.id;
  icon->app = &app;
  icon->indicator = indicator;
  icon->menu = spec.menu;
  icon->on_menu = std::move(spec.on_menu);
  icon->on_icon = std::move(spec.on_icon);
  g_icons.push_back(std::move(icon));
  return std::nullopt;
}

TrayIcon* find_tray_icon(std::string_view id) {
  for (auto& icon : g_icons)
    if (icon->id == id) return icon.get();
  return nullptr;
}

std::optional<std::string> set_tray_icon_menu(TrayIcon* icon, GtkMenu* menu) {
  if (!icon || !menu || !g_api) return "no such tray icon";
  g_object_ref_sink(menu);
  gtk_widget_show_all(GTK_WIDGET(menu));
  GtkMenu* old = icon->menu;
  icon->menu = menu;
  // The indicator gets the new menu before the old one is destroyed, so it is not left with a dead
  // menu in between.
  g_api->set_menu(icon->indicator, menu);
  if (old) {
    gtk_widget_destroy(GTK_WIDGET(old));
    g_object_unref(old);
  }
  return std::nullopt;
}

GtkWidget* menu_item(const std::string* id, const std::string& label, bool enabled, GdkPixbuf* picture) {
  GtkWidget* item;
  if (picture) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    item = gtk_image_menu_item_new_with_label(label.c_str());
    // The image takes its own reference to `picture`; the caller keeps and releases its own.
    gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item), gtk_image_new_from_pixbuf(picture));
    // Shows the picture even when the desktop's setting hides images in menus.
    gtk_image_menu_item_set_always_show_image(GTK_IMAGE_MENU_ITEM(item), TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
  } else {
    item = gtk_menu_item_new_with_label(label.c_str());
  }
  gtk_widget_set_sensitive(item, enabled);
  // An item without an id gets no click handler. The returned item is still floating, and the menu
  // it is added to takes it over.
  if (id) give_id(item, *id);
  return item;
}

GtkWidget* check_menu_item(const std::string& id, const std::string& label, bool enabled, bool checked) {
  GtkWidget* item = gtk_check_menu_item_new_with_label(label.c_str());
  // Set before give_id connects the handler: changing the state emits "activate", which would
  // otherwise be reported as a click.
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), checked);
  gtk_widget_set_sensitive(item, enabled);
  give_id(item, id);
  return item;
}

GtkWidget* separator_menu_item() { return gtk_separator_menu_item_new(); }

// The text belongs to the item and is valid only while the item lives.
const char* menu_item_id(GtkWidget* item) { return static_cast<const char*>(g_object_get_data(G_OBJECT(item), kIdKey)); }

}  // namespace platform
