// Helpers of the probe pages over the raw bridge object.
var B = window.__QUENLO_BRIDGE__;
var REPORT = "http://127.0.0.1:47831/";

function post(path, value) {
  return fetch(REPORT + path, { method: "POST", body: JSON.stringify(value) });
}

// Listens for `event` (for `target`, or any when null); resolves {id, stop()}.
async function listen(event, target, fn) {
  var handler = B.callback(fn);
  var id = await B.invoke("plugin:event|listen", { event: event, target: target, handler: handler });
  return {
    id: id,
    stop: function () {
      B.uncallback(handler);
      return B.invoke("plugin:event|unlisten", { event: event, eventId: id });
    },
  };
}

// Once listening, gives {got}: the next message of `event` that `accept`
// takes. `got` rejects after a while, so that a missing event fails the run
// instead of hanging it.
async function arm(event, target, accept) {
  var resolve, reject, timer, sub, done = false;
  var got = new Promise(function (res, rej) { resolve = res; reject = rej; });
  sub = await listen(event, target, function (m) {
    if (done || (accept && !accept(m))) return;
    done = true;
    clearTimeout(timer);
    sub.stop();
    resolve(m);
  });
  timer = setTimeout(function () {
    if (done) return;
    done = true;
    sub.stop();
    reject("no " + event + " event");
  }, 20000);
  return { got: got };
}
