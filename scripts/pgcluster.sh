# A private PostgreSQL cluster for the tests, sourced by scripts/test.
#   qk_pg_start   initdb in a temporary folder, a server on 127.0.0.1 at a
#                 free port; exports QK_TEST_POSTGRES (the connection-string
#                 prefix); returns non-zero when the cluster cannot start.
#                 Without server binaries it exports nothing (the tests skip).
#   qk_pg_stop    stops the server and removes the folder (safe to repeat).
QK_PG_DIR=""
QK_PG_BIN=""

_qk_pg_as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    # initdb refuses root: the cluster belongs to the postgres system user.
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

_qk_pg_port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

qk_pg_start() {
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  if [[ -z "$bin" || ! -x "$bin/initdb" || ! -x "$bin/pg_ctl" ]]; then
    echo "pgcluster: no PostgreSQL server binaries; the PostgreSQL tests skip" >&2
    return 0
  fi
  QK_PG_BIN="$bin"
  QK_PG_DIR=$(mktemp -d /tmp/qk_pg.XXXXXX)
  if [[ $(id -u) -eq 0 ]]; then
    if ! id postgres >/dev/null 2>&1; then
      echo "pgcluster: running as root without a postgres user" >&2
      return 1
    fi
    chown postgres: "$QK_PG_DIR"
  fi
  if ! _qk_pg_as_owner "$bin/initdb" -D "$QK_PG_DIR/data" -U postgres -E UTF8 --locale=C -A trust \
      >"$QK_PG_DIR/initdb.log" 2>&1; then
    cat "$QK_PG_DIR/initdb.log" >&2
    return 1
  fi
  local attempt port
  for attempt in 1 2 3 4 5 6 7 8; do
    port=$((20000 + (RANDOM % 20000)))
    _qk_pg_port_in_use "$port" && continue
    if _qk_pg_as_owner "$bin/pg_ctl" -D "$QK_PG_DIR/data" -l "$QK_PG_DIR/server.log" -w -t 30 \
        -o "-c listen_addresses=127.0.0.1 -c port=$port -c fsync=off -c unix_socket_directories=$QK_PG_DIR" \
        start >/dev/null 2>&1; then
      export QK_TEST_POSTGRES="DRIVER=PostgreSQL Unicode;Servername=127.0.0.1;Port=$port;UID=postgres;"
      return 0
    fi
  done
  echo "pgcluster: the server did not start" >&2
  tail -n 20 "$QK_PG_DIR/server.log" >&2 2>/dev/null || true
  return 1
}

qk_pg_stop() {
  if [[ -n "$QK_PG_DIR" && -d "$QK_PG_DIR/data" && -n "$QK_PG_BIN" ]]; then
    _qk_pg_as_owner "$QK_PG_BIN/pg_ctl" -D "$QK_PG_DIR/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
  fi
  if [[ -n "$QK_PG_DIR" ]]; then
    rm -rf "$QK_PG_DIR"
  fi
  QK_PG_DIR=""
  unset QK_TEST_POSTGRES
}
