// The second window: answers "probe-hello", vetoes its own close on its first
// page, and reloads on "probe-reload" (the reloaded page keeps no listener).
(async function () {
  if (B.label !== "floating-panel") {
    // A window of a label the permission table does not name: own commands
    // still answer, platform commands are refused.
    var answers = {};
    answers.own = await B.invoke("start_with_os_refused", {}).catch(function (e) { return "rejected: " + e; });
    answers.show = await B.invoke("plugin:window|show", { label: B.label }).then(function (v) { return "answered " + v; }, function (e) { return e; });
    answers.listen = await B.invoke("plugin:event|listen", { event: "x", handler: 1 }).then(function (v) { return "answered " + v; }, function (e) { return e; });
    await post("stranger", answers);
    // A top-level navigation to another origin is refused: this page stays.
    location.href = REPORT + "remote-page";
    setTimeout(function () { post("stayed", { href: location.href }); }, 1500);
    return;
  }
  var phase = sessionStorage.getItem("phase") === "1" ? 2 : 1;
  sessionStorage.setItem("phase", "1");
  await listen("probe-hello", null, function (m) {
    B.invoke("plugin:event|emit_to", { target: "main", event: "probe-reply", payload: { label: B.label, phase: phase, got: m.payload } });
  });
  if (phase === 1) {
    await listen("quenlo://close-requested", B.label, function () {
      B.invoke("plugin:event|emit_to", { target: "main", event: "probe-vetoed", payload: B.label });
    });
    await listen("probe-reload", null, function () { location.reload(); });
  }
  await B.invoke("plugin:event|emit_to", { target: "main", event: "probe-second-ready", payload: phase });
})().catch(function (e) { post("log", "second page failed: " + e); });
