/*
 * Reads JSON arguments into tray records, throwing ReadError at the first fault so that no
 * half-filled record is returned. RecordFields covers the object and array forms at once, so each
 * field is asked for by key and by position, and the positions must follow the declared order.
 * read_menu_model reads its rows through read_rows and read_menu_row, and its tagged part through
 * read_pomodoro, which handles both forms itself because the tag decides the fields.
 */
#include "tray/records.h"

#include "util/json_read.h"

namespace tray {

namespace {

using nlohmann::json;
using util::ReadError;
using util::RecordFields;

// An array form longer than the record: refused as expecting fewer.
const json& at_most(const json& v, size_t fields) {
  // Must run before RecordFields is constructed, whose own length check would word the fault
  // differently. Values that are not arrays pass through for RecordFields to judge.
  if (v.is_array() && v.size() > fields)
    throw ReadError{"invalid length " + std::to_string(v.size()) + ", expected fewer elements in array"};
  return v;
}

// An empty array is a valid list, but null is refused. One faulty row refuses the whole list.
std::vector<TrayMenuRow> read_rows(const RecordFields& f, std::string_view key, size_t index) {
  const json* m = f.member(key, index);
  if (!m) throw ReadError{"missing field `" + std::string(key) + "`"};
  if (!m->is_array()) util::type_fault(*m, "a sequence");
  std::vector<TrayMenuRow> rows;
  rows.reserve(m->size());
  for (const auto& element : *m) rows.push_back(read_menu_row(element));
  return rows;
}

// Callers rely on the result being one of the three names and treat what is left after two
// comparisons as "start".
std::string read_tag(const json& tag) {
  if (!tag.is_string()) util::type_fault(tag, "variant identifier");
  auto name = tag.get<std::string>();
  if (name != "running" && name != "waiting" && name != "start")
    throw ReadError{"unknown variant `" + name + "`, expected one of `running`, `waiting`, `start`"};
  return name;
}

// Array form of a variant: the fields follow the tag by position; each is
// read before the length is judged.
struct VariantFields {
  const json& array;
  std::string_view variant;  // "Running"
  size_t count;

  template <class T>
  T at(size_t i) const {
    // Index i counts fields after the tag, hence the + 1. With ["running", "T", true], at(2) finds
    // size 3 and reports length 2, the tag not counted.
    if (i + 1 >= array.size())
      throw ReadError{"invalid length " + std::to_string(array.size() - 1) + ", expected struct variant TrayPomodoroMenu::" +
                      std::string(variant) + " with " + std::to_string(count) + (count == 1 ? " element" : " elements")};
    return util::read<T>(array[i + 1]);
  }
  // Call after the last at(), so a wrong type is reported before a surplus. The subtraction needs
  // a non-empty array, which read_pomodoro ensures.
  void no_more() const {
    if (array.size() - 1 > count)
      throw ReadError{"invalid length " + std::to_string(array.size() - 1) + ", expected a sequence of " +
                      std::to_string(count) + (count == 1 ? " element" : " elements")};
  }
};

// Null does not count as absent here: it goes to the reader of T, which refuses it for the types
// used below.
template <class T>
T object_field(const json& obj, std::string_view key) {
  auto it = obj.find(key);
  if (it == obj.end()) throw ReadError{"missing field `" + std::string(key) + "`"};
  return util::read<T>(*it);
}

}  // namespace

TrayMenuRow read_menu_row(const json& v) {
  // Three fields, two required: [5, "Tea"] is a full row without an icon.
  RecordFields f(at_most(v, 3), "struct TrayMenuRow", 3, 2);
  TrayMenuRow row;
  row.activity_id = f.required<int64_t>("activityId", 0);
  row.name = f.required<std::string>("name", 1);
  row.icon = f.optional<std::string>("icon", 2);
  return row;
}

TrayPomodoroMenu read_pomodoro(const json& v) {
  if (v.is_array()) {
    if (v.empty()) throw ReadError{"missing field `kind`"};
    auto kind = read_tag(v[0]);
    if (kind == "running") {
      VariantFields f{v, "Running", 4};
      // Braces evaluate their elements left to right, so the first faulty field in declared order
      // is the one reported.
      PomodoroRunning r{f.at<std::string>(0), f.at<bool>(1), f.at<bool>(2), f.at<bool>(3)};
      f.no_more();
      return r;
    }
    if (kind == "waiting") {
      VariantFields f{v, "Waiting", 1};
      PomodoroWaiting w{f.at<std::string>(0)};
      f.no_more();
      return w;
    }
    // ["start"] passes; ["start", 1] is refused with length 1.
    VariantFields{v, "Start", 0}.no_more();
    return PomodoroStart{};
  }
  if (!v.is_object()) util::type_fault(v, "internally tagged enum TrayPomodoroMenu");
  auto tag = v.find("kind");
  if (tag == v.end()) throw ReadError{"missing field `kind`"};
  auto kind = read_tag(*tag);
  // Unlike the array form, extra members are ignored here.
  if (kind == "running")
    return PomodoroRunning{object_field<std::string>(v, "title"), object_field<bool>(v, "paused"),
                           object_field<bool>(v, "canAdd"), object_field<bool>(v, "canRemove")};
  if (kind == "waiting") return PomodoroWaiting{object_field<std::string>(v, "title")};
  return PomodoroStart{};
}

TrayMenuModel read_menu_model(const json& v) {
  RecordFields f(at_most(v, 6), "struct TrayMenuModel", 6, 4);
  TrayMenuModel model;
  model.running = read_rows(f, "running", 0);
  model.suggested = read_rows(f, "suggested", 1);
  model.recent = read_rows(f, "recent", 2);
  model.more = read_rows(f, "more", 3);
  model.clock = f.optional<std::string>("clock", 4);
  // Absent and null both leave the model without a pomodoro part; read_pomodoro itself would
  // refuse null.
  if (const json* p = f.member("pomodoro", 5); p && !p->is_null()) model.pomodoro = read_pomodoro(*p);
  return model;
}

TrayCountdownArg read_countdown(const json& v) {
  // endsAtMs may be null but comes first, so the array form must still hold its place: [null,
  // 60000, true, false].
  RecordFields f(at_most(v, 5), "struct TrayCountdownArg", 5, 4);
  TrayCountdownArg c;
  c.ends_at_ms = f.optional<double>("endsAtMs", 0);
  c.left_ms = f.required<double>("leftMs", 1);
  c.focus = f.required<bool>("focus", 2);
  c.waiting = f.required<bool>("waiting", 3);
  c.silent = f.with_default<bool>("silent", 4, false);
  return c;
}

}  // namespace tray
