#!/usr/bin/env bash
# The web edition. Installs Emscripten and the compressors from the
# distribution's packages when missing, configures build-web/ and builds:
#   scripts/web.sh [build]          the site, build-web/site/ (any static host serves it)
#   scripts/web.sh tests            the site and the rule suites compiled to wasm
#   scripts/web.sh serve [--port N] the site, then serves it on 127.0.0.1 (port 8080),
#                                   with caching and compression (web/serve.py)
set -euo pipefail
cd "$(dirname "$0")/.."

action=${1:-build}
[ $# -gt 0 ] && shift

port=8080
if [ "$action" = serve ]; then
  while [ $# -gt 0 ]; do
    case "$1" in
      --port)
        [ $# -ge 2 ] || { echo "web: --port needs a number" >&2; exit 2; }
        port=$2
        shift 2
        ;;
      *)
        echo "web: unknown option '$1' (--port N)" >&2
        exit 2
        ;;
    esac
  done
  if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "web: bad port '$port' (1 to 65535)" >&2
    exit 2
  fi
elif [ $# -gt 0 ]; then
  echo "web: '$action' takes no options" >&2
  exit 2
fi
case "$action" in
  build | tests | serve) ;;
  *)
    echo "web: unknown action '$action' (build, tests or serve)" >&2
    exit 2
    ;;
esac

packages=(cmake make emscripten brotli python3 terser)
[ "$action" = tests ] && packages+=(googletest)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing what the web edition needs: ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# Emscripten's JavaScript optimiser needs Debian's node modules (acorn), which
# a node from elsewhere does not look for; node 18 and later must run its
# output without their built-in fetch.
export NODE_PATH=/usr/share/nodejs
node=$(command -v node)
jobs=$(nproc 2>/dev/null || echo 2)
# A shared machine keeps some processors for others.
[ "$jobs" -le 8 ] || jobs=8

# Configured when it has not been yet, or not to the end (a configure that
# failed leaves its cache, but no Makefile), and for the tests, whose suites
# are configured only where googletest is.
if [ ! -f build-web/Makefile ] || [ "$action" = tests ]; then
  if ! cmake -S . -B build-web -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    -DCMAKE_BUILD_TYPE=Release -DIH_WERROR=ON \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$node;--no-experimental-fetch" >/dev/null; then
    rm -f build-web/Makefile
    echo "web: configuring build-web/ failed (see above)" >&2
    exit 1
  fi
fi
cmake --build build-web --target site -j "$jobs" >&2
[ "$action" = tests ] && cmake --build build-web --target web_tests -j "$jobs" >&2

if [ "$action" = serve ]; then
  echo "Imperial Helm Plus in the browser: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
  exec python3 web/serve.py build-web/site "$port"
fi
