// Strict reading of command arguments and argument records from JSON.
//
// A value must have its JSON type exactly (no number for a boolean, no 5.0 or
// 1e3 for an integer). A record is an object whose members are matched by
// exact key (others skipped), or an array of its field values in declared
// order with trailing optional fields left out. Faults throw ReadError with
// the reader's message; the dispatcher wraps it in the bridge's
// "invalid args" text.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace util {

struct ReadError {
  std::string message;
};

inline std::string describe(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case nlohmann::json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case nlohmann::json::value_t::string: return "string " + v.dump();
    case nlohmann::json::value_t::array: return "sequence";
    case nlohmann::json::value_t::object: return "map";
    default: return "value";
  }
}

[[noreturn]] inline void type_fault(const nlohmann::json& v, std::string_view expected) {
  throw ReadError{"invalid type: " + describe(v) + ", expected " + std::string(expected)};
}

template <class T>
struct Reader;  // Reader<T>::read(const json&) -> T; specialise for records.

template <>
struct Reader<bool> {
  static bool read(const nlohmann::json& v) {
    if (!v.is_boolean()) type_fault(v, "a boolean");
    return v.get<bool>();
  }
};

template <>
struct Reader<std::string> {
  static std::string read(const nlohmann::json& v) {
    if (!v.is_string()) type_fault(v, "a string");
    return v.get<std::string>();
  }
};

template <>
struct Reader<double> {
  static double read(const nlohmann::json& v) {
    if (!v.is_number()) type_fault(v, "f64");
    return v.get<double>();
  }
};

// Whole numbers written as integers only; range-checked against T.
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Reader<T> {
  static T read(const nlohmann::json& v) {
    const char* expected = std::is_signed_v<T> ? (sizeof(T) == 8 ? "i64" : "i32") : (sizeof(T) == 8 ? "u64" : "u32");
    if (v.is_number_unsigned()) {
      auto u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<T>::max()))
        throw ReadError{"invalid value: integer `" + v.dump() + "`, expected " + expected};
      return static_cast<T>(u);
    }
    if (v.is_number_integer()) {
      auto i = v.get<int64_t>();
      // The parser keeps every integer written without "-" as unsigned, so a
      // signed zero was written "-0": a float, as JSON readers take it.
      if (i == 0) type_fault(nlohmann::json(-0.0), expected);
      if (i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
          (i > 0 && static_cast<uint64_t>(i) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
        throw ReadError{"invalid value: integer `" + v.dump() + "`, expected " + expected};
      return static_cast<T>(i);
    }
    type_fault(v, expected);
  }
};

template <class T>
T read(const nlohmann::json& v) {
  return Reader<T>::read(v);
}

// Any JSON value, taken as it is.
template <>
struct Reader<nlohmann::json> {
  static nlohmann::json read(const nlohmann::json& v) { return v; }
};

// Null as absence.
template <class T>
struct Reader<std::optional<T>> {
  static std::optional<T> read(const nlohmann::json& v) {
    if (v.is_null()) return std::nullopt;
    return util::read<T>(v);
  }
};

// A JSON array of T; the first faulty element refuses the whole list.
template <class T>
struct Reader<std::vector<T>> {
  static std::vector<T> read(const nlohmann::json& v) {
    if (!v.is_array()) type_fault(v, "a sequence");
    std::vector<T> out;
    out.reserve(v.size());
    for (const auto& item : v) out.push_back(util::read<T>(item));
    return out;
  }
};

// Reads the fields of one record, in object or array form.
struct RecordFields {
  const nlohmann::json& value;
  std::string_view record;  // "struct TrayMenuRow"
  size_t field_count;       // declared fields
  size_t required_count;    // leading fields that the array form must hold

  RecordFields(const nlohmann::json& v, std::string_view record_name, size_t fields, size_t required)
      : value(v), record(record_name), field_count(fields), required_count(required) {
    if (v.is_array()) {
      if (v.size() < required || v.size() > fields)
        throw ReadError{"invalid length " + std::to_string(v.size()) + ", expected " + std::string(record) +
                        " with " + std::to_string(fields) + " elements"};
    } else if (!v.is_object()) {
      type_fault(v, std::string(record));
    }
  }

  const nlohmann::json* member(std::string_view key, size_t index) const {
    if (value.is_array()) return index < value.size() ? &value[index] : nullptr;
    auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
  }

  template <class T>
  T required(std::string_view key, size_t index) const {
    const auto* m = member(key, index);
    if (!m) throw ReadError{"missing field `" + std::string(key) + "`"};
    return read<T>(*m);
  }

  // Absent or null: nullopt.
  template <class T>
  std::optional<T> optional(std::string_view key, size_t index) const {
    const auto* m = member(key, index);
    if (!m || m->is_null()) return std::nullopt;
    return read<T>(*m);
  }

  // Absent: the default; null is refused.
  template <class T>
  T with_default(std::string_view key, size_t index, T fallback) const {
    const auto* m = member(key, index);
    if (!m) return fallback;
    return read<T>(*m);
  }
};

}  // namespace util
