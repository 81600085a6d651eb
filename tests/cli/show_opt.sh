#!/usr/bin/env bash
# kalvex3-cli show FILE.opt: options files written byte by byte here, the JSON
# checked field by field.
# Usage: show_opt.sh PATH-TO-kalvex3-cli SOURCE-DIR
source "$(dirname "${BASH_SOURCE[0]}")/harness.bash"
CLI_DIR=$(cd "$(dirname "$CLI")" && pwd)/

# Writes an options file from a Python expression list of records; each record
# starts from a blank 676-byte 'G' record and applies the given edits.
make_opt() {  # file, python code that fills the list `recs`
    py "$1" "$2" <<'PY'
import struct, sys
path, code = sys.argv[1], sys.argv[2]
def rec(tag=b'G'):
    r = bytearray(676); r[0:1] = tag; return r
def s(r, off, raw, length=None):
    r[off] = len(raw) if length is None else length
    r[off + 1:off + 1 + len(raw)] = raw
def i32(r, off, *v): struct.pack_into('<%di' % len(v), r, off, *v)
def f32(r, off, *v): struct.pack_into('<%df' % len(v), r, off, *v)
recs = []
exec(code)
open(path, 'wb').write(b''.join(bytes(r) for r in recs))
PY
}

# Runs a Python assertion block against the JSON in $WORK/out.json; `j` is the
# parsed object, `text` the raw output.
json_ok() {
    py "$WORK/out.json" "$1" "$CLI_DIR" <<'PY'
import json, struct, sys
text = open(sys.argv[1], encoding='utf-8').read()
j = json.loads(text)
cli_dir = sys.argv[3]
def f32(x): return struct.unpack('<f', struct.pack('<f', x))[0]
try:
    exec(sys.argv[2])
except AssertionError as e:
    print('   ', e or 'assertion failed', file=sys.stderr); sys.exit(1)
PY
}

run_show() {  # file [extra args]; sets rc, out.json, err.txt
    "$CLI" show "$@" >"$WORK/out.json" 2>"$WORK/err.txt"
    rc=$?
}

# 1. A full record: every kind of field and the loading rules.
make_opt "$WORK/full.opt" '
r = rec()
s(r, 1, b"vista"); s(r, 22, b"cm")
f32(r, 36, 4.2, 0.1)                     # SawWidth, Gap
i32(r, 52, 2, 1, 300, 410)               # CalcLevel, InitialCuts, SectionListWidth, SheetBoxWidth
r[68] = 1; r[72] = 2; r[73] = 5          # EdgeTape, Decimals, LastMaterial
i32(r, 76, 0, 1, 10, 100, 1000, 10000, 1, 2, 4, 5)
f32(r, 116, 12.3, 2.5, 900.0, 5.0, 1000.5, 1001.5, 700.0, 1999.6, 6.0, 0.3)
s(r, 156, b"abc=x"); s(r, 207, b"cm2"); s(r, 258, b"m"); s(r, 309, b"ha")
s(r, 360, b"\xce\xce\xce \"Q\"\\\x01\t")  # cp1251 with quote, backslash, controls
s(r, 411, b"  "); s(r, 462, b" "); s(r, 513, b"N1"); s(r, 564, b"/db/k.db")
r[666:676] = bytes([1, 0, 1, 0, 1, 0, 1, 1, 1, 0])
recs.append(r)'
run_show "$WORK/full.opt" --json -
check "full record: exit 0, nothing on stderr" test "$rc" = 0 -a ! -s "$WORK/err.txt"
check "full record: fields and loading rules" json_ok '
assert j["UnitName"] == "cm", j["UnitName"]
assert f32(j["SawWidth"]) == f32(4.2) and "\"SawWidth\": 4.2," in text, "SawWidth shortest float text"
assert f32(j["Gap"]) == f32(0.1) and "\"Gap\": 0.1," in text
assert f32(j["MinRest"]) == f32(12.3) and "\"MinRest\": 12.3," in text
assert f32(j["FrameThree"]) == f32(0.3) and "\"FrameThree\": 0.3," in text
assert (j["CalcLevel"], j["InitialCuts"], j["SectionListWidth"], j["SheetBoxWidth"]) == (2, 1, 300, 410)
assert (j["EdgeTape"], j["Decimals"], j["LastMaterial"]) == (1, 2, 5)
assert (j["StockBoxWidth"], j["Language"]) == (0, 1)
assert [j[k] for k in ("DetailLenScale", "DetailAreaScale", "SheetLenScale", "SheetAreaScale")] == [10, 100, 1000, 10000]
assert [j[k] for k in ("DetailLenDigits", "DetailAreaDigits", "SheetLenDigits", "SheetAreaDigits")] == [1, 2, 4, 5]
assert j["PrintStyle"] == 2, "2.5 rounds half to even"
assert (j["PageWidth"], j["PageHeight"]) == (21000, 29700), "page width 900 gives A4"
assert [j[k] for k in ("MarginLeft", "MarginTop", "MarginRight", "MarginBottom")] == [1000, 1002, 700, 2000]
assert j["DetailLenUnit"] == "mm.", "fourth character = gives the default"
assert (j["DetailAreaUnit"], j["SheetLenUnit"], j["SheetAreaUnit"]) == ("cm2", "m", "ha")
assert j["OrgName"] == "\u041e\u041e\u041e \"Q\"\\\u0001\t", repr(j["OrgName"])
assert j["PrintFont"] == "Arial", "blank font gives Arial"
assert j["ProgramFolder"] == cli_dir, (j["ProgramFolder"], cli_dir)
assert (j["NormDoc"], j["DbPath"], j["DbPathSet"]) == ("N1", "/db/k.db", 1)
assert (j["GenG09"], j["GenM02"], j["PlaceBottomUp"], j["OrderColumn"], j["SignRests"]) == (1, 0, 1, 1, 1)
assert j["status"] == "" and j["outcome"] == "loaded"
'

# 2. --json FILE writes the same text.
"$CLI" show "$WORK/full.opt" --json "$WORK/copy.json" >/dev/null 2>&1
check "--json FILE writes what --json - prints" cmp -s "$WORK/out.json" "$WORK/copy.json"

# 3. Two 'G' records and a foreign one: the last 'G' is in force.
make_opt "$WORK/two.opt" '
a = rec(); f32(a, 36, 1.0); i32(a, 80, 1)
b = rec(); f32(b, 36, 2.5); i32(b, 80, 3); s(b, 411, b"Courier")
c = rec(b"X"); f32(c, 36, 9.0)
recs += [a, b, c]'
run_show "$WORK/two.opt"
check "two G records: exit 0" test "$rc" = 0
check "two G records: the second wins" json_ok '
assert (j["SawWidth"], j["Language"], j["PrintFont"]) == (2.5, 3, "Courier"), (j["SawWidth"], j["Language"], j["PrintFont"])
'

# 4. No 'G' record: the zero-filled process-start options, language English.
make_opt "$WORK/nog.opt" 'r = rec(b"H"); f32(r, 36, 3.0); s(r, 22, b"mm."); recs.append(r)'
run_show "$WORK/nog.opt"
check "no G record: exit 0" test "$rc" = 0
check "no G record: process-start options" json_ok '
assert (j["Language"], j["SawWidth"], j["UnitName"], j["PrintFont"], j["PageWidth"]) == (2, 0, "", "", 0), j
assert j["status"] == "" and j["outcome"] == "no-g-record"
'

# 5. Empty file: the defaults, no message.
: >"$WORK/empty.opt"
run_show "$WORK/empty.opt"
check "empty file: exit 0" test "$rc" = 0
check "empty file: defaults, no status" json_ok '
assert (j["UnitName"], j["CalcLevel"], j["EdgeTape"], j["PrintStyle"], j["Language"]) == ("mm.", 1, 1, 1, 2)
assert (j["DetailAreaScale"], j["SheetLenScale"], j["SheetAreaDigits"]) == (1000000, 1000, 3)
assert (j["PageWidth"], j["PageHeight"], j["MarginBottom"]) == (21000, 29700, 1000)
assert (j["SectionListWidth"], j["SheetBoxWidth"], j["StockBoxWidth"]) == (250, 400, 250)
assert j["ProgramFolder"] == cli_dir and j["PrintFont"] == "Arial"
assert j["status"] == ""
'

# 6. Damaged (not a whole number of records): defaults, message 80, exit 2.
head -c 677 /dev/zero | tr '\0' 'G' >"$WORK/bad.opt"
run_show "$WORK/bad.opt"
check "damaged file: exit 2 with a message" test "$rc" = 2 -a -s "$WORK/err.txt"
check "damaged file: defaults and status" json_ok '
assert j["status"] == "File is Destroyed \"bad.opt\". Input Data Error", j["status"]
assert j["UnitName"] == "mm." and j["outcome"] == "damaged"
'

# 7. Missing file: defaults, message 78, exit 2.
run_show "$WORK/absent.opt"
check "missing file: exit 2 with a message" test "$rc" = 2 -a -s "$WORK/err.txt"
check "missing file: status" json_ok '
assert j["status"] == "File not Found \"absent.opt\". Input Data Error", j["status"]
'

# 8. Hostile bytes: huge stored string lengths, NaN floats.
make_opt "$WORK/hostile.opt" '
r = rec()
for off in (1, 22, 156, 207, 258, 309, 360, 411, 462, 513, 564, 615): r[off] = 255
r[23:33] = b"\xff" * 10
f32(r, 36, float("nan")); f32(r, 120, float("inf"))
recs.append(r)'
run_show "$WORK/hostile.opt"
check "hostile record: exit 0" test "$rc" = 0
check "hostile record: NaN prints null, lengths held to capacity" json_ok '
assert j["SawWidth"] is None and j["PrintStyle"] == 2147483647
assert j["UnitName"] == "\u044f" * 10, repr(j["UnitName"])
'

# 9. Usage errors.
"$CLI" >/dev/null 2>&1; check "no arguments: exit 2" test $? = 2
"$CLI" frobnicate >/dev/null 2>"$WORK/err.txt"; check "unknown command: exit 2 with a message" test $? = 2 -a -s "$WORK/err.txt"
"$CLI" show "$WORK/x.unknownext" >/dev/null 2>&1; check "unknown extension: exit 2" test $? = 2
"$CLI" show >/dev/null 2>&1; check "show without a file: exit 2" test $? = 2
"$CLI" show "$WORK/full.opt" --json >/dev/null 2>&1; check "--json without output: exit 2" test $? = 2
"$CLI" show "$WORK/full.opt" --bogus >/dev/null 2>&1; check "unknown option: exit 2" test $? = 2
"$CLI" --help >"$WORK/help.txt" 2>&1; check "--help: exit 0" test $? = 0
check "--help names show and .opt" bash -c "grep -q '^  show ' '$WORK/help.txt' && grep -q '^  \.opt ' '$WORK/help.txt'"
cp "$WORK/full.opt" "$WORK/UPPER.OPT"
"$CLI" show "$WORK/UPPER.OPT" >/dev/null 2>&1; check "extension matched without regard to case" test $? = 0

finish
