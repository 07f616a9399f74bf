#!/usr/bin/env bash
# Installs everything the build, the app and the tests need on a Debian 12 machine.
# Idempotent: packages already present are skipped. Runs as root or through sudo.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

APT_PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang-16 libclang-rt-16-dev clang-format libclang-rt-14-dev clang-14
  # shell
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver libsecret-1-dev libbrotli-dev brotli
  # service
  libboost1.81-dev libsqlite3-dev sqlite3 libsodium-dev nlohmann-json3-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth openbox dbus dbus-x11 gnome-keyring libsecret-tools x11-utils xdotool
  chromium chromium-driver wrk hyperfine procps curl ca-certificates
  fonts-noto-core fonts-dejavu-core
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${APT_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${#missing[@]} Debian packages: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Interface dependencies, from the lock file.
if [ -f "$here/ui/package-lock.json" ]; then
  stamp="$here/ui/node_modules/.install-stamp"
  if [ ! -f "$stamp" ] || [ "$here/ui/package-lock.json" -nt "$stamp" ]; then
    echo "setup: installing interface packages"
    (cd "$here/ui" && npm ci --no-audit --no-fund --loglevel=error)
    touch "$stamp"
  fi
fi
