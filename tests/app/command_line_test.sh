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
expect 2 "^imperial-helm: option --end-chart takes no value" "" --end-chart=yes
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
expect 2 "^imperial-helm: bad value for --database" "" --serve --database /var/lib/games.db
expect 2 "^imperial-helm: bad value for --lease-ms" "" --serve --lease-ms 5
expect 2 "^imperial-helm: bad value for --idle" "" --serve --idle 0
expect 1 "^imperial-helm: cannot reach the database" "" --serve --port 0 --data /tmp \
  --database "postgresql://player:pw@127.0.0.1:1/games?connect_timeout=2"
expect 2 "^imperial-helm: bad address for --join" "" --join ftp://example/
expect 2 "^imperial-helm: this is not a seat link" "" --join 'http://127.0.0.1:1/#zz'
expect 1 "^imperial-helm: standard input and output must be a terminal" "" --join https://example/
expect 2 "^imperial-helm: --ca is for an https:// server" "" --join http://127.0.0.1:1/ --ca x.pem
expect 2 "^imperial-helm: bad game in the address" "" --join 'http://127.0.0.1:1/?game=a%20b'
expect 2 "^imperial-helm: --tls-cert and --tls-key go together" "" --serve --tls-cert x.pem
expect 2 "^imperial-helm: bad value for --route" "" --serve --route 's-1'
expect 1 "^imperial-helm: standard input and output must be a terminal" "" --join http://127.0.0.1:1/
for limit in 0m 30 30x m 31d -5m 1.5h; do
  expect 2 "^imperial-helm: bad value for --turn-limit" "" --join http://127.0.0.1:1/ --turn-limit "$limit"
done
expect 2 "^imperial-helm: --turn-limit goes with a new game" "" --turn-limit 30m \
  --join 'http://127.0.0.1:1/#0123456789abcdef0123456789abcdef'
expect 1 "^imperial-helm: standard input and output must be a terminal" "" --join http://127.0.0.1:1/ --turn-limit=2h
expect 2 "^imperial-helm: bad value for --new-games-per-hour" "" --serve --new-games-per-hour 0
# Good options, then no terminal: its own message, not the size.
expect 1 "^imperial-helm: standard input and output must be a terminal" "" --seed 7 --save x.dat --
checks=$((checks + 1))
grep -q "80 x 25" "$err" && {
  failures=$((failures + 1))
  echo "FAILED: the missing terminal is reported as a size"
}
# A flag shortened to a beginning that names only it.
expect 1 "^imperial-helm: standard input and output must be a terminal" "" --end

# --help names what a player may need before the game starts.
checks=$((checks + 1))
"$game" --help </dev/null >"$out" 2>"$err"
for said in '--end-chart' 'Ctrl+Z' 'fg brings the screen back' 'shortened' '-- ends the options' \
  '  TERM  ' 'LINES, COLUMNS' 'NO_COLOR'; do
  grep -Fq -- "$said" "$out" || {
    failures=$((failures + 1))
    echo "FAILED: --help does not say $said"
  }
done
# Output that cannot be written is an error, as GNU tools make it.
if [ -w /dev/full ]; then
  for option in --help --version; do
    checks=$((checks + 1))
    "$game" "$option" </dev/null >/dev/full 2>"$err"
    got=$?
    if [ "$got" -ne 1 ] || ! grep -q '^imperial-helm: write error: No space left on device$' "$err"; then
      failures=$((failures + 1))
      echo "FAILED: imperial-helm $option >/dev/full: exit status $got, stderr: $(head -c 200 "$err")"
    fi
  done
fi

# The tournament's CSV file is checked before the first game (nothing on
# standard output), and never replaces a file or writes through a link.
dir=$(mktemp -d)
trap 'rm -f "$out" "$err"; rm -rf "$dir"' EXIT
echo "my notes" >"$dir/notes.csv"
ln -s notes.csv "$dir/link.csv"
mkfifo "$dir/fifo"
expect 2 "^imperial-helm: '.*notes.csv' exists already; --csv never replaces a file$" "" \
  --tournament=2 --csv="$dir/notes.csv"
expect 2 "exists already" "" --tournament=2 --csv="$dir/link.csv"
expect 2 "exists already" "" --tournament=2 --csv="$dir/fifo"
expect 2 "exists already" "" --tournament=2 --csv=/dev/full
expect 2 "exists already" "" --tournament=2 --csv="$dir"
expect 2 "^imperial-helm: cannot create '.*gone/x.csv': No such file or directory$" "" \
  --tournament=2 --csv="$dir/gone/x.csv"
checks=$((checks + 1))
[ "$(cat "$dir/notes.csv")" = "my notes" ] || {
  failures=$((failures + 1))
  echo "FAILED: --csv changed an existing file"
}
# A full tournament writes its rows; one stopped with Ctrl+C prints the
# table of the games finished so far, marked as partial, with their rows.
expect 0 "games played: 3 of 3$" "^Tournament of 3 all-computer games" \
  --tournament=3 --seed=5 --jobs=2 --csv="$dir/games.csv"
checks=$((checks + 1))
[ "$(wc -l <"$dir/games.csv")" -eq 4 ] || {
  failures=$((failures + 1))
  echo "FAILED: --csv holds $(wc -l <"$dir/games.csv") lines, not 4"
}
checks=$((checks + 1))
# With job control, as from an interactive shell: a background job of a
# script would otherwise start with Ctrl+C ignored.
set -m
"$game" --tournament=100000 --seed=5 --jobs=2 --csv="$dir/stopped.csv" </dev/null >"$out" 2>"$err" &
pid=$!
set +m
sleep 2
kill -INT "$pid"
wait "$pid"
got=$?
played=$(sed -n 's/.*partial table of the \([0-9]*\) of 100000 .*/\1/p' "$out")
if [ "$got" -ne 130 ] || [ -z "$played" ] || [ "$(tail -c1 "$err" | od -An -c | tr -d ' ')" != '\n' ] ||
  ! grep -q "games played: $played of 100000 (stopped)$" "$err" ||
  [ "$(wc -l <"$dir/stopped.csv")" -ne $((played + 1)) ]; then
  failures=$((failures + 1))
  echo "FAILED: Ctrl+C during a tournament: exit $got, $played games in the table," \
    "$(wc -l <"$dir/stopped.csv") lines in the CSV"
  sed 's/^/  stderr: /' "$err" | tail -c 300
fi

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
