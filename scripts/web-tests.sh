#!/usr/bin/env bash
# Tests of the web edition: the game's rule suites compiled to WebAssembly and
# run under node, then the page in headless chromium (Debian's package, driven
# by playwright-core from npm) against the terminal edition's game for the
# same seed and keys. Screenshots of the title and of a printed report page
# are left in build-web/. With --figures it then measures the page instead
# (sizes, time to the title, idle CPU, game years per second).
set -euo pipefail
cd "$(dirname "$0")/.."

figures=false
case "${1:-}" in
  "") ;;
  --figures) figures=true ;;
  *)
    echo "web-tests: unknown option '$1' (--figures)" >&2
    exit 2
    ;;
esac

echo "=== web edition: site and wasm test suites"
./scripts/web.sh tests

echo "=== web edition: rule suites under node"
ctest --test-dir build-web --output-on-failure --no-tests=error -j "$(nproc 2>/dev/null || echo 2)"

echo "=== web edition: the terminal edition's reference game"
[ -f build/CMakeCache.txt ] || ./scripts/setup.sh default
cmake --build build --target reference_game -j "$(nproc 2>/dev/null || echo 2)"

missing=()
dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed" || missing+=(chromium)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing the browser for the tests: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# playwright-core only drives the browser; it never downloads one.
(cd web/tests && npm ci --no-audit --no-fund --loglevel=error)

echo "=== web edition: the page in headless chromium"
timeout 600 node --test web/tests/browser.test.mjs web/tests/reader.test.mjs

if $figures; then
  echo "=== web edition: figures"
  cmake --build build --target imperial_helm_bench -j "$(nproc 2>/dev/null || echo 2)"
  timeout 600 node web/tests/figures.mjs
fi
