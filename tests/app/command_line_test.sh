#!/usr/bin/env bash
# The built program's answers before it touches the terminal: exit status,
# one line on standard error under the program's name, nothing on standard
# output. Run with standard input from /dev/null, so that no terminal exists.
#   command_line_test.sh PATH-TO-imperial-helm
set -uo pipefail
game=$1
checks=0
failures=0
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# expect STATUS STDERR-PATTERN STDOUT-PATTERN ARGS...: an empty pattern means
# that stream stays empty; standard error must then hold one line at most.
expect() {
  local status=$1 err_pattern=$2 out_pattern=$3
  shift 3
  checks=$((checks + 1))
  "$game" "$@" </dev/null >"$out" 2>"$err"
  local got=$?
  local problem=""
  [ "$got" -eq "$status" ] || problem="exit status $got, not $status"
  if [ -z "$err_pattern" ]; then
    [ ! -s "$err" ] || problem="$problem; unexpected standard error"
  else
    [ "$(wc -l <"$err")" -eq 1 ] || problem="$problem; standard error is not one line"
    grep -Eq -- "$err_pattern" "$err" || problem="$problem; standard error does not match $err_pattern"
  fi
  if [ -z "$out_pattern" ]; then
    [ ! -s "$out" ] || problem="$problem; unexpected standard output"
  else
    grep -Eq -- "$out_pattern" "$out" || problem="$problem; standard output does not match $out_pattern"
  fi
  if [ -n "$problem" ]; then
    failures=$((failures + 1))
    echo "FAILED: imperial-helm $(printf '%q ' "$@" | cut -c1-80): ${problem#; }"
    sed 's/^/  stderr: /' "$err" | cut -c1-200
  fi
}

expect 0 "" '^imperial-helm [0-9]+\.[0-9]+\.[0-9]+$' --version
expect 0 "" '^imperial-helm [0-9]' -V
expect 0 "" '^Exit status:' --help
expect 0 "" '^Usage: imperial-helm' -h
# Bad values are reported before the missing terminal is noticed.
expect 2 "^imperial-helm: bad print queue name 'bad!queue'" "" --printer 'lp:bad!queue'
expect 2 "^imperial-helm: bad print queue name '-oX'" "" --printer=lp:-oX
expect 2 "^imperial-helm: bad value for --seed: 'x'" "" --seed=x
expect 2 "^imperial-helm: unknown option '--nope'" "" --nope
expect 2 "^imperial-helm: bad value for --charset" "" --charset latin1
expect 2 "^imperial-helm: unexpected argument 'game.dat'" "" -- game.dat
expect 2 "^imperial-helm: bad value for --seed: '7{40}\.\.\.' \(" "" --seed "$(printf '7%.0s' {1..100000})"
checks=$((checks + 1))
[ "$(wc -c <"$err")" -lt 200 ] || {
  failures=$((failures + 1))
  echo "FAILED: a 100000-character argument is not shortened"
}
# The server's and the online client's options.
expect 2 "^imperial-helm: bad value for --port" "" --serve --port 70000
expect 2 "^imperial-helm: option '--record' does not go with --serve" "" --serve --record=x.rec
expect 2 "^imperial-helm: bad address 'nowhere' for --bind" "" --serve --bind nowhere --data /nonexistent-ih/x
expect 2 "^imperial-helm: bad address for --join" "" --join ftp://example/
expect 2 "^imperial-helm: this is not a seat link" "" --join 'http://127.0.0.1:1/#zz'
expect 2 "^imperial-helm: this version joins only http://" "" --join https://example/
expect 1 "^imperial-helm: standard input and output must be a terminal" "" --join http://127.0.0.1:1/
# Good options, then no terminal: its own message, not the size.
expect 1 "^imperial-helm: standard input and output must be a terminal" "" --seed 7 --save x.dat --
checks=$((checks + 1))
grep -q "80 x 25" "$err" && {
  failures=$((failures + 1))
  echo "FAILED: the missing terminal is reported as a size"
}

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
