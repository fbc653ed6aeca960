#!/usr/bin/env bash
# Runs inside a fresh minimal Debian root (scripts/web-tests.sh --fresh-root):
# `./play --web` as a new player runs it must install what it needs, build
# and serve; then serve again on a second run, and on a run after a configure
# that stopped part-way (its cache left, no Makefile). Each wait is bounded.
#   fresh_root_check.sh SOURCE PORT
set -euo pipefail
cd "$1"
port=$2
url="http://127.0.0.1:$port/"

# Until the page is served (python3 comes with the web edition's packages),
# or the server has ended, or the time is up. The server is stopped after.
serves() {
  local log=$1 limit=$2 pid started
  ./play --web --port "$port" >"$log" 2>&1 &
  pid=$!
  started=$(date +%s)
  while kill -0 "$pid" 2>/dev/null && [ $(($(date +%s) - started)) -lt "$limit" ]; do
    if command -v python3 >/dev/null && python3 - "$url" 2>/dev/null <<'EOF'; then
import sys, urllib.request
page = urllib.request.urlopen(sys.argv[1], timeout=5).read().decode()
assert "Imperial Helm Plus" in page
EOF
      echo "served after $(($(date +%s) - started)) s"
      kill "$pid"
      wait "$pid" 2>/dev/null || true
      return 0
    fi
    sleep 2
  done
  kill "$pid" 2>/dev/null || true
  echo "--- ./play --web did not serve; its output:" >&2
  tail -n 40 "$log" >&2
  return 1
}

echo "--- first run: installs, builds and serves"
serves /tmp/play-web-1.log 2400
echo "--- second run"
serves /tmp/play-web-2.log 600
echo "--- a run after a configure that stopped part-way"
rm build-web/Makefile
serves /tmp/play-web-3.log 600
