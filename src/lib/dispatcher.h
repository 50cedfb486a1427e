// The program's own commands, by exact name.
#pragma once

#include "platform/app.h"

namespace shell {

// Answers `call` through `respond` and returns true, or returns false when
// the name is none of the program's commands (the shell then answers
// "Command NAME not found").
bool dispatch(platform::App& app, const platform::Invocation& call, const platform::Responder& respond);

}  // namespace shell
