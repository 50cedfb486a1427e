#!/usr/bin/env bash
# Installs what building, running and testing Quenlo needs on Debian 12:
# Debian packages (only those missing) and the npm packages of the web UI and
# the service double. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  cmake ninja-build pkg-config g++ libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  libbrotli-dev nlohmann-json3-dev libsimdjson-dev libgtest-dev libx11-dev
  # run (the colour emoji font draws emoji activity icons; a fresh Debian has none)
  libayatana-appindicator3-1 xdg-utils fonts-noto-color-emoji
  # desktop tests
  xvfb xauth dbus dbus-x11 x11-utils xdotool libgl1-mesa-dri libglib2.0-bin python3 procps jwm
  # browser tests
  chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

command -v node >/dev/null || { echo "Node.js 20 or newer is needed (node not found)"; exit 1; }
major=$(node -p 'process.versions.node.split(".")[0]')
[ "$major" -ge 20 ] || { echo "Node.js 20 or newer is needed (found $(node --version))"; exit 1; }

npm_ci() {
  local dir=$1
  [ -f "$dir/package-lock.json" ] || return 0
  # Reinstall only when the lock file changed since the last install.
  local stamp="$dir/node_modules/.quenlo-lock"
  if [ -f "$stamp" ] && cmp -s "$dir/package-lock.json" "$stamp"; then return 0; fi
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$dir/package-lock.json" "$stamp"
}
npm_ci web
npm_ci tests/service
