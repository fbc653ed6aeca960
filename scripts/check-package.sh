#!/usr/bin/env bash
# Checks a built Debian package of the game: lintian must report no error,
# and the package must install into a fresh minimal Debian root (made by
# mmdebstrap from Debian's packages) where the installed game answers
# --version and --help from the PATH. Needs root; skips with a message
# otherwise. Bounded in time.
#   scripts/check-package.sh PACKAGE.deb
set -euo pipefail

deb=$(realpath "$1")
[ -f "$deb" ] || { echo "check-package: no package at $1" >&2; exit 1; }
echo "Package $(basename "$deb"): $(stat -c %s "$deb") bytes"

if [ "$(id -u)" -ne 0 ]; then
  echo "check-package: skipped (lintian is installed and mmdebstrap runs only as root here)"
  exit 0
fi

need=()
command -v lintian >/dev/null 2>&1 || need+=(lintian)
command -v mmdebstrap >/dev/null 2>&1 || need+=(mmdebstrap)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

echo "--- lintian"
timeout 300 lintian --fail-on error "$deb"

suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$suite" ] || suite=bookworm
echo "--- install into a fresh $suite root"
# The hook runs in the new root with only the usual PATH of a login.
check='command -v imperial-helm && imperial-helm --version && imperial-helm --help >/dev/null &&
  test -s /usr/share/man/man6/imperial-helm.6.gz && test -s /usr/share/doc/imperial-helm/copyright'
timeout --kill-after=30 900 mmdebstrap --quiet --variant=minbase \
  --hook-dir=/usr/share/mmdebstrap/hooks/file-mirror-automount \
  --include="$deb" \
  --customize-hook="chroot \"\$1\" env -i PATH=/usr/local/bin:/usr/bin:/bin sh -ec '$check'" \
  "$suite" /dev/null
echo "--- the package installs and runs"
