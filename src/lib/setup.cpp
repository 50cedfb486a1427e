/*
 * Completes start-up in a fixed order: crash log, tray menu, tray icon, ticker. An error from the
 * menu or the icon returns before the ticker starts. show_main_window serves both the tray icon
 * and a second launch.
 */
#include "lib/setup.h"

#include "lib/crash_log.h"
#include "platform/tray_indicator.h"
#include "tray/native_menu.h"
#include "tray/ticker.h"

namespace shell {

namespace {

void handle_tray_icon_event(platform::App& app, const platform::TrayIconEvent& event) {
  using E = platform::TrayIconEvent;
  // Only the release counts, so the press and release of one click do not both show the window.
  bool left_release = event.kind == E::Kind::click && event.button == E::Button::left && event.button_up;
  bool left_double = event.kind == E::Kind::double_click && event.button == E::Button::left;
  if (left_release || left_double) show_main_window(app);
}

}  // namespace

std::optional<std::string> setup_app(platform::App& app, util::WakeReceiver wake) {
  // Comes first so that panics in the later steps reach the log; without a data directory they go
  // to standard error alone.
  if (std::string data = platform::data_dir(app); !data.empty()) install_crash_log(crash_log_dir(data));

  auto built = tray::build_tray_menu(app, nullptr);
  if (!built.menu) return built.error;

  platform::TrayIconSpec spec;
  spec.id = "main";
  spec.icon = app.ctx.default_icon;
  spec.menu = built.menu;
  spec.menu_on_left_click = false;
  spec.on_menu = tray::handle_tray_menu_click;
  spec.on_icon = handle_tray_icon_event;
  if (auto error = platform::create_tray_icon(app, std::move(spec))) return error;

  tray::run_tray_ticker(app, std::move(wake));
  return std::nullopt;
}

void show_main_window(platform::App& app) {
  auto* entry = platform::find_window(app, "main");
  if (!entry || !entry->window) return;
  gtk_widget_show(GTK_WIDGET(entry->window));
  gtk_window_deiconify(entry->window);
  gtk_window_present(entry->window);
}

void on_second_instance(platform::App& app, std::vector<std::string>, std::string) { show_main_window(app); }

}  // namespace shell
