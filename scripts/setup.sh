#!/usr/bin/env bash
# Installs what the build needs from the distribution's packages, when missing,
# then configures and builds the given preset (default: the release build).
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-default}
packages=(cmake make g++ pkg-config libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev)
[ "$preset" = fuzz ] && packages+=(clang)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing build dependencies: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
