#!/usr/bin/env bash
# Tests of the web edition: the game's rule suites compiled to WebAssembly and
# run under node, then the page in headless chromium (Debian's package, driven
# by playwright-core from npm) against the terminal edition's game for the
# same seed and keys, and an online game on the game server with pages and
# the terminal client (in tmux). Screenshots of the title and of a printed report page
# are left in build-web/. With --figures it then measures the page instead
# (sizes, time to the title, idle CPU, game years per second).
#
# --fresh-root (as root, a few minutes or more, not part of CI) checks
# `./play --web` on a fresh minimal Debian root made by mmdebstrap, as a new
# player meets it: it must install, build and serve, and serve again on later
# runs (web/tests/fresh_root_check.sh). It prints how long the first run took.
set -euo pipefail
cd "$(dirname "$0")/.."

figures=false
case "${1:-}" in
  "") ;;
  --figures) figures=true ;;
  --fresh-root)
    [ "$(id -u)" -eq 0 ] || { echo "web-tests: --fresh-root needs root (mmdebstrap)" >&2; exit 2; }
    if ! command -v mmdebstrap >/dev/null 2>&1; then
      apt-get -o DPkg::Lock::Timeout=900 update -qq
      DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
        --no-install-recommends mmdebstrap
    fi
    suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$suite" ] || suite=bookworm
    work=$(mktemp -d "${TMPDIR:-/tmp}/ih-fresh-root.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    # The project as a clone of it has it: its files, not its build folders.
    git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf "$work/source.tar"
    port=$((20000 + RANDOM % 20000))
    echo "=== web edition: ./play --web in a fresh $suite root (port $port)"
    timeout --kill-after=60 3600 mmdebstrap --quiet --variant=minbase --include=git,ca-certificates \
      --customize-hook="mkdir -p \"\$1/root/imperial-helm\" && tar -C \"\$1/root/imperial-helm\" -xf $work/source.tar" \
      --customize-hook="chroot \"\$1\" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash /root/imperial-helm/web/tests/fresh_root_check.sh /root/imperial-helm $port" \
      "$suite" /dev/null
    echo "=== web edition: ./play --web works in a fresh root"
    exit 0
    ;;
  *)
    echo "web-tests: unknown option '$1' (--figures, --fresh-root)" >&2
    exit 2
    ;;
esac

echo "=== web edition: site and wasm test suites"
./scripts/web.sh tests

echo "=== web edition: rule suites under node"
ctest --test-dir build-web --output-on-failure --no-tests=error -j "$(nproc 2>/dev/null || echo 2)"

echo "=== web edition: the terminal edition's reference game, the server and its stored recordings"
[ -f build/CMakeCache.txt ] || ./scripts/setup.sh default
cmake --build build --target reference_game imperial-helm stored_recording -j "$(nproc 2>/dev/null || echo 2)"

missing=()
for package in chromium tmux; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing the browser and tmux (the online game's terminal client) for the tests: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# playwright-core only drives the browser; it never downloads one.
(cd web/tests && npm ci --no-audit --no-fund --loglevel=error)

echo "=== web edition: the page in headless chromium"
timeout 900 node --test web/tests/

if $figures; then
  echo "=== web edition: figures"
  cmake --build build --target imperial_helm_bench -j "$(nproc 2>/dev/null || echo 2)"
  timeout 600 node web/tests/figures.mjs
fi
