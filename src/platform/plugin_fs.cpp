// "plugin:fs|write_file": writes the request's bytes to a path that the save
// dialog returned to the same page, once; the file is replaced atomically
// (temporary file beside it, fsync, rename). Nothing else of the file plugin
// is offered.
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/ipc.h"
#include "platform/plugins.h"
#include "platform/worker.h"

namespace platform {
namespace {

// One permission for one write. All three fields have to match, so a grant made under an earlier
// page number does not serve the same view once that number has changed.
struct WriteGrant {
  WebKitWebView* view;
  uint64_t page;
  std::string path;
};

std::vector<WriteGrant> g_grants;  // main thread

std::string system_error(const std::string& path, int error) {
  return "Failed to write " + path + ": " + std::strerror(error);
}

// Writes `bytes` to `path` through a temporary file in the same folder.
std::optional<std::string> write_atomically(const std::string& path, const std::string& bytes) {
  gchar* dir = g_path_get_dirname(path.c_str());
  gchar* base = g_path_get_basename(path.c_str());
  // The temporary file sits in the target's own folder because rename works only within one
  // filesystem. For /data/a.txt the template is /data/.a.txt.XXXXXX, and g_mkstemp_full fills in
  // the X's in place.
  gchar* temp = g_strdup_printf("%s/.%s.XXXXXX", dir, base);
  g_free(base);
  const int fd = g_mkstemp_full(temp, O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    // errno is saved first, since the g_free calls could change it.
    int e = errno;
    g_free(temp);
    g_free(dir);
    return system_error(path, e);
  }
  // Keep the permissions of a file that is replaced; a new one gets the umask's.
  struct stat existing;
  if (::stat(path.c_str(), &existing) == 0) {
    ::fchmod(fd, existing.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  int error = 0;
  // write may take fewer bytes than asked: if it accepts 4096 of 10000, the next round starts at
  // offset 4096 with 5904 left. A call interrupted by a signal is repeated. Empty `bytes` skip the
  // loop and give an empty file.
  for (size_t done = 0; done < bytes.size() && !error;) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    else done += static_cast<size_t>(n);
  }
  // The data is flushed before the rename, so that after a crash the name does not point at
  // contents that never reached the disk. The first error is the one kept, and the rename runs
  // only without one.
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temp, path.c_str()) != 0) error = errno;
  if (error) {
    g_unlink(temp);
  } else if (int dfd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  g_free(temp);
  g_free(dir);
  if (error) return system_error(path, error);
  return std::nullopt;
}

void write_file(const Invocation& call, Responder respond) {
  auto it = call.headers.find("path");
  if (it == call.headers.end() || it->second.empty())
    return respond(Outcome::failure("invalid args `path` for command `write_file`: command write_file missing required key path"));
  // Turns "%2Fdata%2Fa%20b" into "/data/a b"; a malformed escape or an encoded NUL gives null.
  gchar* decoded = g_uri_unescape_string(it->second.c_str(), nullptr);
  if (!decoded) return respond(Outcome::failure("invalid args `path` for command `write_file`: the path is not percent-encoded text"));
  std::string path = decoded;
  g_free(decoded);
  ViewIpc* ipc = view_ipc(call.view);
  // The grant is spent before the write starts, so a write that fails needs a new one.
  if (!ipc || !take_write_grant(call.view, ipc->page, path))
    return respond(Outcome::failure("Writing to " + path + " is not allowed: choose the file in the save dialog first"));
  // The lambda holds its own copies, so it does not depend on `call` staying alive.
  run_on_worker([path, bytes = call.body, respond] {
    auto error = write_atomically(path, bytes);
    respond(error ? Outcome::failure(*error) : Outcome::success());
  });
}

void handle(App&, const Invocation& call, Responder respond) {
  if (command_part(call.command) == "write_file") return write_file(call, std::move(respond));
  respond(Outcome::failure("Command " + call.command + " not found"));
}

}  // namespace

void grant_write(WebKitWebView* view, uint64_t page, std::string path) {
  g_grants.push_back({view, page, std::move(path)});
}

bool take_write_grant(WebKitWebView* view, uint64_t page, const std::string& path) {
  // Paths are compared as exact text, with no normalisation. One match is erased, so two grants
  // for the same file allow two writes.
  auto it = std::find_if(g_grants.begin(), g_grants.end(), [&](const WriteGrant& g) {
    return g.view == view && g.page == page && g.path == path;
  });
  if (it == g_grants.end()) return false;
  g_grants.erase(it);
  return true;
}

void drop_write_grants(WebKitWebView* view) {
  std::erase_if(g_grants, [&](const WriteGrant& g) { return g.view == view; });
}

Plugin fs_plugin() { return {"fs", {}, handle}; }

}  // namespace platform
