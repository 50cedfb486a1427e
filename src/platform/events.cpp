// Named events: listeners registered by pages, and delivery to one window by
// label or to all. Payloads reach the page as a function argument (JSON text
// parsed by the bridge), never spliced into script text. Main thread only,
// except emit_to/emit_all, which any thread may call.
#include <algorithm>
#include <vector>

#include "platform/ipc.h"

namespace platform {
namespace {

// Keeps one process-wide list of page callbacks and turns each emitted event into bridge calls on
// the views that asked for it. Pages add and remove entries with the listen and unlisten commands;
// drop_listeners clears a view's entries when it commits a new load or is destroyed. The page
// commands emit directly, while emit_to and emit_all first move to the main thread when called
// elsewhere. Both paths end in emit_now, which picks the matching entries and hands copies to
// deliver. The list has no lock, so that hop is what keeps it consistent.
struct Listener {
  uint64_t id;
  WebKitWebView* view;
  std::string event;
  std::optional<std::string> target;  // none: every event of that name
  int64_t handler;                    // the page's callback id
};

std::vector<Listener> g_listeners;
// Shared by all views and never reset, so an id is not used again after its listener has gone.
uint64_t g_next_id = 1;

constexpr const char* kDeliver =
    "const b = window.__QUENLO_BRIDGE__; if (b) b.deliver(handler, message);";

// ASCII only, whatever the locale: "file:saved/1" passes, "file.saved" and the empty name do not.
// Names emitted from C++ are not checked here, but one with a dot matches no listener, since
// listen refuses it.
bool valid_event_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return g_ascii_isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

std::string read_event_name(const Args& args) {
  return args.required_with("event", [](const nlohmann::json& v) {
    auto name = util::read<std::string>(v);
    // Thrown inside the reader so that Args turns it into an ArgError naming the key and the
    // command.
    if (!valid_event_name(name))
      throw util::ReadError{"Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."};
    return name;
  });
}

void deliver(const Listener& l, const std::string& event, const nlohmann::json& payload) {
  nlohmann::json message = {{"event", event}, {"id", l.id}, {"payload", payload}};
  // With the replace handler, invalid UTF-8 in a payload becomes a replacement character; the
  // default handler would throw here.
  const std::string text = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  // The dict keys become the variable names used in kDeliver, so both must change together. "x"
  // reads a 64-bit integer from the varargs, hence the cast.
  g_variant_dict_insert(&dict, "handler", "x", static_cast<gint64>(l.handler));
  g_variant_dict_insert(&dict, "message", "s", text.c_str());
  webkit_web_view_call_async_javascript_function(l.view, kDeliver, -1, g_variant_dict_end(&dict), nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
}

// `target`: none for an event to every window.
void emit_now(App& app, const std::optional<std::string>& target, const std::string& event,
              const nlohmann::json& payload) {
  // Copy first: a page may unlisten while we deliver.
  std::vector<Listener> hearing;
  for (const auto& l : g_listeners) {
    if (l.event != event) continue;
    // Skips only when both sides name a target and they differ. An event to "main" reaches
    // listeners for "main" and those without a target, not those for "settings"; an event without
    // a target reaches them all.
    if (target && l.target && *l.target != *target) continue;
    if (!find_window(app, l.view)) continue;
    hearing.push_back(l);
  }
  for (const auto& l : hearing) deliver(l, event, payload);
}

void emit_anywhere(App& app, std::optional<std::string> target, std::string event, nlohmann::json payload) {
  // On the main thread delivery is started before this returns; from another thread it is queued.
  // The queued task owns its strings and payload but only refers to app, which must outlive it.
  if (g_main_context_is_owner(g_main_context_default())) return emit_now(app, target, event, payload);
  run_on_main([&app, target = std::move(target), event = std::move(event), payload = std::move(payload)] {
    emit_now(app, target, event, payload);
  });
}

}  // namespace

// Counts only listeners that named this label. One without a target is not counted, although
// emit_now would deliver to it.
bool has_listener(std::string_view event, std::string_view target_label) {
  return std::any_of(g_listeners.begin(), g_listeners.end(),
                     [&](const Listener& l) { return l.event == event && l.target && *l.target == target_label; });
}

// Callback ids restart at 1 in each page, so an entry left from the previous page could call an
// unrelated function of the new one.
void drop_listeners(WebKitWebView* view) {
  std::erase_if(g_listeners, [&](const Listener& l) { return l.view == view; });
}

void emit_to(App& app, std::string label, std::string event, nlohmann::json payload) {
  emit_anywhere(app, std::move(label), std::move(event), std::move(payload));
}

void emit_all(App& app, std::string event, nlohmann::json payload) {
  emit_anywhere(app, std::nullopt, std::move(event), std::move(payload));
}

// False means nothing was answered and run_plugin reports the command as not found; true means
// answer has already replied, with a result or an error.
bool event_command(App& app, const Invocation& call, std::string_view command, const Responder& respond) {
  const Args args(call.args, std::string(command));
  if (command == "listen") {
    answer(respond, [&] {
      auto event = read_event_name(args);
      auto target = args.optional<std::string>("target");
      auto handler = args.required<int64_t>("handler");
      // Taken only after all arguments have been read, so a refused call registers nothing.
      const uint64_t id = g_next_id++;
      g_listeners.push_back({id, call.view, std::move(event), std::move(target), handler});
      return Outcome::success(id);
    });
  } else if (command == "unlisten") {
    answer(respond, [&] {
      auto event = read_event_name(args);
      auto id = args.required<uint64_t>("eventId");
      // The view must match too, so a page cannot remove another view's listener by guessing its
      // id. Finding nothing still counts as success.
      std::erase_if(g_listeners, [&](const Listener& l) { return l.id == id && l.event == event && l.view == call.view; });
      return Outcome::success();
    });
  } else if (command == "emit") {
    answer(respond, [&] {
      auto event = read_event_name(args);
      auto payload = args.with_default<nlohmann::json>("payload", nullptr);
      emit_now(app, std::nullopt, event, payload);
      return Outcome::success();
    });
  } else if (command == "emit_to") {
    answer(respond, [&] {
      auto target = args.required<std::string>("target");
      auto event = read_event_name(args);
      auto payload = args.with_default<nlohmann::json>("payload", nullptr);
      emit_now(app, target, event, payload);
      return Outcome::success();
    });
  } else {
    return false;
  }
  return true;
}

}  // namespace platform
