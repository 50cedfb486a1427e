// Hands a URL to the desktop's default handler of its scheme.
#pragma once

#include <optional>
#include <string>

namespace shell {

// Runs the desktop's opener programs in turn until one succeeds; the error
// text of the last failure when none does.
std::optional<std::string> open_url(const std::string& url);

}  // namespace shell
