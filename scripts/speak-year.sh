#!/usr/bin/env bash
# A year of the screen-reader mode spoken aloud, kept for listening: the
# pseudo-terminal test plays a human turn on a dumb terminal and writes its
# transcript; espeak-ng speaks it into build/screen-reader/year.wav, and sox
# reports how long it is.
#
#   scripts/speak-year.sh [BUILD_DIR]   (default: build, with test_platform built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$build/screen-reader
mkdir -p "$out"

need=()
command -v espeak-ng >/dev/null || need+=(espeak-ng)
command -v sox >/dev/null || need+=(sox)
if [ ${#need[@]} -gt 0 ]; then
  [ "$(id -u)" -eq 0 ] || {
    echo "speak-year: needs ${need[*]}: sudo apt-get install --no-install-recommends ${need[*]}" >&2
    exit 1
  }
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends "${need[@]}" >/dev/null
fi

IH_SCREEN_READER_TRANSCRIPT="$PWD/$out/year.txt" "$build/test_platform" \
  --gtest_filter='ScreenReaderSession.AHumanTurnIsSpokenPromptByPromptOnADumbTerminal'
espeak-ng -v en -s 190 -w "$out/year.wav" -f "$out/year.txt"
echo "spoken year: $out/year.wav, $(soxi -D "$out/year.wav") seconds, $(wc -l <"$out/year.txt") lines"
