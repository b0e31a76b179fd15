# Sourced by scripts/test.sh: starts a throw-away PostgreSQL 15 cluster on 127.0.0.1 and a
# free port for the server tests, exports its connection string as BILLIARDS_TEST_POSTGRES
# and stops and removes it when the test command exits.
pg_bin=/usr/lib/postgresql/15/bin
# In the test command the PostgreSQL cases must run: a missing cluster fails them, never skips.
export BILLIARDS_REQUIRE_POSTGRES=1
if [ ! -x "$pg_bin/initdb" ]; then
  echo "postgres.sh: PostgreSQL 15 is not installed (package postgresql, in scripts/packages.txt)" >&2
  exit 1
else
  pg_tmp=$(mktemp -d /tmp/billiards-pg.XXXXXX)
  pg_port=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
  pg_as() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
  [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$pg_tmp"
  pg_as "$pg_bin/initdb" -D "$pg_tmp/data" -U postgres -A trust -E UTF8 --no-locale --no-sync >"$pg_tmp/initdb.log" 2>&1
  pg_as "$pg_bin/pg_ctl" -D "$pg_tmp/data" -l "$pg_tmp/server.log" -w -t 30 \
    -o "-p $pg_port -k $pg_tmp -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null
  billiards_pg_stop() {
    pg_as "$pg_bin/pg_ctl" -D "$pg_tmp/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$pg_tmp"
  }
  # Keep any cleanup another hook registered before us.
  pg_prev_trap=$(trap -p EXIT | sed -e "s/^trap -- '//" -e "s/' EXIT\$//")
  trap "billiards_pg_stop; $pg_prev_trap" EXIT
  export BILLIARDS_TEST_POSTGRES="postgresql://postgres@127.0.0.1:$pg_port/postgres"
  echo "== PostgreSQL test cluster on port $pg_port"
fi
