#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the screenshot
# scripts need, when they are missing. Runs as root or through sudo.
# With the argument "screenshot" it adds what scripts/screenshot.sh needs.
set -euo pipefail
packages=(build-essential cmake ninja-build qt6-base-dev qt6-serialport-dev qt6-svg-dev libgtest-dev
          libgl-dev xvfb xauth srecord binutils)
if [ "${1:-}" = "screenshot" ]; then
  packages+=(imagemagick x11-utils xdotool)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
