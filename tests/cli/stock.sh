#!/usr/bin/env bash
# kalvex3-cli stock list|add|take against a database made here: the rows
# printed, the refusals (exit 1, nothing changed) and a locked database.
# Usage: stock.sh PATH-TO-kalvex3-cli SOURCE-DIR
source "$(dirname "${BASH_SOURCE[0]}")/harness.bash"

catalogue 3 6
py "$DB" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("CREATE TABLE rxMat (Num INTEGER, X DOUBLE, Y DOUBLE, Q INTEGER, QM INTEGER, N VARCHAR(50))")
c.execute("CREATE TABLE rxT (NameE VARCHAR(50))")
c.execute("CREATE TABLE rxN (NameN VARCHAR(50))")
c.execute("INSERT INTO rxMat VALUES (3, 2800, 2070, 5, 2, 'whole sheet')")
c.execute("INSERT INTO rxMat VALUES (6, 3210, 2250, 1, 1, NULL)")
c.commit()
PY

# The table as the database holds it, for "nothing changed" checks.
dump() { py "$DB" <<'PY'
import sqlite3, sys
for r in sqlite3.connect(sys.argv[1]).execute("SELECT rowid, * FROM rxMat ORDER BY rowid"):
    print(r)
PY
}

run() {  # args...; sets rc, out.json, err.txt
    "$CLI" stock "$@" >"$WORK/out.json" 2>"$WORK/err.txt"
    rc=$?
}

json_ok() {  # python code on j (the parsed output)
    py "$WORK/out.json" "$1" <<'PY'
import json, sys
j = json.load(open(sys.argv[1], encoding='utf-8'))
exec(sys.argv[2])
PY
}

run list --db "$DB" --json -
check "list: exit 0" test $rc = 0
check "list: every row with its id and fields" json_ok '
assert j == {"rows": [
    {"id": 1, "Num": 3, "X": 2800, "Y": 2070, "Q": 5, "QM": 2, "N": "whole sheet"},
    {"id": 2, "Num": 6, "X": 3210, "Y": 2250, "Q": 1, "QM": 1, "N": ""}]}, j'

run list --db "$DB" --material 6 --json -
check "list --material: that material only" json_ok 'assert [r["id"] for r in j["rows"]] == [2], j'

run add --db "$DB" --material 3 --x 1200.5 --y 600 --q 4 --note "  R17 rest  " --json -
check "add: exit 0" test $rc = 0
check "add: the new row printed, note trimmed" json_ok '
assert j == {"rows": [{"id": 3, "Num": 3, "X": 1200.5, "Y": 600, "Q": 4, "QM": 4, "N": "R17 rest"}]}, j'
run list --db "$DB" --material 3 --json "$WORK/list.json"
check "add: the row is in the stock" py "$WORK/list.json" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))["rows"]
assert [r["id"] for r in rows] == [1, 3], rows
PY

run take --db "$DB" --row 1 --q 4 --json -
check "take: exit 0" test $rc = 0
check "take: Q falls, QM kept within Q" json_ok '
assert j["rows"] == [{"id": 1, "Num": 3, "X": 2800, "Y": 2070, "Q": 1, "QM": 1, "N": "whole sheet"}], j'

run take --db "$DB" --row 3 --q 4 --json -
check "take to 0: printed with Q 0" json_ok 'assert j["rows"][0]["Q"] == 0 and j["rows"][0]["id"] == 3, j'
run list --db "$DB" --json -
check "take to 0: the row is deleted" json_ok 'assert [r["id"] for r in j["rows"]] == [1, 2], j'

before=$(dump)
refused() {  # name, args...: exit 1, a message, nothing changed
    local name=$1; shift
    run "$@"
    check "$name: exit 1" test $rc = 1
    check "$name: a message" grep -q "kalvex3-cli: stock: " "$WORK/err.txt"
    check "$name: nothing printed" test ! -s "$WORK/out.json"
    check "$name: nothing changed" test "$(dump)" = "$before"
}
refused "add unknown material" add --db "$DB" --material 99 --x 100 --y 100 --q 1 --json -
refused "add Q 0" add --db "$DB" --material 3 --x 100 --y 100 --q 0 --json -
refused "add negative length" add --db "$DB" --material 3 --x -100 --y 100 --q 1 --json -
refused "take from a missing row" take --db "$DB" --row 77 --q 1 --json -
refused "take more than in stock" take --db "$DB" --row 1 --q 2 --json -
refused "take 0" take --db "$DB" --row 1 --q 0 --json -
refused "list unknown material" list --db "$DB" --material 42 --json -
# A quantity beyond what a stock row can hold is refused as such, not clipped.
refused "take beyond the quantity range" take --db "$DB" --row 1 --q 4294967297 --json -
check "take beyond the range: says so" grep -q "beyond the range of a stock quantity" "$WORK/err.txt"
check "take beyond the range: no clipped take" sh -c "! grep -q 'cannot take' '$WORK/err.txt'"

run add --db "$DB" --material 3 --x nan --y 100 --q 1 --json -
check "add --x nan: usage error" test $rc = 2
run add --db "$DB" --material 3 --x 1e999 --y 100 --q 1 --json -
check "add --x 1e999: usage error" test $rc = 2
run take --db "$DB" --row 1 --json -
check "take without --q: usage error" test $rc = 2
run list --db "$WORK/none.db" --json -
check "missing database: exit 2" test $rc = 2
check "missing database: not created" test ! -e "$WORK/none.db"

# Another program holds the write lock for a few seconds: the take waits
# for it instead of failing, and then takes exactly its piece.
py "$DB" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("UPDATE rxMat SET Q = 3, QM = 3 WHERE rowid = 1")
c.commit()
PY
py "$DB" "$WORK/locked" <<'PY' &
import sqlite3, sys, time, os
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute("BEGIN EXCLUSIVE")
open(sys.argv[2], "w").close()
time.sleep(3)
c.execute("ROLLBACK")
PY
holder=$!
for _ in $(seq 50); do test -e "$WORK/locked" && break; sleep 0.1; done
run take --db "$DB" --row 1 --q 1 --json -
check "locked database: the take waited and took" test $rc = 0
check "locked database: no lock message" test ! -s "$WORK/err.txt"
wait $holder
check "locked database: one piece taken" json_ok 'assert j["rows"][0]["Q"] == 2, j'

# Processes taking from the same row at once never take a piece twice.
for i in 1 2 3 4; do
    "$CLI" stock take --db "$DB" --row 1 --q 1 >"$WORK/par$i.out" 2>"$WORK/par$i.err" &
    pids[$i]=$!
done
codes=""
for i in 1 2 3 4; do wait ${pids[$i]}; codes="$codes $?"; done
check "parallel takes: two taken, two refused" test "$(echo $codes | tr ' ' '\n' | sort | tr -d '\n')" = "0011"
row_gone() { ! dump | grep -q "^($1,"; }
check "parallel takes: the row is gone" row_gone 1
check "parallel takes: the refusals say why" sh -c "cat $WORK/par*.err | grep -q 'kalvex3-cli: stock: '"

# A Q beyond the 32-bit range, stored by another program, is listed as
# damaged (null and named), never as 0, and nothing is taken from it.
py "$DB" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("INSERT INTO rxMat VALUES (6, 1000, 500, 5000000000, 1, 'far')")
c.commit()
PY
far=$(py "$DB" <<'PY'
import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("SELECT rowid FROM rxMat WHERE N = 'far'").fetchone()[0])
PY
)
run list --db "$DB" --material 6 --json -
check "damaged Q: listed, exit 0" test $rc = 0
check "damaged Q: null and named, never 0" json_ok '
far = [r for r in j["rows"] if r["N"] == "far"]
assert len(far) == 1 and far[0]["Q"] is None and far[0]["damaged"] == ["Q"] and far[0]["QM"] == 1, j
assert all("damaged" not in r for r in j["rows"] if r["N"] != "far"), j'
check "damaged Q: the row is named on stderr" grep -q "row $far is damaged" "$WORK/err.txt"
before=$(dump)
refused "take from a damaged Q" take --db "$DB" --row "$far" --q 1 --json -
check "take from a damaged Q: says why" grep -q "damaged" "$WORK/err.txt"
"$CLI" print --db "$DB" --report stock --material 6 --language en --out "$WORK/far.pdf" 2>/dev/null
check "stock print: a damaged Q is printed as damaged" sh -c "pdftotext -layout '$WORK/far.pdf' - | grep far | grep -q damaged"
check "stock print: never the cut-off number" sh -c "! pdftotext '$WORK/far.pdf' - | grep -q 705032704"

finish
