#!/usr/bin/env bash
# Tracking engine benchmarks (Vitest bench, jsdom, the service double on
# loopback): start call to the optimistic state and to the confirmed entry,
# the offline record with 10,000 stored segments, and the upload body of
# 10,000 segments. Prints Vitest's table of medians.
set -euo pipefail
cd "$(dirname "$0")/../web"
NO_COLOR=1 npx vitest bench --run tracking/
