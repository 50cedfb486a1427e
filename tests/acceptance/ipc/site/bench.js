// IPC round trips, measured in the page: a small command and one carrying a
// 1 MiB argument. performance.now() is coarse in WebKit, so each figure is
// the median over several batches of the mean time of one call in a batch.
(async function () {
  async function batches(count, size, run) {
    var means = [];
    for (var b = 0; b < count; b++) {
      var t0 = performance.now();
      for (var i = 0; i < size; i++) await run();
      means.push((performance.now() - t0) / size);
    }
    means.sort(function (x, y) { return x - y; });
    return means[Math.floor(means.length / 2)];
  }
  var big = "x".repeat(1 << 20);
  var small = function () { return B.invoke("set_tray_icon", { icon: "a" }); };
  var large = function () { return B.invoke("set_tray_icon", { icon: big }); };
  for (var w = 0; w < 50; w++) await small();  // warm up
  await large();
  var result = {
    small_ms: await batches(15, 100, small),
    mib_ms: await batches(9, 5, large),
  };
  await post("bench", result);
})();
