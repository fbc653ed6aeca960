#!/usr/bin/env bash
# Installs what a build needs from the distribution's packages when some are
# missing, then configures and builds a preset, showing only one line unless
# something fails.
#
#   scripts/setup.sh PRESET [TARGET]
#
#   release    the game alone (./play builds its one target)
#   default    everything, with the tests and benchmarks (./run-tests)
#   clang      the same with clang
#   sanitize   the tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   fuzz       the fuzz targets (clang)
#   package    the release build and its Debian package (cpack)
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-default}
target=${2:-}

# The game server (--serve) is in every build: Boost.Beast and Asio, SQLite
# (and libpq for a shared PostgreSQL store) and OpenSSL's hashes and random
# source.
packages=(cmake make g++ libncurses-dev libboost1.81-dev libsqlite3-dev libpq-dev libssl-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev cups-client)
case "$preset" in
  release) ;;
  default | sanitize) packages+=("${test_packages[@]}") ;;
  clang) packages+=(clang "${test_packages[@]}") ;;
  fuzz) packages+=(clang) ;;
  package) packages+=(dpkg-dev file) ;;
  *)
    echo "setup: unknown preset '$preset' (release, default, clang, sanitize, fuzz or package)" >&2
    exit 2
    ;;
esac

log=$(mktemp "${TMPDIR:-/tmp}/imperial-helm-setup.XXXXXX")
trap 'rm -f "$log"' EXIT

fail() {
  echo "imperial-helm: $*" >&2
  exit 1
}

# Runs a step with its output kept aside; shows it only when the step fails.
quietly() {
  local what=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    fail "$what failed (see the lines above)"
  fi
}

missing_packages() {
  command -v dpkg-query >/dev/null 2>&1 || return 0
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

install_packages() {
  local missing=("$@")
  local as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      as_root=(sudo -n)
    else
      # The package lists come first: a new machine or container has none,
      # and apt-get install alone then finds no package at all.
      local install="apt-get install --no-install-recommends ${missing[*]}"
      {
        echo "imperial-helm: the build needs packages that are not installed: ${missing[*]}"
        if command -v sudo >/dev/null 2>&1; then
          echo "Install them with this command, then run this again:"
          echo "  sudo apt-get update && sudo $install"
        else
          echo "Install them as root (for example after su -) with this command, then run this again:"
          echo "  apt-get update && $install"
        fi
      } >&2
      exit 1
    fi
  fi
  command -v apt-get >/dev/null 2>&1 || fail "apt-get not found; install these packages: ${missing[*]}"
  echo "Installing build packages: ${missing[*]}" >&2
  quietly "apt-get update" "${as_root[@]}" apt-get update -qq
  quietly "Installing ${missing[*]}" "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
}

mapfile -t missing < <(missing_packages)
[ ${#missing[@]} -eq 0 ] || install_packages "${missing[@]}"

command -v cmake >/dev/null 2>&1 ||
  fail "cmake not found; the build needs CMake 3.25 or later, make, a C++20 compiler and the ncursesw development files"
version=$(cmake --version | sed -n '1s/[^0-9]*\([0-9][0-9.]*\).*/\1/p')
[ "$(printf '%s\n' 3.25 "$version" | sort -V | head -n 1)" = 3.25 ] ||
  fail "the build needs CMake 3.25 or later (found ${version:-an unknown version})"

config=$preset
[ "$preset" = package ] && config=release
jobs=$(nproc 2>/dev/null || echo 2)
build=(cmake --build --preset "$config" -j "$jobs")
[ -z "$target" ] || build+=(--target "$target")

echo "Building the $config preset${target:+ ($target)} ..." >&2
quietly "Configuring the $config preset" cmake --preset "$config"
quietly "Building the $config preset" "${build[@]}"
if [ "$preset" = package ]; then
  quietly "Making the package" cpack --preset release
  echo "Package: $(ls build-release/package/*.deb)" >&2
fi
