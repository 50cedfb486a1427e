#include "lib/setup.h"

namespace shell {

std::optional<std::string> setup_app(platform::App&, util::WakeReceiver) { return std::nullopt; }

void on_second_instance(platform::App&, std::vector<std::string>, std::string) {}

}  // namespace shell
