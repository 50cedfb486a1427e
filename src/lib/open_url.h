// Hands a URL to the desktop's default handler of its scheme.
#pragma once

#include <optional>
#include <string>

namespace shell {

// Runs the desktop's opener programs in turn until one succeeds; the error
// text of the last failure when none does. Only http, https and mailto URLs
// are passed on (see openable_url); others are refused with an error text.
std::optional<std::string> open_url(const std::string& url);

// Whether the URL's scheme is http, https or mailto (any letter case).
bool openable_url(const std::string& url);

}  // namespace shell
