// Menu items of the tray: pictures from base64 PNG text, and the native
// menu built from the entries of a model.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app.h"
#include "tray/menu.h"

namespace tray {

inline constexpr size_t kMaxIconText = 256 * 1024;  // base64 characters
inline constexpr uint32_t kMaxIconSide = 128;      // pixels

// Standard base64, padded, nothing else allowed, zero trailing bits.
std::optional<std::vector<uint8_t>> strict_base64_decode(std::string_view text);

// Width and height from a PNG header; nullopt when the bytes are no whole PNG.
std::optional<std::pair<uint32_t, uint32_t>> png_size(const std::vector<uint8_t>& bytes);

// The row's picture at 16 x 16, or nullptr (a plain item).
GdkPixbuf* row_picture(const std::optional<std::string>& icon);

// TrayRow::new: an enabled item with the id and label, with the picture
// when the icon text decodes to one.
GtkWidget* tray_row(const RowTriple& row);

// The native menu of the entries (floating reference), or an error text.
struct MenuBuild {
  GtkMenu* menu = nullptr;
  std::string error;
};
MenuBuild build_tray_menu(platform::App& app, const TrayMenuModel* model);

// The click handlers attached to the tray icon "main".
void handle_tray_menu_click(platform::App& app, const std::string& id);

}  // namespace tray
