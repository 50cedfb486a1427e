#include "lib/dispatcher.h"

namespace shell {

bool dispatch(platform::App&, const platform::Invocation&, const platform::Responder&) { return false; }

}  // namespace shell
