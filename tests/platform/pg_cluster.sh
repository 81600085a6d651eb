#!/bin/bash
# A throwaway PostgreSQL cluster for the database tests.
#
#   pg_cluster.sh start DIR [WATCH_PID]   prints the port (loopback TCP)
#   pg_cluster.sh stop DIR
#
# The cluster lives in DIR/data, listens on 127.0.0.1 at a free port and on a
# socket in DIR. The superuser "kalvex" logs in over TCP with a random
# password that DIR/pgpass holds (for PGPASSFILE). PostgreSQL refuses to run
# as root, so under root the server runs as the system user "kalvexpg"
# (created when missing). With WATCH_PID a watcher stops the server once that
# process has ended, however it ended, and removes DIR. Exit code 77: PostgreSQL is not
# installed.
set -euo pipefail

cmd=${1:?start or stop}
dir=${2:?folder}
watch=${3:-}

bindir=""
if command -v initdb >/dev/null 2>&1 && command -v pg_ctl >/dev/null 2>&1; then
  bindir=$(dirname "$(command -v pg_ctl)")
else
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ]; then bindir=$d; break; fi
  done
fi
if [ -z "$bindir" ]; then
  echo "PostgreSQL binaries (initdb, pg_ctl) not found" >&2
  exit 77
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u kalvexpg -- "$@"
  else
    "$@"
  fi
}

stop_cluster() {
  [ -f "$dir/data/postmaster.pid" ] || return 0
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w -t 20 stop >/dev/null 2>&1 || true
}

port_free() {
  # A refused connection means nobody listens there.
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

case "$cmd" in
stop)
  stop_cluster
  ;;
start)
  if [ "$(id -u)" -eq 0 ]; then
    id kalvexpg >/dev/null 2>&1 ||
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin kalvexpg
    chown kalvexpg "$dir"
    chmod 700 "$dir"
  fi
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    umask 077
    printf '%s\n' "$password" >"$dir/pwfile"
    [ "$(id -u)" -eq 0 ] && chown kalvexpg "$dir/pwfile"
    as_owner "$bindir/initdb" -D "$dir/data" -U kalvex --pwfile="$dir/pwfile" \
      --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1 || {
      cat "$dir/initdb.log" >&2
      exit 1
    }
    rm -f "$dir/pwfile"
    # Written by the caller's user: libpq wants the file private to whoever reads it.
    printf '127.0.0.1:*:*:kalvex:%s\n' "$password" >"$dir/pgpass"
    chmod 600 "$dir/pgpass"
  fi
  start_on() {
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
      -o "-p $1 -k $dir -c listen_addresses=127.0.0.1 -c max_connections=50" \
      start >/dev/null 2>&1
  }
  if [ -f "$dir/port" ]; then
    # A restart keeps its port: the tests' addresses name it.
    port=$(cat "$dir/port")
    start_on "$port" || { cat "$dir/server.log" >&2 || true; exit 1; }
  else
    port=""
    # Another run may take a port between the probe and the start: try again.
    for _ in $(seq 1 20); do
      p=$((20000 + RANDOM % 40000))
      port_free "$p" || continue
      if start_on "$p"; then port=$p; break; fi
    done
    [ -n "$port" ] || { echo "no free port, or the server did not start:" >&2; cat "$dir/server.log" >&2 || true; exit 1; }
    echo "$port" >"$dir/port"
  fi
  if [ -n "$watch" ]; then
    self=$(readlink -f "$0")
    setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done; bash "$2" stop "$3"; rm -rf "$3"' \
      watcher "$watch" "$self" "$dir" </dev/null >/dev/null 2>&1 &
  fi
  echo "$port"
  ;;
*)
  echo "usage: $0 start|stop DIR [WATCH_PID]" >&2
  exit 2
  ;;
esac
