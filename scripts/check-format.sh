#!/usr/bin/env bash
# Checks that every C++ source matches .clang-format (the CI runs this first).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang-format >/dev/null
  else
    echo "clang-format is missing: sudo apt-get install --no-install-recommends clang-format" >&2
    exit 1
  fi
fi
git ls-files -z -- 'src/*.cpp' 'src/*.hpp' 'tests/*.cpp' 'tests/*.hpp' 'bench/*.cpp' 'fuzz/*.cpp' \
  | xargs -0 clang-format --dry-run --Werror
echo "format: every source matches .clang-format"
