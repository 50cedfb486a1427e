// Start with the desktop session: an XDG autostart entry that runs the
// program itself with no arguments.
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ipc.h"
#include "platform/plugins.h"

namespace platform {
namespace {

// One argument of an Exec line, quoted as the desktop entry format asks.
std::string exec_argument(const std::string& arg) {
  // An empty argument must be quoted too, or it would vanish from the line.
  bool plain = !arg.empty();
  for (char c : arg)
    if (!(g_ascii_isalnum(c) || std::strchr("/._-+,@", c))) plain = false;
  std::string quoted;
  if (plain) {
    quoted = arg;
  } else {
    quoted = "\"";
    for (char c : arg) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
      quoted += c;
    }
    quoted += '"';
  }
  // The value itself is a string of the key file: backslashes doubled, and
  // "%" doubled as a field code escape.
  std::string value;
  // This pass must come second, because a reader undoes the key file escapes before the quoting.
  // For /opt/a$b the first pass gives "/opt/a\$b" and this one "/opt/a\\$b".
  for (char c : quoted) {
    if (c == '\\') value += '\\';
    if (c == '%') value += '%';
    value += c;
  }
  return value;
}

std::string executable_path() {
  // Inside an AppImage, /proc/self/exe points into a mount that is gone after exit; the variable
  // holds the path of the image file itself.
  if (const char* image = g_getenv("APPIMAGE"); image && *image) return image;
  gchar* path = g_file_read_link("/proc/self/exe", nullptr);
  // If the link cannot be read, the bare name is left for the session to find on its PATH.
  std::string out = path ? path : "quenlo";
  g_free(path);
  return out;
}

// Rewrites the whole entry each time, so enabling again also updates a changed executable path.
Outcome enable(const App& app) {
  const std::string path = autostart_entry_path(app);
  gchar* dir = g_path_get_dirname(path.c_str());
  const int made = g_mkdir_with_parents(dir, 0700);
  // Saved at once, since later calls may change errno before the message is built.
  const int mkdir_errno = errno;
  g_free(dir);
  if (made != 0) return Outcome::failure("Failed to create the autostart folder: " + std::string(std::strerror(mkdir_errno)));
  const std::string contents = autostart_entry(app, executable_path());
  GError* error = nullptr;
  // Writes a temporary file and renames it, so a failed write does not leave a half-written entry.
  if (!g_file_set_contents(path.c_str(), contents.c_str(), static_cast<gssize>(contents.size()), &error)) {
    std::string text = error->message;
    g_error_free(error);
    return Outcome::failure(text);
  }
  return Outcome::success();
}

Outcome disable(const App& app) {
  const std::string path = autostart_entry_path(app);
  // A missing entry already is the wanted state, so disabling twice succeeds.
  if (g_unlink(path.c_str()) != 0 && errno != ENOENT)
    return Outcome::failure("Failed to remove " + path + ": " + std::strerror(errno));
  return Outcome::success();
}

// run_plugin returns right after calling this handler, so every branch has to respond itself,
// unknown commands included.
void handle(App& app, const Invocation& call, Responder respond) {
  const std::string_view command = command_part(call.command);
  if (command == "enable") return respond(enable(app));
  if (command == "disable") return respond(disable(app));
  // Only the presence of a regular file counts; its contents are not read.
  if (command == "is_enabled")
    return respond(Outcome::success(static_cast<bool>(g_file_test(autostart_entry_path(app).c_str(), G_FILE_TEST_IS_REGULAR))));
  respond(Outcome::failure("Command " + call.command + " not found"));
}

}  // namespace

// All three commands take the path from here and so agree on the file. It follows the package
// name: after a rename, an entry under the old name is no longer found.
std::string autostart_entry_path(const App& app) {
  gchar* path = g_build_filename(g_get_user_config_dir(), "autostart", (app.ctx.package.name + ".desktop").c_str(), nullptr);
  std::string out(path);
  g_free(path);
  return out;
}

std::string autostart_entry(const App& app, const std::string& executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=" + app.ctx.package.name + "\n"
         "Comment=Start " + app.ctx.package.name + " when you sign in\n"
         "Exec=" + exec_argument(executable) + "\n"
         "StartupNotify=false\n"
         "Terminal=false\n";
}

Plugin autostart_plugin() { return {"autostart", {}, handle}; }

}  // namespace platform
