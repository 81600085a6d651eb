#!/usr/bin/env bash
# kalvex3-cli show PART.dxf: the outline records, the detail row "Add" would
# append and the shape store after it; refused drawings exit 1.
# Usage: show_dxf.sh PATH-TO-kalvex3-cli SOURCE-DIR
source "$(dirname "${BASH_SOURCE[0]}")/harness.bash"

catalogue 8 1 2 3

# A drawing with fractional sizes, written with LF line ends and no group 43.
py "$WORK/plate.dxf" <<'PY'
import sys
lines = ["  0", "SECTION", "  2", "ENTITIES", "  0", "LWPOLYLINE", "100", "AcDbEntity", "  8", "0",
         "100", "AcDbPolyline", " 90", "4", " 70", "1"]
for x, y in [(10, 20), (110.126, 20), (110.126, 60.55), (10, 60.55)]:
    lines += [" 10", str(x), " 20", str(y)]
lines += ["  0", "ENDSEC", "  0", "EOF"]
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY

SHELF=$SRC/examples/rounded_shelf.dxf
"$CLI" show "$SHELF" --db "$DB" --json "$WORK/shelf.json"
check "rounded shelf: exit 0" test $? = 0
check "rounded shelf: preview records, the detail row and the shape store agree" py "$WORK/shelf.json" "$SHELF" <<'PY'
import json, sys
j = json.load(open(sys.argv[1]))
assert set(j) == {"preview", "details", "shapes", "status"}, j.keys()
p = j["preview"]
kinds = "".join(r["kind"] for r in p)
assert kinds == "b131311R131311E", kinds
box = p[0]
assert abs(box["width"] - 600) < 0.01 and abs(box["height"] - 250) < 0.01, box
ids = {r["id"] for r in p}
assert len(ids) == 1 and 1 <= p[0]["id"] <= 777999111, ids
for r in p:
    assert set(r) == {"width", "height", "x1", "y1", "x2", "y2", "cx", "cy", "radius", "kind", "id"}, r
    if r["kind"] == "3":
        assert abs(r["radius"] - 50) < 0.01, r
assert j["shapes"] == p
[d] = j["details"]
assert d["PD"] == "A" and d["Fold"] == p[0]["id"] and d["NF"] == sys.argv[2], d
assert d["X"] == 600 and d["Y"] == 250 and d["NC"] == 1 and d["Q"] == 1, d
assert d["Name"] == "Chipboard 16 mm oak" and d["Ind"] == 0, d  # first picker entry by default
assert j["status"] == 'Part from AutoCAD is Loaded. File: "%s"' % sys.argv[2], j["status"]
PY

"$CLI" show "$WORK/plate.dxf" --db "$DB" --decimals 2 --detail-material 2 --json "$WORK/plate2.json"
check "plate, --decimals 2: exit 0" test $? = 0
"$CLI" show "$WORK/plate.dxf" --db "$DB" --decimals 0 --json "$WORK/plate0.json"
check "plate: sizes follow --decimals, the material --detail-material" py "$WORK/plate2.json" "$WORK/plate0.json" <<'PY'
import json, sys
two, zero = (json.load(open(f)) for f in sys.argv[1:3])
d2, d0 = two["details"][0], zero["details"][0]
assert (d2["X"], d2["Y"]) == (100.13, 40.55), d2
assert (d0["X"], d0["Y"]) == (100, 41), d0
assert d2["Name"] == "MDF 19 mm" and d2["Ind"] == 2, d2  # pickers are in name order
# moved to the origin; the turned copy lies within 40.55 x 100.126
first = two["preview"][1]
assert (first["x1"], first["y1"]) == (0, 0), first
turned = two["preview"][6:10]
for r in turned:
    for x in (r["x1"], r["x2"]):
        assert -0.001 <= x <= 40.551, r
    for y in (r["y1"], r["y2"]):
        assert -0.001 <= y <= 100.127, r
PY

# Refusals: the status text with empty lists, exit 1.
sed 's/^ 10$/10/; s/^ 20$/20/' "$WORK/plate.dxf" > "$WORK/unpadded.dxf"
head -c 3000 /dev/urandom > "$WORK/noise.dxf"
refused() {  # file, expected exit code
    "$CLI" show "$1" --db "$DB" --json "$WORK/refused.json" 2> "$WORK/refused.err"
    local code=$?
    test "$code" = 1 && py "$WORK/refused.json" "$1" <<'PY'
import json, sys
j = json.load(open(sys.argv[1]))
assert j == {"preview": [], "details": [], "shapes": [], "status": 'File is Destroyed "%s"' % sys.argv[2]}, j
PY
}
check "unpadded group codes are refused" refused "$WORK/unpadded.dxf"
check "random bytes are refused" refused "$WORK/noise.dxf"
check "a missing file is refused" refused "$WORK/missing.dxf"
check "the error stream names the refusal" grep -q 'File is Destroyed' "$WORK/refused.err"

"$CLI" show "$SHELF" --json - > /dev/null 2>&1
check "without --db: usage error 2" test $? = 2
"$CLI" show "$SHELF" --db "$DB" --bottom-up 1 > /dev/null 2>&1
check "an option of another handler is refused" test $? = 2

finish
