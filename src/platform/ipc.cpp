// The IPC bridge of the app views.
//
// Transport: every app view gets its own script message handler "quenlo"
// (with reply) and, on pages of the app origin only, a frozen bridge object
// `window.__QUENLO_BRIDGE__` injected at document start into the top frame.
// The object carries the view's secret in a closure; a call posts one text,
// lines joined by "\n": the command, the secret, the JSON text of the
// arguments and, for byte commands, the JSON text of the headers and the
// bytes in base64 (script messages carry no typed arrays). None of these can
// hold a line break. The reply is the JSON text of [true, value] or
// [false, error text].
//
// Checks, in this order: the calling view is an app window's view, its page
// lies on the app origin and the secret matches (else nothing runs); platform
// commands ("plugin:NAME|CMD") then pass the permission table; the program's
// own commands go to the dispatcher unchecked.
#include "platform/ipc.h"

#include <glib.h>

#include <atomic>
#include <cstdio>

#include "build_settings.h"
#include "context/permissions.h"
#include "platform/web_context.h"
#include "util/json_parse.h"

namespace platform {
namespace {

constexpr const char* kHandler = "quenlo";
constexpr const char* kViewKey = "quenlo-ipc";

// The bridge object; SECRET and LABEL are replaced by JSON string literals.
constexpr std::string_view kBridgeScript = R"JS((function () {
  "use strict";
  var own = APP_ORIGIN;
  if (location.protocol + "//" + location.host !== own || window.__QUENLO_BRIDGE__) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.quenlo;
  if (!handler) return;
  var post = handler.postMessage.bind(handler);
  var parse = JSON.parse, stringify = JSON.stringify;
  var secret = SECRET;
  var callbacks = new Map();
  var next = 1;
  function base64(body) {
    var bytes = body instanceof Uint8Array ? body : new Uint8Array(body);
    var text = "";
    for (var i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }
  var bridge = Object.freeze({
    label: LABEL,
    invoke: function (command, args, options) {
      var message = String(command) + "\n" + secret + "\n" + stringify(args === undefined ? null : args);
      if (options && (options.headers || options.body))
        message += "\n" + stringify(options.headers || {}) + "\n" + (options.body ? base64(options.body) : "");
      return post(message).then(function (reply) {
        var r = parse(reply);
        if (r[0]) return r[1];
        throw r[1];
      });
    },
    callback: function (fn) {
      var id = next++;
      callbacks.set(id, fn);
      return id;
    },
    uncallback: function (id) {
      callbacks.delete(id);
    },
    deliver: function (id, text) {
      var fn = callbacks.get(id);
      if (fn) fn(parse(text));
    }
  });
  Object.defineProperty(window, "__QUENLO_BRIDGE__", { value: bridge, enumerable: false, configurable: false, writable: false });
})();)JS";

std::string replace_all(std::string text, std::string_view token, const std::string& value) {
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
  return text;
}

std::string js_string(std::string_view s) { return nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

std::string bridge_script(const WindowEntry& entry) {
  std::string script(kBridgeScript);
  script = replace_all(std::move(script), "APP_ORIGIN", js_string(settings::appOrigin));
  script = replace_all(std::move(script), "SECRET", js_string(entry.view_secret));
  return replace_all(std::move(script), "LABEL", js_string(entry.label));
}

bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

// One pending reply; answered exactly once, on the main thread.
struct ReplyBox {
  WebKitScriptMessageReply* reply = nullptr;
  JSCContext* context = nullptr;
  std::atomic<bool> used{false};

  static void send(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }

  ~ReplyBox() {
    if (!reply) return;
    // Never answered: the page still gets an answer.
    auto* r = reply;
    auto* c = context;
    static const std::string text = R"([false,"the command ended without an answer"])";
    if (on_main_thread())
      send(r, c, text);
    else
      run_on_main([r, c] { send(r, c, text); });
  }
};

std::string encode(const Outcome& outcome) {
  nlohmann::json reply = nlohmann::json::array({outcome.ok, outcome.ok ? outcome.value : nlohmann::json(outcome.error)});
  return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Responder make_responder(WebKitScriptMessageReply* reply, JSCValue* message) {
  auto box = std::make_shared<ReplyBox>();
  box->reply = webkit_script_message_reply_ref(reply);
  box->context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  return [box](Outcome outcome) {
    if (box->used.exchange(true)) return;
    auto deliver = [box, text = encode(outcome)] {
      auto* r = std::exchange(box->reply, nullptr);
      auto* c = std::exchange(box->context, nullptr);
      if (r) ReplyBox::send(r, c, text);
    };
    if (on_main_thread())
      deliver();
    else
      run_on_main(std::move(deliver));
  };
}

// The lines of one call, pointing into the message text.
struct CallText {
  std::string_view command, secret, args, headers, body;
};

CallText split_call(std::string_view text) {
  std::string_view parts[5];
  size_t n = 0;
  while (n < 4) {
    const auto nl = text.find('\n');
    if (nl == std::string_view::npos) break;
    parts[n++] = text.substr(0, nl);
    text.remove_prefix(nl + 1);
  }
  parts[n] = text;
  return {parts[0], parts[1], parts[2], parts[3], parts[4]};
}

std::unordered_map<std::string, std::string> read_headers(std::string_view text) {
  std::unordered_map<std::string, std::string> out;
  if (text.empty()) return out;
  auto parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (!parsed.is_object()) return out;
  for (auto& [key, value] : parsed.items()) {
    if (!value.is_string()) continue;
    std::string lower = key;
    for (auto& ch : lower) ch = static_cast<char>(g_ascii_tolower(ch));
    out[lower] = value.get<std::string>();
  }
  return out;
}

std::string read_body(std::string_view base64) {
  if (base64.empty()) return {};
  std::string text(base64);
  gsize length = 0;
  guchar* data = g_base64_decode(text.c_str(), &length);
  std::string out(reinterpret_cast<const char*>(data), length);
  g_free(data);
  return out;
}

void run_plugin(App& app, const Invocation& call, const Responder& respond) {
  const std::string& key = call.command;
  if (!context::permitted(app.ctx.permissions, key, call.window_label, call.webview_label, call.local))
    return respond(Outcome::failure("Command " + key + " not allowed by ACL"));
  const auto bar = key.find('|');
  const std::string_view plugin = std::string_view(key).substr(7, bar == std::string::npos ? 0 : bar - 7);
  const std::string_view command = command_part(key);
  bool handled = false;
  if (plugin == "app")
    handled = app_command(app, call, command, respond);
  else if (plugin == "event")
    handled = event_command(app, call, command, respond);
  else if (plugin == "window")
    handled = window_command(app, call, command, respond);
  else if (plugin == "webview")
    handled = webview_command(app, call, command, respond);
  else
    for (const auto& p : app.plugins)
      if (p.name == plugin && p.handle) {
        p.handle(app, call, respond);
        return;
      }
  if (!handled) respond(Outcome::failure("Command " + key + " not found"));
}

void route(App& app, const Invocation& call, const Responder& respond) {
  if (!call.local) return respond(Outcome::failure("Command " + call.command + " not allowed by ACL"));
  if (call.command.starts_with("plugin:")) return run_plugin(app, call, respond);
  if (app.invoke_handler) return app.invoke_handler(app, call, respond);
  respond(Outcome::failure("Command " + call.command + " not found"));
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto* view = WEBKIT_WEB_VIEW(data);
  Responder respond = make_responder(reply, message);
  try {
    ViewIpc* ipc = view_ipc(view);
    if (!ipc) {
      respond(Outcome::failure("malformed call"));
      return TRUE;
    }
    App& app = *ipc->app;
    char* raw = jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr;
    std::unique_ptr<char, decltype(&g_free)> text(raw, g_free);
    const CallText parts = split_call(raw ? std::string_view(raw) : std::string_view());
    Invocation call;
    call.command = std::string(parts.command);
    call.view = view;
    WindowEntry* entry = find_window(app, view);
    const char* uri = webkit_web_view_get_uri(view);
    call.local = entry && uri && is_app_uri(uri) && !ipc->secret.empty() && parts.secret == ipc->secret;
    if (entry) call.window_label = call.webview_label = entry->label;
    if (call.local) {
      call.args = parts.args.empty() ? nlohmann::json(nullptr) : util::parse_json(parts.args);
      if (call.args.is_discarded()) {
        respond(Outcome::failure("invalid args for command `" + call.command + "`: the arguments are not JSON"));
        return TRUE;
      }
      call.headers = read_headers(parts.headers);
      call.body = read_body(parts.body);
    }
    route(app, call, respond);
  } catch (const std::exception& e) {
    respond(Outcome::failure(e.what()));
  } catch (...) {
    respond(Outcome::failure("the command failed"));
  }
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  if (ViewIpc* ipc = view_ipc(view)) ++ipc->page;
  // A new page starts with no listeners and no chosen files.
  drop_listeners(view);
  drop_write_grants(view);
}

void on_view_destroy(GtkWidget* widget, gpointer) {
  drop_listeners(WEBKIT_WEB_VIEW(widget));
  drop_write_grants(WEBKIT_WEB_VIEW(widget));
}

gboolean on_button_press(GtkWidget* widget, GdkEventButton* event, gpointer) {
  if (ViewIpc* ipc = view_ipc(WEBKIT_WEB_VIEW(widget)); ipc && event->type == GDK_BUTTON_PRESS) {
    if (ipc->last_press) gdk_event_free(ipc->last_press);
    ipc->last_press = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
  }
  return FALSE;
}

// App views show only the app origin: a top-level load of anything else and
// every new-window request are refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!uri || !is_app_uri(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

ViewIpc* view_ipc(WebKitWebView* view) {
  return view ? static_cast<ViewIpc*>(g_object_get_data(G_OBJECT(view), kViewKey)) : nullptr;
}

std::string_view command_part(std::string_view key) {
  const auto bar = key.find('|');
  return bar == std::string_view::npos ? std::string_view{} : key.substr(bar + 1);
}

void ipc_register_schemes(App&) {
  // Calls travel over script messages, not a scheme; the one shared piece of
  // set-up is the system colour scheme that every view's pages follow.
  watch_portal_color_scheme();
}

void ipc_attach_view(App& app, WindowEntry& entry) {
  WebKitWebView* view = entry.view;
  if (!view || view_ipc(view)) return;
  if (entry.view_secret.empty()) {
    gchar* uuid = g_uuid_string_random();
    entry.view_secret = uuid;
    g_free(uuid);
  }
  auto* ipc = new ViewIpc{&app, entry.label, entry.view_secret, 0, nullptr};
  g_object_set_data_full(G_OBJECT(view), kViewKey, ipc, [](gpointer p) {
    auto* v = static_cast<ViewIpc*>(p);
    if (v->last_press) gdk_event_free(v->last_press);
    delete v;
  });

  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandler, nullptr))
    std::fprintf(stderr, "quenlo: the IPC handler of window `%s` could not be registered\n", entry.label.c_str());
  g_signal_connect(content, "script-message-with-reply-received::quenlo", G_CALLBACK(on_message), view);

  const std::string allowed = std::string(settings::appOrigin) + "/*";
  const char* allow_list[] = {allowed.c_str(), nullptr};
  const std::string source = bridge_script(entry);
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroy), nullptr);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  attach_window_events(app, entry);
}

}  // namespace platform
