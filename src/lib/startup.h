#pragma once

namespace shell {

// The whole start-up; hands control to the event loop and never returns.
[[noreturn]] void run();

}  // namespace shell
