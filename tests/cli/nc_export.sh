#!/usr/bin/env bash
# kalvex3-cli nc and export on the kitchen sample: programs and export file
# from a saved layout and from a specification, the options file and flags,
# and the bad inputs (damaged layout, missing or unwritable output).
# Usage: nc_export.sh PATH-TO-kalvex3-cli SOURCE-DIR
source "$(dirname "${BASH_SOURCE[0]}")/harness.bash"

catalogue

# An options file of one 'G' record: GenG09 and GenM02 set, Russian, and
# export lengths in centimetres with one decimal.
py "$WORK/Kalvex3.opt" <<'PY'
import struct, sys
r = bytearray(676); r[0:1] = b'G'
struct.pack_into('<10i', r, 76, 0, 1, 10, 1000000, 1000, 1000000, 1, 3, 3, 3)
r[666] = 1; r[667] = 1
open(sys.argv[1], 'wb').write(bytes(r))
PY

"$CLI" optimize --db "$DB" --spec "$SPEC" --seed 7 --layout "$WORK/kitchen" >/dev/null
check "optimize writes the layout" test -f "$WORK/kitchen.sl3"

# ---- nc ----
mkdir "$WORK/a"
"$CLI" nc "$WORK/kitchen.sl3" --db "$DB" --out "$WORK/a/order" >"$WORK/a.txt"
check "nc from a layout: exit 0" test $? = 0
check "nc: one program per cut sheet, numbered from 00, and the English plural text" py "$WORK" <<'PY'
import glob, os, sys
w = sys.argv[1]
files = sorted(glob.glob(w + "/a/*"))
assert len(files) >= 2, files
assert [os.path.basename(f) for f in files] == ["order%02d.iso" % i for i in range(len(files))], files
text = open(w + "/a.txt").read()
assert text == "Files\n" + "".join(f + "\n" for f in files) + "are successfully create\n", repr(text)
PY
check "nc: CR LF lines of plain ASCII, cuts sorted by y, then M03 ... M04, no M02 or G09 by default" py "$WORK" <<'PY'
import glob, re, sys
for f in sorted(glob.glob(sys.argv[1] + "/a/*.iso")):
    data = open(f, "rb").read()
    data.decode("ascii")
    assert data.endswith(b"M03\r\nM04\r\n"), f  # the sample has no NoteG
    lines = data[:-2].split(b"\r\n")
    assert all(b"\n" not in l and b"\r" not in l for l in lines), f
    cuts = lines[:-2]
    assert cuts and len(cuts) % 2 == 0, f
    for move, cut in zip(cuts[0::2], cuts[1::2]):
        assert re.fullmatch(rb"G00 X-?\d+ Y-?\d+", move), move
        assert re.fullmatch(rb"G01 [XY]-?\d+", cut), cut
    ys = [int(re.search(rb"Y(-?\d+)", m).group(1)) for m in cuts[0::2]]
    assert all(b >= a - 10 for a, b in zip(ys, ys[1:])), (f, ys)
PY

mkdir "$WORK/b"
"$CLI" nc --spec "$SPEC" --seed 7 --db "$DB" --out "$WORK/b/order" --g09 --m02 --language ru >"$WORK/b.txt"
check "nc --spec: exit 0" test $? = 0
check "nc --spec --g09 --m02: the layout's programs with G09 and M02, Russian text" py "$WORK" <<'PY'
import glob, os, sys
w = sys.argv[1]
a = sorted(glob.glob(w + "/a/*.iso")); b = sorted(glob.glob(w + "/b/*.iso"))
assert [os.path.basename(f) for f in a] == [os.path.basename(f) for f in b]
for fa, fb in zip(a, b):
    plain = open(fa, "rb").read()
    cuts, rest = plain.split(b"M03\r\n", 1)
    expected = cuts.replace(b"G01 ", b"G01 G09 ") + b"M02\r\nM03\r\n" + rest
    assert open(fb, "rb").read() == expected, fb
text = open(w + "/b.txt", encoding="utf-8").read()
assert text == "Файлы\n" + "".join(f + "\n" for f in b) + "успешно сформированы\n", repr(text)
PY

mkdir "$WORK/u"
"$CLI" nc --spec "$SPEC" --seed 7 --db "$DB" --out "$WORK/u/order" --bottom-up >/dev/null
check "nc --bottom-up: the same programs' shape with the cuts placed bottom-up" py "$WORK" <<'PY'
import glob, os, sys
w = sys.argv[1]
a = sorted(glob.glob(w + "/a/*.iso")); u = sorted(glob.glob(w + "/u/*.iso"))
assert [os.path.basename(f) for f in a] == [os.path.basename(f) for f in u]
assert any(open(fa, "rb").read() != open(fu, "rb").read() for fa, fu in zip(a, u))
for fa, fu in zip(a, u):
    la = open(fa, "rb").read().split(b"\r\n"); lu = open(fu, "rb").read().split(b"\r\n")
    assert len(la) == len(lu), fu
    assert sorted(l.split(b" ")[0] for l in la) == sorted(l.split(b" ")[0] for l in lu), fu
PY

mkdir "$WORK/c"
"$CLI" nc "$WORK/kitchen.sl3" --db "$DB" --out "$WORK/c/order" --options "$WORK/Kalvex3.opt" --language en >"$WORK/c.txt"
check "nc --options: G09 and M02 from the options file, the language flag wins" py "$WORK" <<'PY'
import glob, sys
w = sys.argv[1]
for f in glob.glob(w + "/c/*.iso"):
    data = open(f, "rb").read()
    assert b"G01 G09 " in data and b"M02\r\nM03\r\n" in data, f
assert open(w + "/c.txt").read().startswith("Files\n")
PY

# ---- export ----
"$CLI" show "$WORK/kitchen.sl3" --db "$DB" --json "$WORK/layout.json"
"$CLI" export "$WORK/kitchen.sl3" --db "$DB" --out "$WORK/kitchen.cex" >"$WORK/e.txt"
check "export: exit 0 and the success text" py "$WORK" <<'PY'
import sys
w = sys.argv[1]
assert open(w + "/e.txt").read() == "Export File\n" + w + "/kitchen.cex\nis successfully create\n"
PY
check "export: eight tab-separated fields per CR LF line, counts add up to the placed details" py "$WORK" <<'PY'
import sys
w = sys.argv[1]
data = open(w + "/kitchen.cex", "rb").read().decode("cp1251")
assert data.endswith("\r\n")
lines = data[:-2].split("\r\n")
for l in lines:
    f = l.split("\t")
    assert len(f) == 8, l
    assert f[5] in ("Part", "Rest"), l
    assert f[6].isdigit() and f[7].isdigit(), l  # scale 1, no decimals by default
# Each distinct sheet once: the counts are the details on sheets that carry
# their own layout, per sheet and detail-table row.
import collections, json
j = json.load(open(w + "/layout.json"))
want = collections.Counter()
for m in j["materials"]:
    for d in m["details"]:
        if d["Placed"]:
            s = m["sheets"][d["SheetIndex"]]
            if s["Copies"] >= 1 and s["DetailCount"]:
                want[(str(s["NC"]), str(d["NC"]))] += 1
got = collections.Counter()
for l in lines:
    f = l.split("\t")
    if f[5] == "Part":
        got[(f[0], f[2])] += int(f[4])
assert got == want, (got, want)
PY

"$CLI" export --spec "$SPEC" --seed 7 --db "$DB" --out "$WORK/spec.cex" >/dev/null
check "export --spec gives the layout's file" cmp -s "$WORK/kitchen.cex" "$WORK/spec.cex"

"$CLI" export "$WORK/kitchen.sl3" --db "$DB" --out "$WORK/cm.cex" --options "$WORK/Kalvex3.opt" >"$WORK/cm.txt"
"$CLI" export "$WORK/kitchen.sl3" --db "$DB" --out "$WORK/mm.cex" --options "$WORK/Kalvex3.opt" \
    --detail-len-scale 1 --detail-len-digits 0 --language en >/dev/null
check "export --options: lengths scaled by the options file, Russian text; flags win" py "$WORK" <<'PY'
import sys
w = sys.argv[1]
cm = [l.split("\t") for l in open(w + "/cm.cex", "rb").read().decode("cp1251").split("\r\n")[:-1]]
mm = [l.split("\t") for l in open(w + "/mm.cex", "rb").read().decode("cp1251").split("\r\n")[:-1]]
assert len(cm) == len(mm) and cm
for a, b in zip(cm, mm):
    assert a[:6] == b[:6]
    for i in (6, 7):
        assert "." in a[i] and len(a[i].split(".")[1]) == 1, a
        assert abs(float(a[i]) * 10 - float(b[i])) <= 0.5 + 1e-9, (a, b)
assert open(w + "/cm.txt", encoding="utf-8").read() == "Файл экспорта\n" + w + "/cm.cex\nуспешно сформирован\n"
PY
cmp -s "$WORK/mm.cex" "$WORK/kitchen.cex"
check "export: flags give the default file back" test $? = 0

# ---- bad input ----
head -c 700 "$WORK/kitchen.sl3" >"$WORK/broken.sl3"
cp "$WORK/kitchen.kw3" "$WORK/broken.kw3" 2>/dev/null
mkdir "$WORK/d"
"$CLI" nc "$WORK/broken.sl3" --db "$DB" --out "$WORK/d/order" >/dev/null 2>"$WORK/d.err"
check "nc of a damaged layout: exit 2" test $? = 2
check "nc of a damaged layout: its message, nothing written" py "$WORK" <<'PY'
import os, sys
w = sys.argv[1]
assert os.listdir(w + "/d") == []
assert "broken.sl3" in open(w + "/d.err").read()
PY
"$CLI" export "$WORK/broken.sl3" --db "$DB" --out "$WORK/d/x.cex" >/dev/null 2>&1
check "export of a damaged layout: exit 2, nothing written" test $? = 2 -a ! -e "$WORK/d/x.cex"

"$CLI" nc "$WORK/kitchen.sl3" --db "$DB" --out "$WORK/no/such/order" >/dev/null 2>"$WORK/f.err"
check "nc into a missing folder: exit 2" test $? = 2
check "nc into a missing folder: says so" grep -q "output folder .*does not exist" "$WORK/f.err"
"$CLI" export "$WORK/kitchen.sl3" --db "$DB" --out "$WORK/no/such/x.cex" >/dev/null 2>&1
check "export into a missing folder: exit 2" test $? = 2

# A folder in the place of the second program: refused before the first is
# written, the folder left as it is.
mkdir -p "$WORK/h/order01.iso"
"$CLI" nc "$WORK/kitchen.sl3" --db "$DB" --out "$WORK/h/order" >/dev/null 2>"$WORK/h.err"
check "nc onto a folder: exit 2" test $? = 2
check "nc onto a folder: nothing written, the folder named" py "$WORK" <<'PY'
import os, sys
w = sys.argv[1]
assert os.listdir(w + "/h") == ["order01.iso"] and os.path.isdir(w + "/h/order01.iso"), os.listdir(w + "/h")
err = open(w + "/h.err").read()
assert w + "/h/order01.iso is a folder" in err, err
PY

# The second program cannot be written (a folder holds its temporary's name):
# the first stays, whole, and nothing half-written is left.
mkdir -p "$WORK/g/order01.iso.kxnew"
"$CLI" nc "$WORK/kitchen.sl3" --db "$DB" --out "$WORK/g/order" >/dev/null 2>"$WORK/g.err"
check "nc that cannot write a program: exit 2" test $? = 2
check "nc that cannot write a program: what was written stays, nothing half-written" py "$WORK" <<'PY'
import os, sys
w = sys.argv[1]
assert sorted(os.listdir(w + "/g")) == ["order00.iso", "order01.iso.kxnew"], os.listdir(w + "/g")
assert open(w + "/g/order00.iso", "rb").read() == open(w + "/a/order00.iso", "rb").read()
err = open(w + "/g.err").read()
assert "written before the failure: " + w + "/g/order00.iso" in err, err
PY

"$CLI" nc "$WORK/kitchen.sl3" --db "$DB" --out "$WORK/a/x" --language de >/dev/null 2>&1
check "nc --language de: exit 2" test $? = 2
"$CLI" nc "$WORK/kitchen.sl3" --spec "$SPEC" --db "$DB" --out "$WORK/a/x" >/dev/null 2>&1
check "nc with a layout and --spec: exit 2" test $? = 2
"$CLI" export "$WORK/kitchen.sl3" --db "$DB" --out "$WORK/a/x.cex" --detail-len-scale 0 >/dev/null 2>&1
check "export --detail-len-scale 0: exit 2" test $? = 2
"$CLI" nc "$WORK/kitchen.sl3" --db "$DB" --out "$WORK/a/x" --options "$WORK/missing.opt" >/dev/null 2>&1
check "nc with a missing options file: exit 2" test $? = 2

finish
