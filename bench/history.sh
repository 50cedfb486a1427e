#!/usr/bin/env bash
# History benchmarks. First the day timeline's layout core (Vitest bench, no browser): a 200-entry
# day from its list to items and cluster layouts, one drag preview of that day, and a cluster in 5
# lanes; medians. Then, against the service double, the time from a pointer move to the painted drag
# preview on a 200-entry day in headless Chromium and in the real WebKitGTK web view, each beside the
# bare frame of the same page (bench/history.mjs). Needs a build with quenlo-serve and the test shell:
#   bench/history.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export QUENLO_BUILD_DIR=$(cd "${1:-$here/../build}" && pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
(cd "$here/../web" && NO_COLOR=1 npx vitest bench --run history/ --outputJson "$out" >/dev/null)
node -e '
  const report = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  for (const f of report.files) for (const g of f.groups) for (const b of g.benchmarks)
    console.log(`${b.median.toFixed(3)} ms  ${b.name} (median of ${b.sampleCount})`);
' "$out"
node "$here/history.mjs" both
