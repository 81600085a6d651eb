#!/usr/bin/env bash
# kalvex3-cli and what is not a regular file: every writer refuses a FIFO or a
# device node in its output's place and leaves it exactly as it was (exit 2,
# the node named); every reader given a FIFO (a layout, a job, a companion)
# says so at once instead of waiting on it for ever.
# Usage: not_regular_files.sh PATH-TO-kalvex3-cli SOURCE-DIR
source "$(dirname "${BASH_SOURCE[0]}")/harness.bash"
has() { grep -qi -- "$2" "$1"; }  # file, text (any case)

catalogue
# A stock table for `stock list`.
py "$DB" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("CREATE TABLE rxMat (Num INTEGER, X DOUBLE, Y DOUBLE, Q INTEGER, QM INTEGER, N VARCHAR(50))")
c.execute("CREATE TABLE rxT (NameE VARCHAR(50))")
c.execute("CREATE TABLE rxN (NameN VARCHAR(50))")
c.execute("INSERT INTO rxMat VALUES (1, 2800, 2070, 5, 2, 'whole sheet')")
c.commit()
PY
LAYOUT=$WORK/kitchen.sl3
"$CLI" optimize --db "$DB" --spec "$SPEC" --seed 1 --layout "$LAYOUT" 2>/dev/null

T=$WORK/t
mkdir "$T"
kinds="fifo"
if [ "$(id -u)" = 0 ] && mknod "$T/probe" c 1 3 2>/dev/null; then
    rm -f "$T/probe"
    kinds="fifo device"
else
    echo "skip device nodes: mknod needs root"
fi

make_node() {  # kind, path
    if [ "$1" = fifo ]; then mkfifo "$2"; else mknod "$2" c 1 3; fi
}
identity() { stat -c '%F %i %t:%T' "$1" 2>/dev/null || echo missing; }

# name | the node's name in $T | the command, @ standing for the node's path
writers=(
    "show --json|out.json|show $SPEC --db $DB --json @"
    "optimize --json|out.json|optimize --db $DB --spec $SPEC --json @"
    "stock list --json|out.json|stock list --db $DB --json @"
    "optimize --layout, the .kw3|out.kw3|optimize --db $DB --spec $SPEC --layout $T/out.sl3"
    "convert --out, the .spca|c.spca|convert $SRC/examples/kitchen.tc3 --db $DB --out $T/c"
    "export --out|out.cex|export $LAYOUT --db $DB --out @"
    "export --spec --out|out.cex|export --spec $SPEC --db $DB --out @"
    "nc|out00.iso|nc $LAYOUT --db $DB --out $T/out"
    "nc, second sheet|out01.iso|nc $LAYOUT --db $DB --out $T/out"
    "print --out .pdf|out.pdf|print $LAYOUT --db $DB --report cut --out @"
    "print --out .png|out-2.png|print $LAYOUT --db $DB --report cut --out $T/out.png"
    "print --out .rtf|out.rtf|print $LAYOUT --db $DB --report cut --out @"
    "print --out .html|out.html|print $LAYOUT --db $DB --report cut --out @"
    "print --out .xml|out.xml|print $LAYOUT --db $DB --report cut --out @"
    "print --out .xlsx|out.xlsx|print $LAYOUT --db $DB --report cut --out @"
    "print --out .fr3|out.fr3|print $LAYOUT --db $DB --report cut --out @"
    "print --report stock --out .pdf|out.pdf|print --db $DB --report stock --material 1 --out @"
)
for kind in $kinds; do
    for w in "${writers[@]}"; do
        IFS='|' read -r name node command <<<"$w"
        make_node "$kind" "$T/$node"
        before=$(identity "$T/$node")
        # shellcheck disable=SC2086
        timeout 60 "$CLI" ${command//@/$T/$node} >/dev/null 2>"$WORK/err"
        code=$?
        check "$name onto a $kind: exit 2" test $code = 2
        check "$name onto a $kind: the $kind is named" has "$WORK/err" "$T/$node"
        check "$name onto a $kind: says it is not a regular file" has "$WORK/err" "not a regular file"
        check "$name onto a $kind: the $kind stays as it was" test "$(identity "$T/$node")" = "$before"
        check "$name onto a $kind: nothing else is written" test "$(ls "$T")" = "$node"
        rm -f "$T/$node"
    done
done

# --json - is still standard output.
"$CLI" show "$SPEC" --db "$DB" --json - >"$WORK/out.json"
check "show --json -: standard output" has "$WORK/out.json" '"sheets"'

# Readers: a FIFO in the place of the input or of its companion.
mkfifo "$T/x.sl3" "$T/x.spc"
cp "$SRC/examples/shaped_parts.spc" "$T/y.spc"
mkfifo "$T/y.spca"
cp "$LAYOUT" "$T/z.sl3"
mkfifo "$T/z.kw3"
# name | the FIFO it must name | the command
readers=(
    "show x.sl3|x.sl3|show $T/x.sl3 --db $DB"
    "print x.sl3|x.sl3|print $T/x.sl3 --db $DB --report cut --out $WORK/r.pdf"
    "nc x.sl3|x.sl3|nc $T/x.sl3 --db $DB --out $WORK/r"
    "export x.sl3|x.sl3|export $T/x.sl3 --db $DB --out $WORK/r.cex"
    "show x.spc|x.spc|show $T/x.spc --db $DB"
    "optimize --spec x.spc|x.spc|optimize --db $DB --spec $T/x.spc"
    "print --spec x.spc|x.spc|print --spec $T/x.spc --db $DB --report cut --out $WORK/r.pdf"
    "nc --spec x.spc|x.spc|nc --spec $T/x.spc --db $DB --out $WORK/r"
    "show y.spc, its .spca a FIFO|y.spca|show $T/y.spc --db $DB"
    "optimize y.spc, its .spca a FIFO|y.spca|optimize --db $DB --spec $T/y.spc"
    "export --spec y.spc, its .spca a FIFO|y.spca|export --spec $T/y.spc --db $DB --out $WORK/r.cex"
    "show z.sl3, its .kw3 a FIFO|z.kw3|show $T/z.sl3 --db $DB"
    "nc z.sl3, its .kw3 a FIFO|z.kw3|nc $T/z.sl3 --db $DB --out $WORK/r"
)
for r in "${readers[@]}"; do
    IFS='|' read -r name fifo command <<<"$r"
    # shellcheck disable=SC2086
    timeout 20 "$CLI" $command >/dev/null 2>"$WORK/err"
    code=$?
    check "$name: returns at once with exit 2" test $code = 2
    check "$name: names $fifo" has "$WORK/err" "$T/$fifo"
    check "$name: says it is not a regular file" has "$WORK/err" "not a regular file"
done
check "readers: nothing written" test ! -e "$WORK/r.pdf" -a ! -e "$WORK/r.cex" -a ! -e "$WORK/r00.iso"

# A missing file is still "not found", a missing companion still no outlines.
"$CLI" show "$T/none.spc" --db "$DB" >/dev/null 2>"$WORK/err"
check "a missing job: File not Found" has "$WORK/err" "File not Found"
rm "$T/y.spca"
"$CLI" show "$T/y.spc" --db "$DB" >/dev/null 2>"$WORK/err"
check "a job without its .spca: read" test $? = 0

finish
