#!/usr/bin/env bash
# What scripts/setup.sh tells a user who is not root and cannot use sudo when
# build packages are missing: status 1, nothing installed, and one command
# that works on a machine with no package lists yet (apt-get update first),
# naming every missing package; with sudo before each apt-get where sudo is
# installed (but asks for a password), without it where there is no sudo.
# Runs the script with stand-ins for id, dpkg-query, sudo and apt-get.
# (scripts/check-fresh-setup.sh runs the printed command in a fresh root.)
#   setup_line_test.sh PATH-TO-SOURCE
set -uo pipefail
source_dir=$1
checks=0
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A folder of commands: the few real ones the script needs before it stops,
# and the stand-ins. No package is installed; apt-get must never run.
mkdir "$work/bin"
for tool in bash dirname mktemp rm grep cat; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
printf '#!/bin/sh\n[ "$1" = -u ] && echo 1000 || echo player\n' >"$work/bin/id"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\ntouch "%s/apt-ran"\n' "$work" >"$work/bin/apt-get"
chmod +x "$work/bin/"*

# expect PRESET SUDO LINE: the last line printed for the preset, with or
# without a sudo that asks for a password.
expect() {
  local preset=$1 with_sudo=$2 line=$3
  checks=$((checks + 1))
  rm -f "$work/bin/sudo" "$work/apt-ran"
  if [ "$with_sudo" = yes ]; then
    printf '#!/bin/sh\nexit 1\n' >"$work/bin/sudo"
    chmod +x "$work/bin/sudo"
  fi
  PATH="$work/bin" bash "$source_dir/scripts/setup.sh" "$preset" >"$work/out" 2>"$work/err"
  local status=$?
  local problem=""
  [ "$status" -eq 1 ] || problem="exit status $status, not 1"
  [ ! -e "$work/apt-ran" ] || problem="$problem; apt-get ran"
  [ ! -s "$work/out" ] || problem="$problem; standard output is not empty"
  [ "$(tail -n 1 "$work/err")" = "  $line" ] || problem="$problem; the command is not '$line'"
  if [ -n "$problem" ]; then
    failures=$((failures + 1))
    echo "FAILED: setup.sh $preset (sudo: $with_sudo): ${problem#; }"
    sed 's/^/  stderr: /' "$work/err"
  fi
}

game='cmake make g++ libncurses-dev libboost1.81-dev libsqlite3-dev libpq-dev libssl-dev'
tests='libgtest-dev libgmock-dev libbenchmark-dev cups-client'
expect release no "apt-get update && apt-get install --no-install-recommends $game"
expect release yes "sudo apt-get update && sudo apt-get install --no-install-recommends $game"
expect default no "apt-get update && apt-get install --no-install-recommends $game $tests"
expect clang yes \
  "sudo apt-get update && sudo apt-get install --no-install-recommends $game clang $tests"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
