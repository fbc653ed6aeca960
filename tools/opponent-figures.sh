#!/usr/bin/env bash
# The figures of the computer opponents' strength: tournaments on fixed seeds
# with the levels' seats rotated, each with its 95 % intervals, the game
# lengths, the planner's seconds per turn and the time taken. A few minutes
# on a dozen cores; never run by CI.
#   tools/opponent-figures.sh [BUILD_DIR] [THINK_MS] [GAMES]
set -euo pipefail
bin=${1:-build}/imperial-helm
think=${2:-100}
games=${3:-180}
classic8=classic,classic,classic,classic,classic,classic,classic,classic
run() {
  local n=$1
  shift
  echo "== $n games: $*"
  SECONDS=0
  "$bin" --tournament="$n" --seed=2026 "$@" 2>/dev/null |
    sed -n -e '/Wins by level/,/^$/p' -e '/Game length/p' -e '/Planner turns/p'
  echo "$SECONDS s for $n games"
  echo
}
run "$games" --countries=9 --think="$think" --opponents=planner,$classic8
run 2000 --countries=9 --opponents=tuned,$classic8
run "$games" --countries=2 --strategies=3 --think="$think" --opponents=planner,classic
run "$games" --countries=2 --think="$think" --opponents=planner,tuned
run 2000 --countries=2 --strategies=3 --opponents=tuned,classic
