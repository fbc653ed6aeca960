#!/usr/bin/env bash
# Checks a built Debian package of the game: lintian must report no error,
# and the package must install into a fresh minimal Debian root (made by
# mmdebstrap from Debian's packages) where the installed game answers
# --version and --help from the PATH. The install needs root, and is skipped
# with a message otherwise. Bounded in time.
#   scripts/check-package.sh PACKAGE.deb
set -euo pipefail

deb=$(realpath "$1")
[ -f "$deb" ] || { echo "check-package: no package at $1" >&2; exit 1; }
echo "Package $(basename "$deb"): $(stat -c %s "$deb") bytes"

if [ "$(id -u)" -eq 0 ]; then
  need=()
  command -v lintian >/dev/null 2>&1 || need+=(lintian)
  command -v mmdebstrap >/dev/null 2>&1 || need+=(mmdebstrap)
  if [ ${#need[@]} -gt 0 ]; then
    apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
  fi
fi

if command -v lintian >/dev/null 2>&1; then
  echo "--- lintian"
  timeout 300 lintian --fail-on error "$deb"
else
  echo "check-package: lintian skipped (not installed; as root it would be)"
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "check-package: the install into a fresh Debian root skipped (mmdebstrap runs only as root here)"
  exit 0
fi

suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$suite" ] || suite=bookworm
echo "--- install into a fresh $suite root"
# The hook runs in the new root with only the usual PATH of a login.
check='command -v imperial-helm && imperial-helm --version && imperial-helm --help >/dev/null &&
  { imperial-helm --serve --port=99999 2>/dev/null; test $? -eq 2; } &&
  test -s /usr/share/man/man6/imperial-helm.6.gz && test -s /usr/share/doc/imperial-helm/copyright'
# A second try rides out a passing fault of the mirror; a broken package
# fails both.
for try in 1 2; do
  if timeout --kill-after=30 600 mmdebstrap --quiet --variant=minbase \
    --hook-dir=/usr/share/mmdebstrap/hooks/file-mirror-automount \
    --include="$deb" \
    --customize-hook="chroot \"\$1\" env -i PATH=/usr/local/bin:/usr/bin:/bin sh -ec '$check'" \
    "$suite" /dev/null; then
    break
  fi
  [ "$try" -eq 1 ] || { echo "check-package: the package did not install and run" >&2; exit 1; }
  echo "--- trying once more"
done
echo "--- the package installs and runs"
