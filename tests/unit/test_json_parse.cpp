// The fast parse of command arguments gives exactly the tree (types included) and the refusals of
// nlohmann's own parser.
#include <gtest/gtest.h>

#include <string>

#include "util/json_parse.h"

namespace {

using nlohmann::json;

// Same value and same kind of number at every level (nlohmann's == takes 5 and 5u as equal).
bool same(const json& a, const json& b) {
  // Number kinds are part of the type: 0 parses as unsigned, but -0 as a signed integer zero, and
  // a reader may tell them apart.
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    // Equal sizes plus each key of `a` found in `b` prove equal key sets, so no second pass from
    // `b` is needed.
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it)
      if (!b.contains(it.key()) || !same(it.value(), b.at(it.key()))) return false;
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!same(a[i], b[i])) return false;
    return true;
  }
  // 0.0 == -0.0 holds for doubles, so the sign bits are compared as well.
  if (a.is_number_float()) return std::signbit(a.get<double>()) == std::signbit(b.get<double>()) && a == b;
  return a == b;
}

TEST(JsonParse, GivesNlohmannsTreeAndRefusals) {
  // The numbers sit on the limits: 18446744073709551615 is the largest 64-bit unsigned value, and
  // one more turns into a floating point number. A repeated key keeps its last value, 2 in
  // {"k":1,"k":2}.
  const std::string cases[] = {
      R"({"icon":"a"})",
      R"({"n":5,"m":-5,"z":0,"f":5.0,"e":1e3,"neg":-0.5})",
      R"({"zero":-0})",
      R"([-0, 0, -0.0, 1E-2])",
      R"({"max":18446744073709551615,"min":-9223372036854775808})",
      R"({"beyond":18446744073709551616})",
      R"({"k":1,"k":2})",
      R"({"nested":{"list":[true,false,null,{"a":[1,2,{"b":"c"}]}]}})",
      R"({"text":"\u00e9\ud83d\ude00 \"quoted\" \\ /"})",
      R"( {"spaced" : [ 1 , 2 ] } )",
      R"("just a string")",
      R"(42)",
      R"({})",
      R"([])",
      R"({"a":})",
      R"({"a":1,})",
      "{\"bad\":\"\xff\"}",
      R"(nope)",
      "",
      R"({"a":1} trailing)",
  };
  for (const auto& text : cases) {
    // With exceptions off, a refusal comes back as a discarded value, which can be compared like
    // any other result.
    const json want = json::parse(text, nullptr, false);
    const json got = util::parse_json(text);
    EXPECT_EQ(got.is_discarded(), want.is_discarded()) << text;
    if (!want.is_discarded()) EXPECT_TRUE(same(got, want)) << text << ": " << got.dump() << " vs " << want.dump();
  }
}

TEST(JsonParse, KeepsALargeStringArgumentWhole) {
  // 1 << 20 is 1048576 bytes.
  const std::string big(1 << 20, 'x');
  const json got = util::parse_json(R"({"icon":")" + big + R"("})");
  ASSERT_TRUE(got.is_object());
  EXPECT_EQ(got.at("icon").get<std::string>(), big);
}

}  // namespace
