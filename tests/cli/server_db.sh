#!/usr/bin/env bash
# kalvex3-cli --db postgresql://... against a throwaway PostgreSQL cluster:
# the server's catalogue gives the same result as the same catalogue in a file.
# Usage: server_db.sh PATH-TO-kalvex3-cli SOURCE-DIR
source "$(dirname "${BASH_SOURCE[0]}")/harness.bash"
CLUSTER=$(mktemp -d)
trap 'bash "$SRC/tests/platform/pg_cluster.sh" stop "$CLUSTER"; rm -rf "$WORK" "$CLUSTER"' EXIT

PORT=$(bash "$SRC/tests/platform/pg_cluster.sh" start "$CLUSTER" $$)
rc=$?
if [ $rc = 77 ]; then
    echo "SKIP: PostgreSQL is not installed (no initdb/pg_ctl): install the package postgresql"
    exit 0
fi
[ $rc = 0 ] || { echo "FAIL the test cluster did not start"; exit 1; }
export PGPASSFILE=$CLUSTER/pgpass
unset PGPASSWORD
SERVER="postgresql://kalvex@127.0.0.1:$PORT"
psql -q -w "$SERVER/postgres" -c "CREATE DATABASE shop" || { echo "FAIL create database"; exit 1; }

# The same eight materials as a new server database gets on first connection.
catalogue

"$CLI" show "$SPEC" --db "$DB" --json "$WORK/file.json"
check "show with a file catalogue: exit 0" test $? = 0
"$CLI" show "$SPEC" --db " $SERVER/shop " --json "$WORK/server.json"
check "show with the server catalogue: exit 0" test $? = 0
same_json() {  # equal apart from the random shape identifiers ("Fold", "id")
    py "$1" "$2" <<'PY'
import json, sys
def strip(v):
    if isinstance(v, dict): return {k: strip(x) for k, x in v.items() if k not in ("Fold", "id")}
    if isinstance(v, list): return [strip(x) for x in v]
    return v
a, b = (strip(json.load(open(f))) for f in sys.argv[1:3])
import difflib
if a != b: print("\n".join(list(difflib.unified_diff(json.dumps(a, indent=1).splitlines(), json.dumps(b, indent=1).splitlines(), lineterm=""))[:30]))
sys.exit(0 if a == b and a else 1)
PY
}
check "server and file catalogues give the same result" same_json "$WORK/file.json" "$WORK/server.json"
check "the server database got its tables" \
    test "$(psql -At -w "$SERVER/shop" -c 'SELECT COUNT(*) FROM rxOM')" = 8

PGPASSFILE=$WORK/none "$CLI" show "$SPEC" --db "$SERVER/shop" --json "$WORK/x.json" 2>"$WORK/err"
check "no password: exit code is not 0" test $? != 0
check "no password: the message says where the password goes" grep -q pgpass "$WORK/err"

"$CLI" show "$SPEC" --db "postgresql://kalvex:secret@127.0.0.1:$PORT/shop" --json "$WORK/x.json" 2>"$WORK/err"
check "password in the address: refused" test $? != 0
check "password in the address: the message says so" grep -q "password does not belong" "$WORK/err"

# The stock on the server: the same command, the same conditional take.
"$CLI" stock add --db "$SERVER/shop" --material 3 --x 2800 --y 2070 --q 3 --note shop --json "$WORK/add.json"
check "stock add on the server: exit 0" test $? = 0
ROW=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["rows"][0]["id"])' "$WORK/add.json")
for i in 1 2 3 4 5; do
    "$CLI" stock take --db "$SERVER/shop" --row "$ROW" --q 1 >"$WORK/take$i.out" 2>"$WORK/take$i.err" &
    pids[$i]=$!
done
codes=""
for i in 1 2 3 4 5; do wait ${pids[$i]}; codes="$codes$?"; done
check "stock take on the server: three taken, two refused" test "$(echo "$codes" | grep -o . | sort | tr -d '\n')" = "00011"
check "stock take on the server: the row taken to 0 is gone" \
    test "$(psql -At -w "$SERVER/shop" -c "SELECT COUNT(*) FROM rxMat WHERE rowid = $ROW")" = 0
"$CLI" stock add --db "$SERVER/shop" --material 99 --x 100 --y 100 --q 1 --json - >/dev/null 2>"$WORK/err"
check "stock add of an unknown material on the server: exit 1" test $? = 1

finish
