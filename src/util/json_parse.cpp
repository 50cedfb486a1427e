/*
 * Parses with simdjson and copies the result into a nlohmann tree, falling back to nlohmann's
 * parser when the text may hold a negative zero or simdjson refuses it.
 */
#include "util/json_parse.h"

#include <simdjson.h>


namespace util {
namespace {

nlohmann::json tree(simdjson::dom::element e) {
  using Type = simdjson::dom::element_type;
  switch (e.type()) {
    case Type::OBJECT: {
      nlohmann::json object = nlohmann::json::object();
      // Assigning through [] lets a later duplicate key overwrite the earlier one.
      for (auto [key, value] : e.get_object()) object[std::string(key)] = tree(value);
      return object;
    }
    case Type::ARRAY: {
      nlohmann::json array = nlohmann::json::array();
      for (auto value : e.get_array()) array.push_back(tree(value));
      return array;
    }
    case Type::STRING: return std::string(std::string_view(e.get_string()));
    case Type::INT64: {
      const int64_t i = e.get_int64();
      // Reader<T> in json_read.h takes a signed zero to mean "-0", so a plain 0 must be stored as
      // unsigned.
      if (i >= 0) return static_cast<uint64_t>(i);
      return i;
    }
    case Type::UINT64: return static_cast<uint64_t>(e.get_uint64());
    case Type::DOUBLE: return static_cast<double>(e.get_double());
    case Type::BOOL: return static_cast<bool>(e.get_bool());
    case Type::NULL_VALUE: return nullptr;
  }
  return nullptr;
}

// simdjson reads "-0" as the integer 0, which nlohmann keeps as a signed integer zero.
bool has_negative_zero(std::string_view text) {
  // The scan does not skip strings, so "a-0" inside one also matches; that costs speed, not
  // correctness. "-0.5" is passed over.
  for (size_t at = text.find("-0"); at != std::string_view::npos; at = text.find("-0", at + 1)) {
    const size_t next = at + 2;
    if (next >= text.size() || (text[next] != '.' && text[next] != 'e' && text[next] != 'E')) return true;
  }
  return false;
}

}  // namespace

nlohmann::json parse_json(std::string_view text) {
  // root points into the parser's memory, which the next parse on this thread reuses, so tree
  // copies everything out before returning.
  thread_local simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (!has_negative_zero(text) && !parser.parse(text.data(), text.size(), true).get(root)) return tree(root);
  return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
}

}  // namespace util
