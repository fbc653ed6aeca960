#!/usr/bin/env bash
# Two game servers behind HAProxy with deploy/haproxy.cfg, on loopback:
# installs Debian's haproxy when it is missing, builds the server tests and
# runs the test that plays games through the proxy.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -x /usr/sbin/haproxy ]; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo -n)
  if [ "$(id -u)" -eq 0 ] || { command -v sudo >/dev/null && sudo -n true 2>/dev/null; }; then
    "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq >/dev/null
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 \
      install -y -qq --no-install-recommends haproxy >/dev/null
  else
    echo "haproxy is missing: sudo apt-get install --no-install-recommends haproxy" >&2
    exit 1
  fi
fi
/usr/sbin/haproxy -v | head -1

./scripts/setup.sh default test_server >/dev/null
# The servers' own log lines go to a file; only the test's outcome is shown.
log=$(mktemp "${TMPDIR:-/tmp}/imperial-helm-proxy.XXXXXX")
trap 'rm -f "$log"' EXIT
if ! ./build/test_server --gtest_filter='ProxyTest.*' --gtest_brief=1 2>"$log"; then
  tail -n 40 "$log" >&2
  exit 1
fi
