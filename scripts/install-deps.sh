#!/usr/bin/env bash
# Installs what Vorn builds and runs with, from Debian's packages (run as root).
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libgl1-mesa-dev libgl1-mesa-dri libglu1-mesa-dev freeglut3-dev
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libdeflate-dev
  libx11-dev libxrandr-dev xvfb xauth
  libgtest-dev libgmock-dev libbenchmark-dev libstb-dev libglm-dev
  python3  # the measuring scripts write their tables into docs/
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${missing[@]}"
fi
