// IPC transport and events: placeholder until the bridge lands.
#include "platform/app.h"

namespace platform {

void ipc_register_schemes(App&) {}
void ipc_attach_view(App&, WindowEntry&) {}
void emit_to(App&, std::string, std::string, nlohmann::json) {}
void emit_all(App&, std::string, nlohmann::json) {}

}  // namespace platform
