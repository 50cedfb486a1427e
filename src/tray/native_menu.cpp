/*
 * Builds the GTK tray menu from a model and carries out clicks on its items by id. Labels from
 * collect_tray_entries are still escaped, so they pass through shown_label before reaching a
 * widget. Icon text goes through strict_base64_decode, then png_size, then the GdkPixbuf loader,
 * which keeps oversized pictures from being decoded at all. A failure along that path costs the
 * picture, not the item. The ids given to items here come back as text in handle_tray_menu_click.
 */
#include "tray/native_menu.h"

#include <cstring>

#include "lib/setup.h"
#include "platform/tray_indicator.h"
#include "tray/commands.h"

namespace tray {

namespace {

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

// Four characters make 24 bits, cut into bytes from the top. "TWE=" gives 19, 22, 4 and a padding
// 0, so bits is 0x4D6100 and the bytes are 4D 61. "TWF=" gives 0x4D6140, whose low 8 bits are not
// zero, and is refused. Empty text gives an empty vector, not nullopt.
std::optional<std::vector<uint8_t>> strict_base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t pad = 0;
  // Padding is recognised in the last two positions; a "=" elsewhere reaches base64_value, gets -1
  // and refuses the text. In "A===" that is the second character.
  if (!text.empty() && text.back() == '=') pad = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    uint32_t bits = 0;
    for (size_t k = 0; k < 4; ++k) {
      char c = text[i + k];
      int v;
      if (last && k >= 4 - pad) {
        v = 0;  // the padding, checked by position
      } else {
        v = base64_value(c);
        if (v < 0) return std::nullopt;
      }
      bits = bits << 6 | static_cast<uint32_t>(v);
    }
    size_t bytes = last ? 3 - pad : 3;
    // Bits beyond the last byte must be zero.
    if (last && pad > 0 && (bits & ((1u << (8 * pad)) - 1)) != 0) return std::nullopt;
    for (size_t b = 0; b < bytes; ++b) out.push_back(static_cast<uint8_t>(bits >> (16 - 8 * b)));
  }
  return out;
}

std::optional<std::pair<uint32_t, uint32_t>> png_size(const std::vector<uint8_t>& bytes) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // A whole PNG ends with its IEND chunk; the decoder takes a cut-off one
  // without complaint.
  static const uint8_t trailer[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
  // The 24 leading bytes are the signature (8), the chunk length and type (8), and width and
  // height (8); the trailer adds 12. The size test must come first, because the comparisons and
  // be32 read at fixed offsets.
  if (bytes.size() < 24 + 12 || std::memcmp(bytes.data(), signature, 8) != 0 ||
      std::memcmp(bytes.data() + 12, "IHDR", 4) != 0 || std::memcmp(bytes.data() + bytes.size() - 12, trailer, 12) != 0)
    return std::nullopt;
  // PNG stores numbers with the high byte first, so 00 00 00 80 reads as 128. The casts keep the
  // shift by 24 out of signed int.
  auto be32 = [&](size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
  };
  return std::pair{be32(16), be32(20)};
}

// The caller owns the returned reference and must unref it.
GdkPixbuf* row_picture(const std::optional<std::string>& icon) {
  if (!icon || icon->empty() || icon->size() > kMaxIconText) return nullptr;
  auto bytes = strict_base64_decode(*icon);
  if (!bytes) return nullptr;
  auto size = png_size(*bytes);
  // Checked on the header, before the loader allocates pixels. A side of 128 passes, 129 does not.
  if (!size || size->first == 0 || size->second == 0 || size->first > kMaxIconSide || size->second > kMaxIconSide)
    return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return nullptr;
  GdkPixbuf* scaled = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, bytes->data(), bytes->size(), nullptr);
  // Close stands left of && so that it runs even after a failed write; a loader has to be closed
  // before its last reference goes.
  ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
  if (ok) {
    if (GdkPixbuf* full = gdk_pixbuf_loader_get_pixbuf(loader)) {
      // Both branches yield a reference owned here, so one unref below fits either. The loader
      // owns full, which is why scaling happens before the loader is released.
      GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(full) ? g_object_ref(full) : gdk_pixbuf_add_alpha(full, FALSE, 0, 0, 0);
      // The aspect ratio is not kept: a 128 x 64 picture is squeezed to 16 x 16.
      scaled = gdk_pixbuf_scale_simple(rgba, 16, 16, GDK_INTERP_BILINEAR);
      g_object_unref(rgba);
    }
  }
  g_object_unref(loader);
  return scaled;
}

GtkWidget* tray_row(const RowTriple& row) {
  GdkPixbuf* picture = row_picture(row.icon);
  GtkWidget* item = platform::menu_item(&row.id, shown_label(row.label), true, picture);
  // Drops the reference from row_picture; from here on the picture lives only as long as the item
  // holds its own.
  if (picture) g_object_unref(picture);
  return item;
}

MenuBuild build_tray_menu(platform::App&, const TrayMenuModel* model) {
  auto entries = collect_tray_entries(model);
  GtkWidget* menu = gtk_menu_new();
  if (!menu) return {nullptr, "cannot make a menu"};
  for (const auto& e : entries) {
    GtkWidget* item = nullptr;
    switch (e.kind) {
      case EntryKind::item: item = tray_row({e.id, e.label, e.icon}); break;
      case EntryKind::check_item: item = platform::check_menu_item(e.id, shown_label(e.label), true, e.checked); break;
      case EntryKind::header:
      // Headers and disabled entries look alike here: no id and not enabled.
      case EntryKind::disabled: item = platform::menu_item(nullptr, shown_label(e.label), false); break;
      case EntryKind::separator: item = platform::separator_menu_item(); break;
      case EntryKind::submenu: {
        // The parent item carries no id; the ids sit on its rows, which tray_row builds like
        // top-level items.
        item = platform::menu_item(nullptr, shown_label(e.label), true);
        GtkWidget* sub = gtk_menu_new();
        for (const auto& row : e.rows) gtk_menu_shell_append(GTK_MENU_SHELL(sub), tray_row(row));
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), sub);
        break;
      }
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  return {GTK_MENU(menu), {}};
}

// The icon is looked up before building, so no menu is made without an icon to take it. If the
// build fails, the icon's menu is left as it was. A missing model still builds the default
// entries.
void set_tray_menu(platform::App& app, std::optional<TrayMenuModel> model) {
  auto* icon = platform::find_tray_icon("main");
  if (!icon) return;
  auto built = build_tray_menu(app, model ? &*model : nullptr);
  if (!built.menu) return;
  platform::set_tray_icon_menu(icon, built.menu);
}

// Fixed words are compared first, then the two parsers are tried; an id that none of them takes is
// ignored.
void handle_tray_menu_click(platform::App& app, const std::string& id) {
  if (id == "show") {
    if (auto* w = platform::find_window(app, "main"); w && w->window) {
      gtk_widget_show(GTK_WIDGET(w->window));
      gtk_window_present(w->window);
    }
  } else if (id == "hide") {
    if (auto* w = platform::find_window(app, "main"); w && w->window) gtk_widget_hide(GTK_WIDGET(w->window));
  } else if (id == "quit") {
    platform::exit_process(app, 0);
  } else if (id == "clock") {
    platform::emit_to(app, "main", "tray-clock", nullptr);
  } else if (auto word = parse_tray_pomodoro(id)) {
    platform::emit_to(app, "main", "tray-pomodoro", std::string(*word));
  } else if (auto action = parse_tray_action(id)) {
    platform::emit_to(app, "main", "tray-action", to_json(*action));
  }
}

}  // namespace tray
