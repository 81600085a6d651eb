#!/usr/bin/env bash
# kalvex3-cli when things go wrong: output that cannot be written, refusals
# without a reason, folders and empty names, a locked database, torn pairs,
# damaged companions, the time limit.
# Usage: failures.sh PATH-TO-kalvex3-cli SOURCE-DIR
source "$(dirname "${BASH_SOURCE[0]}")/harness.bash"
has() { grep -q -- "$2" "$1"; }  # file, text

catalogue

# Standard output that cannot take the text: exit 2 with a message, for
# every command that writes there.
for cmd in "optimize --db $DB --spec $SPEC --json -" "show $SPEC --db $DB" "convert $SRC/examples/kitchen.tc3 --db $DB --out $WORK/c"; do
    # shellcheck disable=SC2086
    "$CLI" $cmd > /dev/full 2> "$WORK/err"
    code=$?
    check "${cmd%% *} > /dev/full: exit 2" test $code = 2
    check "${cmd%% *} > /dev/full: says why" has "$WORK/err" "cannot write the standard output"
done

# A refusal always names its reason.
py "$WORK/huge.tc3" <<'PY'
import sys
open(sys.argv[1], "w").write("[Material]\n2800 2070 1 2147483647 x 0 0 0 0\n2800 2070 1 5 x 0 0 0 0\n[Detail]\n500 400 1 1 0\n")
PY
"$CLI" convert "$WORK/huge.tc3" --db "$DB" --out "$WORK/huge" > /dev/null
"$CLI" optimize --db "$DB" --spec "$WORK/huge.spc" 2> "$WORK/err"
code=$?
check "quantities past 32 bits: exit 1" test $code = 1
check "quantities past 32 bits: the reason is named" has "$WORK/err" "the job is refused: the job asks for 2147483652 sheets"

# Values no sheet can have are refused at the boundary, with the line named.
printf '[Detail]\n500 400 1 1 0\n1e39 400 1 1 0\n' > "$WORK/inf.tc3"
"$CLI" convert "$WORK/inf.tc3" --db "$DB" --out "$WORK/inf" > "$WORK/out" 2> "$WORK/err"
code=$?
check "size 1e39: convert exits 2" test $code = 2
check "size 1e39: the line is named" has "$WORK/err" "line 3: X: value is 1e+39"
check "size 1e39: nothing saved" test ! -e "$WORK/inf.spc"

# Item by item: kinds, folders, empty names.
"$CLI" optimize --db "$DB" --spec "$SRC/examples/kitchen.tc3" 2> "$WORK/err"
check "optimize --spec x.tc3: names the accepted kind" has "$WORK/err" "takes a specification file ending in .spc"
mkdir "$WORK/folder.spc"
"$CLI" show "$WORK/folder.spc" --db "$DB" > /dev/null 2> "$WORK/err"
check "a folder as input: exit 2" test $? = 2
check "a folder as input: says it is a folder" has "$WORK/err" "is a folder"
"$CLI" show "$SPEC" --db "$WORK" > /dev/null 2> "$WORK/err"
check "a folder as database: says it is a folder" has "$WORK/err" "database $WORK is a folder"
"$CLI" convert "$SRC/examples/kitchen.tc3" --db "$DB" --out '' 2> "$WORK/err"
check "--out '': exit 2" test $? = 2
check "--out '': refused" has "$WORK/err" "needs a file name"
check "--out '': no hidden file" test ! -e ".spc"
"$CLI" optimize --db "$DB" --spec "$SPEC" --layout '' 2> "$WORK/err"
check "--layout '': refused" has "$WORK/err" "needs a file name"

# A damaged job state outline file fails like a damaged .spca.
mkdir "$WORK/state"
cp "$SPEC" "$WORK/state/Kalvex3.dat"
head -c 45 /dev/zero > "$WORK/state/Kalvex3.dac"
"$CLI" show "$WORK/state/Kalvex3.dat" --db "$DB" > /dev/null 2> "$WORK/err"
check "damaged Kalvex3.dac: exit 2" test $? = 2
check "damaged Kalvex3.dac: named" has "$WORK/err" "Kalvex3.dac"

# The layout pair is replaced together: a companion that cannot be written
# leaves the old layout.
"$CLI" optimize --db "$DB" --spec "$SPEC" --seed 1 --layout "$WORK/out.sl3"
cp "$WORK/out.sl3" "$WORK/before.sl3"
rm "$WORK/out.kw3" && mkdir "$WORK/out.kw3"
"$CLI" optimize --db "$DB" --spec "$SPEC" --seed 2 --layout "$WORK/out.sl3" 2> "$WORK/err"
check "companion unwritable: exit 2" test $? = 2
check "companion unwritable: the old layout stays" cmp -s "$WORK/out.sl3" "$WORK/before.sl3"
check "companion unwritable: no temporaries left" test -z "$(ls "$WORK" | grep -E '\.kx(new|old|none)$')"

# A writer holding the database lock: the batch tool waits for it.
py "$DB" "$CLI" "$SPEC" <<'PY'
import sqlite3, subprocess, sys, threading, time
db, cli, spc = sys.argv[1:4]
c = sqlite3.connect(db, isolation_level=None, check_same_thread=False)
c.execute("BEGIN EXCLUSIVE")
threading.Timer(1.0, lambda: c.execute("COMMIT")).start()
r = subprocess.run([cli, "show", spc, "--db", db], capture_output=True)
sys.exit(0 if r.returncode == 0 else 1)
PY
check "database locked for a second: the run waits and succeeds" test $? = 0

# --time-limit stops the search like the stop button and writes the layout.
py "$WORK/big.tc3" <<'PY'
import sys
lines = ["[Material]", "2800 2070 1 5000 x 0 0 0 0", "[Detail]"]
lines += ["%d %d 1 100 1" % (100 + 3 * i, 60 + 2 * i) for i in range(300)]
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
"$CLI" convert "$WORK/big.tc3" --db "$DB" --out "$WORK/big" > /dev/null
start=$(date +%s)
"$CLI" optimize --db "$DB" --spec "$WORK/big.spc" --level 2 --time-limit 0.5 --layout "$WORK/big.sl3" --json "$WORK/big.json" 2> "$WORK/err"
code=$?
elapsed=$(( $(date +%s) - start ))
check "--time-limit 0.5: exit 0" test $code = 0
check "--time-limit 0.5: stops within a few seconds" test $elapsed -le 8
check "--time-limit 0.5: says it stopped" has "$WORK/err" "stopped at the time limit"
check "--time-limit 0.5: the layout is written" test -s "$WORK/big.sl3"
"$CLI" optimize --db "$DB" --spec "$SPEC" --time-limit 0 2> "$WORK/err"
check "--time-limit 0: refused" has "$WORK/err" "time-limit takes"

# Progress on standard error only when it is a terminal.
py "$CLI" "$DB" "$SPEC" <<'PY'
import os, pty, subprocess, sys
cli, db, spc = sys.argv[1:4]
master, slave = pty.openpty()
r = subprocess.run([cli, "optimize", "--db", db, "--spec", spc, "--level", "1"], stdout=subprocess.DEVNULL, stderr=slave)
os.close(slave)
seen = os.read(master, 1 << 16).decode()
sys.exit(0 if r.returncode == 0 and "calculating: 100%" in seen else 1)
PY
check "progress: a percentage on a terminal" test $? = 0
"$CLI" optimize --db "$DB" --spec "$SPEC" --level 1 2> "$WORK/err" > /dev/null
check "progress: nothing when standard error is a file" test ! -s "$WORK/err"

finish
