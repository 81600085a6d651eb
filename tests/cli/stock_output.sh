#!/usr/bin/env bash
# `stock add` and `stock take` change the database only when their output can
# be written; when it still fails afterwards, they say what was changed and
# exit 3, so that a script never repeats a take.
source "$(dirname "$0")/harness.bash"

stock_database "$WORK/stock.db"
S=$WORK/stock.db
rows() { "$PY" -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*), COALESCE(SUM(Q),0) FROM rxMat").fetchone())' "$S"; }

"$CLI" stock add --db "$S" --material 3 --x 1000 --y 500 --q 4 --json "$WORK/nodir/add.json" 2>"$WORK/err"
check "add to a missing folder: exit 2" test $? = 2
check "add to a missing folder: nothing was added" test "$(rows)" = "(0, 0)"
check "add to a missing folder: says so" grep -q "nothing was changed" "$WORK/err"

"$CLI" stock add --db "$S" --material 3 --x 1000 --y 500 --q 4 --json "$WORK/add.json"
check "add: exit 0" test $? = 0
ROW=$("$PY" -c 'import json,sys; print(json.load(open(sys.argv[1]))["rows"][0]["id"])' "$WORK/add.json")

"$CLI" stock take --db "$S" --row "$ROW" --q 1 --json "$WORK/nodir/take.json" 2>"$WORK/err"
check "take to a missing folder: exit 2" test $? = 2
check "take to a missing folder: nothing was taken" test "$(rows)" = "(1, 4)"
mkdir "$WORK/folder.json"
"$CLI" stock take --db "$S" --row "$ROW" --q 1 --json "$WORK/folder.json" 2>"$WORK/err"
check "take to a folder: exit 2, nothing taken" test $? = 2 -a "$(rows)" = "(1, 4)"

# Standard output that cannot be written: the take is made once and said.
"$CLI" stock take --db "$S" --row "$ROW" --q 1 --json - >/dev/full 2>"$WORK/err"
check "take to a full standard output: exit 3" test $? = 3
check "take to a full standard output: taken once" test "$(rows)" = "(1, 3)"
check "take to a full standard output: says what was changed" grep -q "row $ROW now holds 3" "$WORK/err"
"$CLI" stock add --db "$S" --material 3 --x 700 --y 300 --q 2 --json - >&- 2>"$WORK/err"
check "add to a closed standard output: exit 3" test $? = 3
check "add to a closed standard output: added once" test "$(rows)" = "(2, 5)"
check "add to a closed standard output: says so" grep -q "was added" "$WORK/err"

finish
