#!/usr/bin/env bash
# Checks the set-up as a new player meets it: in a fresh minimal Debian root
# (made by mmdebstrap from Debian's packages, as the package check does), a
# user who is not root and has no sudo runs ./play and ./run-tests's set-up.
# Each must stop with status 1 and print one command; that command, run as
# root exactly as printed (answering its question), must install everything,
# so that ./play then builds and starts the game and the developer build
# configures. With --build, ./play builds the game and starts it (it answers
# --version) as a new player's would, which takes minutes more; without it,
# the game's build is configured only (the compiler and ncursesw are found
# and work). Needs root (skipped with a message otherwise); bounded in time.
#   scripts/check-fresh-setup.sh [--build]
set -euo pipefail
cd "$(dirname "$0")/.."
play_again='cmake --preset release >/dev/null && echo "the release build configures"'
if [ "${1:-}" = --build ]; then
  play_again='./play --version | grep -x "imperial-helm [0-9.]*"'
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "check-fresh-setup: skipped (mmdebstrap runs only as root here)"
  exit 0
fi
if ! command -v mmdebstrap >/dev/null 2>&1; then
  apt-get -o DPkg::Lock::Timeout=900 update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends mmdebstrap >/dev/null
fi

suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$suite" ] || suite=bookworm
work=$(mktemp -d "${TMPDIR:-/tmp}/imperial-helm-fresh.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The files of the repository as they are now (no build folders).
mkdir "$work/source"
git ls-files -z | tar --null -T - -c | tar -x -C "$work/source"

# Runs outside the new root, which is $1; the player (uid 1000) has no sudo.
# Minbase has neither sudo nor useradd, so the account is written in.
cat >"$work/hook.sh" <<'HOOK'
set -eu
root=$1
source=$2
play_again=$3
echo 'player:x:1000:1000:Player:/home/player:/bin/sh' >>"$root/etc/passwd"
echo 'player:x:1000:' >>"$root/etc/group"
mkdir -p "$root/home/player"
cp -a "$source" "$root/home/player/imperial-helm"
chown -R 1000:1000 "$root/home/player"
as_player() {
  chroot --userspec=1000:1000 "$root" env -i HOME=/home/player \
    PATH=/usr/local/bin:/usr/bin:/bin sh -c "cd /home/player/imperial-helm && $1"
}
# What the set-up prints for the player; the command in it, run as root as
# printed (answering apt-get's question with yes).
run_printed_command() {
  status=0
  as_player "$1" >/dev/null 2>"$root/tmp/said" || status=$?
  sed 's/^/  | /' "$root/tmp/said"
  [ "$status" -eq 1 ] || { echo "FAILED: '$1' gave status $status, not 1"; exit 1; }
  command=$(sed -n 's/^  \(apt-get update && apt-get install .*\)$/\1/p' "$root/tmp/said")
  [ -n "$command" ] || { echo "FAILED: '$1' printed no apt-get update && apt-get install line"; exit 1; }
  echo "--- as root: $command"
  if ! yes | chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin sh -c "$command" \
    >"$root/tmp/apt" 2>&1; then
    tail -n 20 "$root/tmp/apt"
    echo "FAILED: the printed command did not work"
    exit 1
  fi
}
echo "--- ./play as a user without sudo"
run_printed_command "./play --version"
echo "--- ./play again"
as_player "$play_again"
echo "--- ./run-tests's set-up as a user without sudo"
run_printed_command "./scripts/setup.sh default"
echo "--- the developer build configures"
as_player "cmake --preset default >/dev/null"
HOOK

echo "--- a fresh $suite root"
# A second try rides out a passing fault of the mirror.
for try in 1 2; do
  if timeout --kill-after=30 1200 mmdebstrap --quiet --variant=minbase \
    --hook-dir=/usr/share/mmdebstrap/hooks/file-mirror-automount \
    --customize-hook="sh '$work/hook.sh' \"\$1\" '$work/source' '$play_again'" \
    "$suite" /dev/null; then
    echo "--- the printed commands set a fresh machine up"
    exit 0
  fi
  [ "$try" -eq 1 ] || { echo "check-fresh-setup: the set-up failed in a fresh root" >&2; exit 1; }
  echo "--- trying once more"
done
