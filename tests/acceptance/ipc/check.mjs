// Judges one run of the IPC scenarios: the page's own checks, then what it
// left on disk and on the fake desktop services.
// Usage: node check.mjs WORK_DIR PROBE_BIN
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

const [work, probe] = process.argv.slice(2);
const report = JSON.parse(readFileSync(join(work, "out/result.json"), "utf8"));
const checks = report.results.map((r) => ({ name: r.name, ok: r.ok, detail: r.detail }));
const add = (name, ok, detail) => checks.push({ name, ok: !!ok, detail });
const strangerPath = join(work, "out/stranger.json");
const stranger = existsSync(strangerPath) ? JSON.parse(readFileSync(strangerPath, "utf8")) : null;
add("own commands answer a window of any label", stranger?.own === false, stranger);
add("window|show is refused to another label", stranger?.show === "Command plugin:window|show not allowed by ACL", stranger);
const stayed = existsSync(join(work, "out/stayed.json")) ? JSON.parse(readFileSync(join(work, "out/stayed.json"), "utf8")) : null;
add("an app window does not load a remote page", stayed?.href === "quenlo://localhost/second.html" && !existsSync(join(work, "out/remote-loaded.json")), stayed);
add("event|listen is refused to another label", stranger?.listen === "Command plugin:event|listen not allowed by ACL", stranger);
const read = (path) => (existsSync(path) ? readFileSync(path) : null);
const hints = String(read(join(work, "second.hints")) ?? "");
add("a window opened without focus can take focus", hints.includes("Client accepts input or input focus: True"), hints);
add("a window opened without focus is not focused when shown", /_NET_WM_USER_TIME\(CARDINAL\) = 0\b/.test(hints), hints);
const config = process.env.XDG_CONFIG_HOME;

add("floating-panel preference written", String(read(join(config, "live.quenlo.app/floating-panel-enabled")) ?? "").trim() === "1");
if (report.chosen) {
  const saved = read(report.chosen);
  add("the chosen file holds the bytes", saved && Buffer.compare(saved, Buffer.from([97, 44, 98, 10, 0, 255, 10])) === 0, saved && [...saved]);
  add("the unchosen file was not written", !existsSync(report.chosen.replace(/quenlo-2026\.csv$/, "other.csv")));
}
const portal = String(read(join(work, "portal.log")) ?? "");
add("the save dialog proposed the name and filter", portal.includes("\tquenlo-2026.csv\tSpreadsheet=*.csv"), portal);
const desktop = String(read(join(work, "desktop.log")) ?? "");
add("notify reached the notification service", desktop.includes("notify Quenlo\tBreak is over\tChoose the activity for the focus"), desktop);
add("show_phase_notice reached the notification service", desktop.includes("\tFocus is over\tChoose the activity for the break"), desktop);
const entry = String(read(join(config, "autostart/Quenlo.desktop")) ?? "");
const exec = entry.split("\n").find((l) => l.startsWith("Exec="));
add("the autostart entry starts the program without arguments", entry.startsWith("[Desktop Entry]\n") && exec === `Exec=${probe}`, entry);

let failed = 0;
for (const c of checks) {
  if (c.ok) console.log(`ok - ${c.name}`);
  else {
    failed++;
    console.log(`FAIL - ${c.name}: ${JSON.stringify(c.detail)}`);
  }
}
console.log(`${checks.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
