#!/usr/bin/env bash
# Runs a command beside a PostgreSQL server of its own, made for it and
# removed after it, whatever happens:
#   scripts/with-postgres.sh [--port N] COMMAND [ARGS...]
# The database cluster lives in a temporary folder, the server listens on
# loopback only (127.0.0.1, port N or 43432) and runs as an unprivileged user
# (the caller, or `nobody` when the caller is root). The command gets the
# server's address in IH_TEST_POSTGRES (postgresql://USER@127.0.0.1:PORT/postgres)
# and its status is the script's. The server packages are installed first
# when they are missing (as root, or with sudo).
set -euo pipefail

port=43432
if [ "${1:-}" = --port ]; then
  port=$2
  shift 2
fi
[ $# -gt 0 ] || {
  echo "usage: $0 [--port N] COMMAND [ARGS...]" >&2
  exit 2
}

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bin" ] || [ ! -x "$bin/postgres" ]; then
  echo "with-postgres: installing the PostgreSQL server (Debian's postgresql package)" >&2
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    postgresql >/dev/null
  bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/with-postgres.XXXXXX")
chmod 755 "$folder"
cluster=$folder/cluster
as_user=()
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  # PostgreSQL refuses to run as root.
  user=nobody
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chown nobody:nogroup "$folder"
fi

stop() {
  if [ -f "$cluster/postmaster.pid" ]; then
    "${as_user[@]}" "$bin/pg_ctl" -D "$cluster" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
}
trap stop EXIT
trap 'exit 130' INT TERM

"${as_user[@]}" "$bin/initdb" -D "$cluster" -U "$user" --auth=trust --encoding=UTF8 \
  --no-locale >"$folder/initdb.log" 2>&1 || {
  cat "$folder/initdb.log" >&2
  exit 1
}
# Loopback only, no Unix socket outside the folder; durable commits as in
# production (fsync stays on).
"${as_user[@]}" "$bin/pg_ctl" -D "$cluster" -l "$folder/server.log" -w -t 60 \
  -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$folder" start \
  >/dev/null || {
  cat "$folder/server.log" >&2
  exit 1
}

export IH_TEST_POSTGRES="postgresql://$user@127.0.0.1:$port/postgres"
status=0
"$@" || status=$?
exit "$status"
