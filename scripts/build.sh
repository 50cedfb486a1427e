#!/usr/bin/env bash
# Builds the web export and the shell into build/ (QUENLO_BUILD_DIR).
# QUENLO_PROFILE=local (default: API base on the service double), test (local with fake sign-in
# providers, for scripts/test.sh) or release.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUENLO_BUILD_DIR:-build}
profile=${QUENLO_PROFILE:-local}
type=${QUENLO_BUILD_TYPE:-RelWithDebInfo}

export NEXT_TELEMETRY_DISABLED=1
(cd web && QUENLO_PROFILE=$profile npm run --silent build)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DQUENLO_PROFILE="$profile" >/dev/null
cmake --build "$build" -j "$(nproc)"
