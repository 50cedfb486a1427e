#!/usr/bin/env bash
# Sets up, builds and runs Quenlo. A local build talks to the service double,
# which this script starts on loopback (port 8000) for the program's lifetime.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${QUENLO_BUILD_DIR:-build}
profile=${QUENLO_PROFILE:-local}

# Rebuild only what changed: the web export when its sources (or the build settings, the profile or
# the lock file) differ from the last build's, and the shell through the build tool, which relinks
# only when its inputs changed (an unchanged export leaves the embedded table as it is).
web_fingerprint() {
  {
    echo "$profile"
    find web -path web/node_modules -prune -o -path web/out -prune -o -path web/.next -prune -o -type f -print0 |
      sort -z | xargs -0 sha1sum
    sha1sum context/settings.json
  } | sha1sum | cut -d' ' -f1
}
stamp=$build/web-export.fingerprint
fingerprint=$(web_fingerprint)
if [ -d web/out ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$fingerprint" ] && [ -f "$build/build.ninja" ]; then
  echo "Web export and build settings unchanged: no rebuild of the export."
  cmake --build "$build" --target quenlo
else
  QUENLO_BUILD_DIR=$build scripts/build.sh
  mkdir -p "$build"
  echo "$fingerprint" >"$stamp"
fi

double=
if [ "${QUENLO_PROFILE:-local}" = local ] && [ -f tests/service/start.mjs ]; then
  # What you create is kept in the state file between runs; delete it to start over.
  node tests/service/start.mjs --port 8000 --control-port 8001 --state-file "$build/service-double-state.json" \
    >"$build/service-double.log" 2>&1 &
  double=$!
  trap 'kill $double 2>/dev/null || true' EXIT
  for _ in $(seq 1 50); do grep -q listening "$build/service-double.log" 2>/dev/null && break; sleep 0.1; done
  echo "Service double on http://127.0.0.1:8000/api/ (log: $build/service-double.log)"
  echo "Demo account: alex@example.com / Password123!  (state kept in $build/service-double-state.json)"
fi
"$build/src/quenlo"
