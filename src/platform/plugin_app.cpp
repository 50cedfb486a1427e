// "plugin:app|…": the application's name, version and identifier.
#include "platform/ipc.h"

namespace platform {

// Answers three read-only queries at once from the package and configuration data; for any other
// command it returns false without replying, which lets run_plugin send the "not found" failure.
bool app_command(App& app, const Invocation&, std::string_view command, const Responder& respond) {
  const auto& v = app.ctx.package.version;
  if (command == "name")
    respond(Outcome::success(app.ctx.package.name));
  else if (command == "version")
    respond(Outcome::success(std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch)));
  else if (command == "identifier")
    respond(Outcome::success(app.ctx.config.identifier));
  else
    return false;
  return true;
}

}  // namespace platform
