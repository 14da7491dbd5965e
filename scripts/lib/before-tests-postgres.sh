# Sourced by scripts/test before ctest: a throwaway PostgreSQL 15 cluster for the backend's store
# and server suites, on a free loopback port in a temporary directory, removed on exit.
# Its address goes to ZEPHURRA_TEST_POSTGRES_URL; without it those suites skip their PostgreSQL
# cases, except in CI (CI=true), where they fail.

zephurra_pg_bin=/usr/lib/postgresql/15/bin
if [[ -x "$zephurra_pg_bin/initdb" ]]; then
  zephurra_pg_dir=$(mktemp -d /tmp/zephurra-pg.XXXXXX)
  chmod 755 "$zephurra_pg_dir"
  zephurra_pg_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
  zephurra_pg_as() {
    if [[ $(id -u) -eq 0 ]]; then
      runuser -u postgres -- "$@"
    else
      "$@"
    fi
  }
  if [[ $(id -u) -eq 0 ]]; then
    chown postgres "$zephurra_pg_dir"
  fi
  zephurra_pg_user=$(if [[ $(id -u) -eq 0 ]]; then echo postgres; else id -un; fi)
  zephurra_pg_stop() {
    zephurra_pg_as "$zephurra_pg_bin/pg_ctl" -D "$zephurra_pg_dir/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$zephurra_pg_dir"
  }
  if zephurra_pg_as "$zephurra_pg_bin/initdb" -D "$zephurra_pg_dir/data" -U "$zephurra_pg_user" \
        --auth=trust --no-sync -E UTF8 >"$zephurra_pg_dir/initdb.log" 2>&1 &&
     zephurra_pg_as "$zephurra_pg_bin/pg_ctl" -D "$zephurra_pg_dir/data" -w -t 30 \
        -l "$zephurra_pg_dir/server.log" \
        -o "-c listen_addresses=127.0.0.1 -p $zephurra_pg_port -k $zephurra_pg_dir -c fsync=off -c max_connections=300" \
        start >/dev/null 2>&1; then
    # Keep whatever exit handler another hook registered.
    zephurra_pg_prev_trap=$(trap -p EXIT | sed -e "s/^trap -- '//" -e "s/' EXIT$//")
    trap "zephurra_pg_stop${zephurra_pg_prev_trap:+; $zephurra_pg_prev_trap}" EXIT
    export ZEPHURRA_TEST_POSTGRES_URL="postgresql://$zephurra_pg_user@127.0.0.1:$zephurra_pg_port/postgres"
    echo "PostgreSQL test cluster on 127.0.0.1:$zephurra_pg_port"
  else
    echo "PostgreSQL test cluster did not start; its test cases will skip (in CI they fail)" >&2
    cat "$zephurra_pg_dir"/*.log >&2 2>/dev/null || true
    zephurra_pg_stop
  fi
fi
