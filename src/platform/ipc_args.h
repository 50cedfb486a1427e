// Reading the JSON arguments of one command, with the bridge's error texts:
// "invalid args `KEY` for command `CMD`: REASON", and for a missing key the
// reason "command CMD missing required key KEY".
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "util/json_read.h"

namespace platform {

// The whole text of a refused argument.
struct ArgError {
  std::string text;
};

inline std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

struct Args {
  const nlohmann::json& object;  // the arguments (an object; anything else holds no keys)
  std::string command;           // the name used in the texts ("open_url", "show")

  Args(const nlohmann::json& args, std::string name) : object(args), command(std::move(name)) {}

  const nlohmann::json* find(std::string_view key) const {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
  }

  // A required key read with `reader` (a function of the JSON value).
  template <class F>
  auto required_with(std::string_view key, F&& reader) const -> decltype(reader(object)) {
    const auto* v = find(key);
    if (!v) throw ArgError{invalid_args_text(key, command, "command " + command + " missing required key " + std::string(key))};
    return wrap(key, *v, reader);
  }

  // Absent or null: nullopt.
  template <class F>
  auto optional_with(std::string_view key, F&& reader) const -> std::optional<decltype(reader(object))> {
    const auto* v = find(key);
    if (!v || v->is_null()) return std::nullopt;
    return wrap(key, *v, reader);
  }

  template <class T>
  T required(std::string_view key) const {
    return required_with(key, [](const nlohmann::json& v) { return util::read<T>(v); });
  }

  template <class T>
  std::optional<T> optional(std::string_view key) const {
    return optional_with(key, [](const nlohmann::json& v) { return util::read<T>(v); });
  }

  // Absent: the fallback; null is refused.
  template <class T>
  T with_default(std::string_view key, T fallback) const {
    const auto* v = find(key);
    if (!v) return fallback;
    return wrap(key, *v, [](const nlohmann::json& j) { return util::read<T>(j); });
  }

 private:
  template <class F>
  auto wrap(std::string_view key, const nlohmann::json& v, F&& reader) const -> decltype(reader(v)) {
    try {
      return reader(v);
    } catch (const util::ReadError& e) {
      throw ArgError{invalid_args_text(key, command, e.message)};
    }
  }
};

}  // namespace platform
