// The strict argument reader: exact JSON types, integer ranges, null only
// where optional, records as objects (unknown keys skipped) or arrays.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ipc_args.h"
#include "util/json_read.h"

namespace {

using nlohmann::json;

// Checks how strictly JSON values are turned into C++ types, at three levels: single values,
// records and command arguments. fault() runs a read and turns its ReadError into text, so a table
// can compare accepted and refused input alike; read_row() shows how a record reader is built from
// RecordFields; the last test does the same for platform::Args, whose ArgError puts the key and
// the command in front of the reader's message. The message texts are compared in full, so a
// change of wording fails here.
std::string fault(const std::function<void()>& read) {
  try {
    read();
  } catch (const util::ReadError& e) {
    return e.message;
  }
  return "no fault";
}

TEST(JsonRead, ValuesMustHaveTheirTypeExactly) {
  struct Case {
    const char* text;
    std::function<void(const json&)> read;
    const char* message;  // nullptr: accepted
  };
  // Kinds are never converted: 1 is no boolean, and 5.0 and 1e3 are no integers although their
  // values are whole. The text -0 parses to a signed integer zero while 0 parses to an unsigned
  // one; the reader must use that difference and report -0 as floating point `-0.0`. For u32 the
  // limit lies between 4294967295 and 4294967296, and a number outside it is an "invalid value",
  // not an "invalid type".
  const Case cases[] = {
      {"true", [](const json& v) { util::read<bool>(v); }, nullptr},
      {"1", [](const json& v) { util::read<bool>(v); }, "invalid type: integer `1`, expected a boolean"},
      {"\"true\"", [](const json& v) { util::read<bool>(v); }, "invalid type: string \"true\", expected a boolean"},
      {"null", [](const json& v) { util::read<bool>(v); }, "invalid type: null, expected a boolean"},
      {"\"x\"", [](const json& v) { util::read<std::string>(v); }, nullptr},
      {"5", [](const json& v) { util::read<std::string>(v); }, "invalid type: integer `5`, expected a string"},
      {"12", [](const json& v) { util::read<double>(v); }, nullptr},
      {"-0.5", [](const json& v) { util::read<double>(v); }, nullptr},
      {"\"12\"", [](const json& v) { util::read<double>(v); }, "invalid type: string \"12\", expected f64"},
      {"0", [](const json& v) { util::read<uint32_t>(v); }, nullptr},
      {"4294967295", [](const json& v) { util::read<uint32_t>(v); }, nullptr},
      {"4294967296", [](const json& v) { util::read<uint32_t>(v); }, "invalid value: integer `4294967296`, expected u32"},
      {"-1", [](const json& v) { util::read<uint32_t>(v); }, "invalid value: integer `-1`, expected u32"},
      {"5.0", [](const json& v) { util::read<uint32_t>(v); }, "invalid type: floating point `5.0`, expected u32"},
      {"1e3", [](const json& v) { util::read<int64_t>(v); }, "invalid type: floating point `1000.0`, expected i64"},
      {"-0", [](const json& v) { util::read<int64_t>(v); }, "invalid type: floating point `-0.0`, expected i64"},
      {"-0", [](const json& v) { util::read<uint32_t>(v); }, "invalid type: floating point `-0.0`, expected u32"},
      {"0", [](const json& v) { util::read<int64_t>(v); }, nullptr},
      {"-9223372036854775808", [](const json& v) { util::read<int64_t>(v); }, nullptr},
      {"true", [](const json& v) { util::read<int64_t>(v); }, "invalid type: boolean `true`, expected i64"},
      {"null", [](const json& v) { EXPECT_FALSE(util::read<std::optional<bool>>(v)); }, nullptr},
      {"[1,2]", [](const json& v) { EXPECT_EQ(util::read<std::vector<uint32_t>>(v).size(), 2u); }, nullptr},
      {"[1,-2]", [](const json& v) { util::read<std::vector<uint32_t>>(v); }, "invalid value: integer `-2`, expected u32"},
      {"{}", [](const json& v) { util::read<std::vector<uint32_t>>(v); }, "invalid type: map, expected a sequence"},
  };
  for (const auto& c : cases) {
    const json v = json::parse(c.text);
    // An accepted row has a null message, which is swapped for the text fault() gives when nothing
    // was thrown.
    EXPECT_EQ(fault([&] { c.read(v); }), c.message ? c.message : "no fault") << c.text;
  }
}

struct Row {
  int64_t id;
  std::string name;
  std::optional<std::string> icon;
  bool silent;
};

Row read_row(const json& v) {
  // The name and the 4 appear in the length message; the 2 is the shortest array accepted, which
  // covers id and name.
  util::RecordFields f(v, "struct Row", 4, 2);
  // Braces evaluate their parts from left to right, so the first faulty field in this order is the
  // one reported. The number after each key is the field's position in the array form. Required
  // fields have to come first, since an array can leave out only its tail.
  return {f.required<int64_t>("id", 0), f.required<std::string>("name", 1), f.optional<std::string>("icon", 2),
          f.with_default<bool>("silent", 3, false)};
}

TEST(JsonRead, RecordsAsObjectsOrArrays) {
  // Key order does not matter, the unknown "colour" is skipped, a null icon reads as empty and the
  // absent "silent" takes its default.
  auto row = read_row(json::parse(R"({"name":"Read","id":7,"colour":"red","icon":null})"));
  EXPECT_EQ(row.id, 7);
  EXPECT_EQ(row.name, "Read");
  EXPECT_FALSE(row.icon);
  EXPECT_FALSE(row.silent);

  // The same four fields by position: 8 is id, "Write" name, the text icon and true silent.
  row = read_row(json::parse(R"([8,"Write","aWNvbg==",true])"));
  EXPECT_EQ(row.id, 8);
  EXPECT_EQ(*row.icon, "aWNvbg==");
  EXPECT_TRUE(row.silent);
  row = read_row(json::parse(R"([9,"Run"])"));  // trailing optional fields left out
  EXPECT_FALSE(row.icon);

  EXPECT_EQ(fault([] { read_row(json::parse(R"({"id":1})")); }), "missing field `name`");
  EXPECT_EQ(fault([] { read_row(json::parse(R"({"id":"1","name":"x"})")); }),
            "invalid type: string \"1\", expected i64");
  // The default replaces an absent key only; an explicit null is still read as a boolean and
  // refused.
  EXPECT_EQ(fault([] { read_row(json::parse(R"({"id":1,"name":"x","silent":null})")); }),
            "invalid type: null, expected a boolean");
  // One element is below the minimum of 2 and five are above the 4 fields; both give the same
  // length message.
  EXPECT_EQ(fault([] { read_row(json::parse(R"([1])")); }), "invalid length 1, expected struct Row with 4 elements");
  EXPECT_EQ(fault([] { read_row(json::parse(R"([1,"x",null,false,5])")); }),
            "invalid length 5, expected struct Row with 4 elements");
  EXPECT_EQ(fault([] { read_row(json::parse("\"row\"")); }), "invalid type: string \"row\", expected struct Row");
}

TEST(JsonRead, CommandArgumentsNameKeyAndCommand) {
  const json args = json::parse(R"({"radius":"12","icon":null,"others":3})");
  const platform::Args a(args, "round_panel_corners");
  // The counterpart of fault() for ArgError. Another kind of exception passes through and fails
  // the test.
  auto text = [&](const std::function<void()>& f) {
    try {
      f();
    } catch (const platform::ArgError& e) {
      return e.text;
    }
    // Both returns must have one type for the lambda's result to be deduced, hence the explicit
    // std::string.
    return std::string("no fault");
  };
  EXPECT_EQ(text([&] { a.required<double>("radius"); }),
            "invalid args `radius` for command `round_panel_corners`: invalid type: string \"12\", expected f64");
  EXPECT_EQ(text([&] { a.required<bool>("enabled"); }),
            "invalid args `enabled` for command `round_panel_corners`: command round_panel_corners missing required key enabled");
  // For an optional argument null and an absent key mean the same, an empty value.
  EXPECT_EQ(text([&] { EXPECT_FALSE(a.optional<std::string>("icon")); }), "no fault");
  EXPECT_EQ(text([&] { EXPECT_FALSE(a.optional<std::string>("absent")); }), "no fault");
  // As with records, a default does not cover null: "icon" is present, so its null is read as a
  // boolean.
  EXPECT_EQ(text([&] { a.with_default<bool>("icon", false); }),
            "invalid args `icon` for command `round_panel_corners`: invalid type: null, expected a boolean");
  // Arguments that are no object hold no keys.
  const json none = nullptr;
  EXPECT_EQ(text([&] { platform::Args(none, "open_url").required<std::string>("url"); }),
            "invalid args `url` for command `open_url`: command open_url missing required key url");
}

}  // namespace
