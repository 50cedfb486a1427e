// The bridge scenarios of the main window. Each check is reported with its
// name; the test script judges the report and the files left behind.
(async function () {
  var results = [];
  function check(name, ok, detail) {
    results.push({ name: name, ok: !!ok, detail: detail === undefined ? null : detail });
    post("log", (ok ? "ok " : "FAIL ") + name + (ok ? "" : " " + JSON.stringify(detail)));
  }
  // Equal JSON values; members of objects in any order.
  function same(a, b) {
    if (a === b) return true;
    if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
    if (Array.isArray(a) !== Array.isArray(b)) return false;
    var ka = Object.keys(a), kb = Object.keys(b);
    return ka.length === kb.length && ka.every(function (k) { return same(a[k], b[k]); });
  }
  async function value(name, command, args, expected) {
    try {
      var v = await B.invoke(command, args);
      check(name, same(v, expected), v);
      return v;
    } catch (e) {
      check(name, false, "rejected: " + e);
    }
  }
  async function refused(name, command, args, expected) {
    try {
      var v = await B.invoke(command, args);
      check(name, false, "answered " + JSON.stringify(v));
    } catch (e) {
      check(name, typeof e === "string" && (expected instanceof RegExp ? expected.test(e) : e === expected), e);
    }
  }
  function raw(message) {
    return window.webkit.messageHandlers.quenlo.postMessage(message).then(function (r) { return JSON.parse(r); });
  }
  var bad = function (key, cmd, reason) { return "invalid args `" + key + "` for command `" + cmd + "`: " + reason; };
  var missing = function (key, cmd) { return bad(key, cmd, "command " + cmd + " missing required key " + key); };

  try {
    // The bridge object.
    check("bridge is frozen and names its window", Object.isFrozen(B) && B.label === "main");
    check("bridge cannot be replaced", (function () { try { window.__QUENLO_BRIDGE__ = {}; } catch (e) {} return window.__QUENLO_BRIDGE__ === B; })());

    // The program's own commands.
    await value("set_tray_icon without icon", "set_tray_icon", {}, null);
    await value("set_tray_icon with null", "set_tray_icon", { icon: null }, null);
    await value("set_tray_icon with text", "set_tray_icon", { icon: "abc" }, null);
    await refused("set_tray_icon with a number", "set_tray_icon", { icon: 5 }, bad("icon", "set_tray_icon", "invalid type: integer `5`, expected a string"));
    await refused("round_panel_corners without radius", "round_panel_corners", {}, missing("radius", "round_panel_corners"));
    await refused("round_panel_corners with text", "round_panel_corners", { radius: "12" }, /^invalid args `radius` for command `round_panel_corners`: invalid type: string "12"/);
    await value("round_panel_corners", "round_panel_corners", { radius: 12 }, null);
    await value("keep_panel_above_taskbar", "keep_panel_above_taskbar", {}, null);
    await value("request_store_review", "request_store_review", undefined, null);
    await value("start_with_os_refused", "start_with_os_refused", {}, false);
    await refused("set_floating_panel_pref with text", "set_floating_panel_pref", { enabled: "yes" }, /^invalid args `enabled` for command `set_floating_panel_pref`: invalid type/);
    await refused("set_floating_panel_pref with a number", "set_floating_panel_pref", { enabled: 1 }, /^invalid args `enabled`/);
    await value("set_floating_panel_pref", "set_floating_panel_pref", { enabled: true }, null);
    await refused("set_tray_reading others -1", "set_tray_reading", { startedAtMs: null, others: -1, sum: false }, /^invalid args `others` for command `set_tray_reading`: invalid value: integer `-1`/);
    await refused("set_tray_reading others 2^32", "set_tray_reading", { startedAtMs: null, others: 4294967296, sum: false }, /^invalid args `others`/);
    await refused("set_tray_reading others 1.5", "set_tray_reading", { startedAtMs: null, others: 1.5, sum: false }, /^invalid args `others`/);
    await refused("set_tray_reading without sum", "set_tray_reading", { startedAtMs: null, others: 0 }, missing("sum", "set_tray_reading"));
    await refused("set_tray_reading: the first fault wins", "set_tray_reading", { startedAtMs: "x", others: -1 }, /^invalid args `startedAtMs`/);
    await value("set_tray_reading", "set_tray_reading", { startedAtMs: null, others: 4294967295, sum: false, countdown: null }, null);
    await value("set_tray_menu with null", "set_tray_menu", { model: null }, null);
    await value("set_tray_menu without model", "set_tray_menu", {}, null);
    var tray = await B.invoke("tray_available").catch(function (e) { return "rejected: " + e; });
    check("tray_available answers a boolean", typeof tray === "boolean", tray);
    await refused("show_phase_notice without body", "show_phase_notice", { title: "t" }, missing("body", "show_phase_notice"));
    await value("show_phase_notice", "show_phase_notice", { title: "Focus is over", body: "Choose the activity for the break" }, null);
    await refused("open_url with a number", "open_url", { url: 5 }, /^invalid args `url` for command `open_url`/);
    await refused("open_url without url", "open_url", {}, missing("url", "open_url"));
    await refused("letter case matters", "Open_Url", { url: "x" }, "Command Open_Url not found");
    await refused("unknown command", "no_such_command", {}, "Command no_such_command not found");
    await refused("wait without a listener", "wait_for_oauth_callback", {}, "No OAuth server running");
    await value("start_oauth_server", "start_oauth_server", {}, 21849);
    var waiting = B.invoke("wait_for_oauth_callback", {}).then(function (v) { return "answered " + JSON.stringify(v); }, function (e) { return e; });
    await new Promise(function (r) { setTimeout(r, 200); });
    await value("cancel_oauth_wait", "cancel_oauth_wait", {}, null);
    check("a cancelled wait fails", (await waiting) === "OAuth sign-in was cancelled", await waiting);
    await refused("open_oauth_webview without redirectPrefix", "open_oauth_webview", { url: "https://x", label: "apple-auth", title: "t" }, missing("redirectPrefix", "open_oauth_webview"));

    // Platform commands and the permission table.
    await refused("set_title is not granted", "plugin:window|set_title", { label: "main", value: "x" }, "Command plugin:window|set_title not allowed by ACL");
    await refused("set_resizable is not granted", "plugin:window|set_resizable", { label: "main", value: true }, "Command plugin:window|set_resizable not allowed by ACL");
    await refused("a granted key without a command", "plugin:image|new", {}, "Command plugin:image|new not found");
    await refused("fs open is not offered", "plugin:fs|open", {}, "Command plugin:fs|open not found");
    await value("app name", "plugin:app|name", {}, "Quenlo");
    await value("app version", "plugin:app|version", {}, "2.17.0");
    await value("app identifier", "plugin:app|identifier", {}, "live.quenlo.app");
    var wrong = await raw("plugin:app|name\nnot-the-secret\n{}");
    check("a wrong secret reaches no platform command", same(wrong, [false, "Command plugin:app|name not allowed by ACL"]), wrong);
    var wrongOwn = await raw("start_with_os_refused\n\n{}");
    check("a wrong secret reaches no own command", same(wrongOwn, [false, "Command start_with_os_refused not allowed by ACL"]), wrongOwn);

    // Events to one window and to all.
    var heardAny = [], heardMain = [], heardOther = [];
    var a = await listen("probe-ping", null, function (m) { heardAny.push(m.payload); });
    var b = await listen("probe-ping", "main", function (m) { heardMain.push(m.payload); });
    var c = await listen("probe-ping", "elsewhere", function (m) { heardOther.push(m.payload); });
    var last = await arm("probe-ping", null, function (m) { return m.payload === 3; });
    await B.invoke("plugin:event|emit_to", { target: "main", event: "probe-ping", payload: 1 });
    await B.invoke("plugin:event|emit_to", { target: "elsewhere", event: "probe-ping", payload: 2 });
    await B.invoke("plugin:event|emit", { event: "probe-ping", payload: 3 });
    await last.got;
    check("any-target listener hears every emit", same(heardAny, [1, 2, 3]), heardAny);
    check("target listener hears its window and all", same(heardMain, [1, 3]), heardMain);
    check("other target hears its window and all", same(heardOther, [2, 3]), heardOther);
    await a.stop(); await b.stop(); await c.stop();
    await refused("event names are checked", "plugin:event|listen", { event: "bad name!", handler: 1 }, /^invalid args `event` for command `listen`/);
    var payload = { text: "quote \" backslash \\ </script> \u2028 ünï", n: [1, 2.5, null] };
    var echo = await arm("probe-payload", "main");
    await B.invoke("plugin:event|emit_to", { target: "main", event: "probe-payload", payload: payload });
    var echoed = (await echo.got).payload;
    check("payloads arrive unchanged", same(echoed, payload), echoed);

    // A second window by label.
    var ready = await arm("probe-second-ready", "main", function (m) { return m.payload === 1; });
    await value("create a second window", "plugin:webview|create_webview_window",
      { options: { label: "floating-panel", url: "second.html", title: "Second", width: 300, height: 200, x: 10, y: 20, focus: false } }, null);
    await value("a window of another label", "plugin:webview|create_webview_window",
      { options: { label: "stranger", url: "second.html", width: 200, height: 100, visible: false } }, null);
    await refused("a duplicate label", "plugin:webview|create_webview_window", { options: { label: "floating-panel", url: "second.html" } }, "a window with the label `floating-panel` already exists");
    await refused("a remote page in an app window", "plugin:webview|create_webview_window", { options: { label: "remote", url: "https://example.com/" } }, /^invalid args `url`/);
    await ready.got;
    var all = await B.invoke("plugin:window|get_all_windows", {});
    check("all windows", same(all.filter(function (l) { return l !== "stranger"; }), ["main", "floating-panel"]), all);
    var reply = await arm("probe-reply", "main");
    await B.invoke("plugin:event|emit", { event: "probe-hello", payload: "hi" });
    check("the second window answers an event to all", same((await reply.got).payload, { label: "floating-panel", phase: 1, got: "hi" }), null);
    var moved = await arm("quenlo://moved", "floating-panel", function (m) { return m.payload.x === 40 && m.payload.y === 50; });
    await value("set_position", "plugin:window|set_position", { label: "floating-panel", value: { x: 40, y: 50 } }, null);
    await moved.got;
    await value("outer_position", "plugin:window|outer_position", { label: "floating-panel" }, { x: 40, y: 50 });
    var resized = await arm("quenlo://resized", "floating-panel", function (m) { return m.payload.width === 320 && m.payload.height === 240; });
    await value("set_size", "plugin:window|set_size", { label: "floating-panel", value: { width: 320, height: 240 } }, null);
    await resized.got;
    await value("outer_size", "plugin:window|outer_size", { label: "floating-panel" }, { width: 320, height: 240 });
    var scale = await B.invoke("plugin:window|scale_factor", { label: "floating-panel" });
    check("scale_factor", scale === 1, scale);
    var monitors = await B.invoke("plugin:window|available_monitors", {});
    check("available_monitors", monitors.length === 1 && same(monitors[0].size, { width: 1920, height: 1080 }), monitors);
    await refused("a command for a missing window", "plugin:window|show", { label: "nowhere" }, "window `nowhere` not found");
    await refused("a command without a label", "plugin:window|hide", {}, missing("label", "hide"));
    await value("hide", "plugin:window|hide", { label: "floating-panel" }, null);
    await value("show", "plugin:window|show", { label: "floating-panel" }, null);
    await value("set_always_on_top", "plugin:window|set_always_on_top", { label: "floating-panel", value: true }, null);
    await value("set_theme", "plugin:window|set_theme", { label: "floating-panel", value: "dark" }, null);
    await refused("set_theme with another theme", "plugin:window|set_theme", { label: "floating-panel", value: "blue" }, /^invalid args `value` for command `set_theme`/);

    // Close requests: vetoed while the page watches, default once it reloaded.
    var mainSaw = 0;
    var watch = await listen("quenlo://close-requested", "floating-panel", function () { mainSaw++; });
    var vetoed = await arm("probe-vetoed", "main");
    await value("close asks first", "plugin:window|close", { label: "floating-panel" }, null);
    await vetoed.got;
    check("the other window's watcher heard the request", mainSaw === 1, mainSaw);
    all = await B.invoke("plugin:window|get_all_windows", {});
    check("a vetoed window stays", all.indexOf("floating-panel") >= 0, all);
    await watch.stop();
    var reloaded = await arm("probe-second-ready", "main", function (m) { return m.payload === 2; });
    await B.invoke("plugin:event|emit_to", { target: "floating-panel", event: "probe-reload", payload: null });
    await reloaded.got;
    var gone = await arm("quenlo://destroyed", "floating-panel");
    await value("close after reload", "plugin:window|close", { label: "floating-panel" }, null);
    await gone.got;
    all = await B.invoke("plugin:window|get_all_windows", {});
    check("the window closed: its listeners went with the page", all.indexOf("floating-panel") < 0, all);

    // Save dialog and file writes.
    var chosen = await B.invoke("plugin:dialog|save", { options: { defaultPath: "quenlo-2026.csv", filters: [{ name: "Spreadsheet", extensions: ["csv"] }] } });
    check("save answers the chosen path", typeof chosen === "string" && /\/quenlo-2026\.csv$/.test(chosen), chosen);
    var other = chosen.replace(/quenlo-2026\.csv$/, "other.csv");
    try {
      await B.invoke("plugin:fs|write_file", {}, { body: new Uint8Array([1]), headers: { path: encodeURIComponent(other) } });
      check("write_file refuses a path the dialog did not return", false);
    } catch (e) {
      check("write_file refuses a path the dialog did not return", /not allowed/.test(e), e);
    }
    var bytes = new Uint8Array([97, 44, 98, 10, 0, 255, 10]);
    try {
      var w = await B.invoke("plugin:fs|write_file", {}, { body: bytes, headers: { path: encodeURIComponent(chosen), options: "{}" } });
      check("write_file writes the chosen path", w === null, w);
    } catch (e) {
      check("write_file writes the chosen path", false, e);
    }
    try {
      await B.invoke("plugin:fs|write_file", {}, { body: bytes, headers: { path: encodeURIComponent(chosen) } });
      check("write_file writes a chosen path once", false);
    } catch (e) {
      check("write_file writes a chosen path once", /not allowed/.test(e), e);
    }

    // A question: the test closes it as a window manager would, which is no "OK".
    await refused("message with another kind", "plugin:dialog|message", { message: "m", kind: "question" }, /^invalid args `kind` for command `message`/);
    await value("a closed question answers false", "plugin:dialog|message",
      { message: "Stop the pomodoro session?", title: "Probe question", kind: "warning", okLabel: "Stop session", cancelLabel: "Cancel" }, false);

    // Notifications and start with the session.
    await value("notification permission", "plugin:notification|is_permission_granted", {}, true);
    await value("notification request", "plugin:notification|request_permission", {}, "granted");
    await value("notify", "plugin:notification|notify", { options: { title: "Break is over", body: "Choose the activity for the focus" } }, null);
    await value("autostart off at first", "plugin:autostart|is_enabled", {}, false);
    await value("autostart enable", "plugin:autostart|enable", {}, null);
    await value("autostart on", "plugin:autostart|is_enabled", {}, true);
    await value("autostart disable", "plugin:autostart|disable", {}, null);
    await value("autostart off", "plugin:autostart|is_enabled", {}, false);
    await value("autostart enable again", "plugin:autostart|enable", {}, null);

    // The system colour scheme (the fake portal prefers dark).
    var dark = false;
    for (var i = 0; i < 100 && !dark; i++) {
      dark = matchMedia("(prefers-color-scheme: dark)").matches;
      if (!dark) await new Promise(function (r) { setTimeout(r, 50); });
    }
    check("pages follow the portal's colour scheme", dark);
  } catch (e) {
    check("the run ended early", false, String(e));
  }
  await post("result", { results: results, chosen: typeof chosen === "string" ? chosen : null });
})();
