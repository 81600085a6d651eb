# Sourced by the command-line tests (its name keeps it out of their *.sh
# glob): the tool and the source folder from the test's arguments, a scratch
# folder that goes on exit, named checks and the closing count.
# shellcheck shell=bash
set -u
CLI=${1:?path to kalvex3-cli}
SRC=${2:?source dir}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
DB=$WORK/k.db                   # made by `catalogue`
SPEC=$SRC/examples/kitchen.spc  # the sample job
passed=0
failed=0
# The system's interpreter has the parsers (openpyxl) that a version
# manager's python3 on PATH may lack.
PY=python3
[ -x /usr/bin/python3 ] && PY=/usr/bin/python3

check() {  # name, then a command that succeeds when the check holds
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); echo "ok   $name"
    else failed=$((failed + 1)); echo "FAIL $name"; fi
}

py() {  # python code on standard input; the arguments after it are in argv
    "$PY" - "$@"
}

optimize_json() {  # output file, extra options: the sample job on $DB
    local out=$1; shift
    "$CLI" optimize --db "$DB" --spec "$SPEC" --json "$out" "$@"
}

pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }  # page count of a PDF

# $DB with the catalogue table rxOM of the eight sample materials, inserted
# out of order so that the tool must put them in picker order itself; given
# material numbers, only those.
catalogue() {  # material numbers
    py "$DB" "$@" <<'PY'
import sqlite3, sys
rows = [(8, "Mirror 4 mm", 0), (1, "Chipboard 16 mm white", 4.4), (2, "Chipboard 16 mm oak", 4.4),
        (3, "MDF 19 mm", 4), (4, "Plywood 18 mm birch", 3.2), (5, "HDF 3 mm", 3),
        (6, "Float glass 4 mm", 0), (7, "Float glass 6 mm", 0)]
keep = {int(n) for n in sys.argv[2:]}
c = sqlite3.connect(sys.argv[1])
c.execute("CREATE TABLE rxOM (Num INTEGER PRIMARY KEY AUTOINCREMENT, Mat VARCHAR(50), KW DOUBLE, Image BLOB)")
for row in rows:
    if not keep or row[0] in keep:
        c.execute("INSERT INTO rxOM (Num, Mat, KW, Image) VALUES (?, ?, ?, NULL)", row)
c.commit()
PY
}

# $1: an SQLite database as the program makes it, with material 3 "MDF 19 mm"
# and the empty tape, note and stock tables.
stock_database() {
    py "$1" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("CREATE TABLE rxOM (Num INTEGER PRIMARY KEY AUTOINCREMENT, Mat VARCHAR(50) NOT NULL DEFAULT '', KW DOUBLE, Image BLOB)")
c.execute("CREATE TABLE rxT (NameE VARCHAR(50))")
c.execute("CREATE TABLE rxN (NameN VARCHAR(50))")
c.execute("CREATE TABLE rxMat (Num INTEGER, X DOUBLE, Y DOUBLE, Q INTEGER, QM INTEGER, N VARCHAR(50))")
c.execute("INSERT INTO rxOM (Num, Mat, KW) VALUES (3, 'MDF 19 mm', 4)")
c.commit()
PY
}

finish() {  # the count; the test's exit status
    echo "$passed passed, $failed failed"
    test "$failed" = 0
}
