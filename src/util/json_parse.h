// JSON text to the nlohmann tree that commands read, fast for large arguments: the text is parsed by
// simdjson and the tree built from its result (a 1 MiB string argument costs a copy instead of
// nlohmann's character-by-character scan). The tree is the one nlohmann::json::parse gives: integers
// written without "-" are unsigned, "-0" stays a signed zero, the last of duplicate keys wins; any
// text simdjson does not take (numbers beyond 64 bits among them) goes to nlohmann itself, so the
// answers, refusals included, are the same.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace util {

// The parsed value, or a discarded value when the text is not JSON.
nlohmann::json parse_json(std::string_view text);

}  // namespace util
