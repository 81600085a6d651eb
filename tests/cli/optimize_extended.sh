#!/usr/bin/env bash
# kalvex3-cli optimize --level 3 (extended) and --time-limit on the kitchen
# sample: complete, cuttable layouts on no more sheet area than level 2.
# Usage: optimize_extended.sh PATH-TO-kalvex3-cli SOURCE-DIR
source "$(dirname "${BASH_SOURCE[0]}")/harness.bash"

catalogue

optimize_json "$WORK/l2.json" --level 2 --seed 7
check "level 2: exit 0" test $? = 0
optimize_json "$WORK/l3a.json" --level 3 --seed 7
check "level 3: exit 0" test $? = 0
optimize_json "$WORK/l3b.json" --level 3 --seed 7
check "level 3: the same seed gives the same layout" cmp -s "$WORK/l3a.json" "$WORK/l3b.json"
optimize_json "$WORK/l3t.json" --level 3 --seed 7 --time-limit 0.2
check "level 3 with a time limit: exit 0" test $? = 0
optimize_json "$WORK/l3f.json" --level 3 --seed 7 --initial-cuts 1 --min-rest 20 --bottom-up
check "level 3 with first cuts along X, minimal rest and bottom-up: exit 0" test $? = 0

check "level 3: every detail placed once, apart by the kerf, inside its sheet; no more sheet area than level 2" \
py "$WORK/l2.json" "$WORK/l3a.json" "$WORK/l3t.json" "$WORK/l3f.json" <<'PY'
import json, sys

def sheets_area(j):
    total, unplaced = 0.0, 0.0
    for m in j["materials"]:
        used = {d["SheetIndex"] for d in m["details"] if d["Placed"]}
        total += sum(m["sheets"][i]["Area"] for i in used)
        unplaced += sum(d["Area"] for d in m["details"] if not d["Placed"])
    return unplaced, total

def check_layout(j):
    for m in j["materials"]:
        k = m["MaterialKerf"]
        by_sheet = {}
        for d in m["details"]:
            if not d["Placed"]:
                continue
            s = m["sheets"][d["SheetIndex"]]
            if s["RepeatOf"] >= 0:
                continue
            w, h = (d["Y"], d["X"]) if d["Rotated"] else (d["X"], d["Y"])
            assert d["Rotation"] != 0 or not d["Rotated"], d
            assert d["PosX"] >= s["TL"] - 1e-3 and d["PosY"] >= s["TT"] - 1e-3, d
            assert d["PosX"] + w <= s["X"] - s["TR"] + 1e-3 and d["PosY"] + h <= s["Y"] - s["TB"] + 1e-3, d
            by_sheet.setdefault(d["SheetIndex"], []).append((d["PosX"], d["PosY"], w, h))
        for rects in by_sheet.values():
            for i, a in enumerate(rects):
                for b in rects[i + 1:]:
                    apart = (a[0] + a[2] + k <= b[0] + 1e-3 or b[0] + b[2] + k <= a[0] + 1e-3 or
                             a[1] + a[3] + k <= b[1] + 1e-3 or b[1] + b[3] + k <= a[1] + 1e-3)
                    assert apart, (a, b)

l2 = json.load(open(sys.argv[1]))
for name in sys.argv[2:]:
    j = json.load(open(name))
    check_layout(j)
u2, a2 = sheets_area(l2)
u3, a3 = sheets_area(json.load(open(sys.argv[2])))
assert (u3, a3) <= (u2 + 1e-3, a2 + 1e-3), ((u3, a3), (u2, a2))
PY

"$CLI" optimize --db "$DB" --spec "$SPEC" --level 4 >/dev/null 2>&1
check "level 4: refused with exit 2" test $? = 2
"$CLI" optimize --db "$DB" --spec "$SPEC" --time-limit -1 >/dev/null 2>&1
check "negative time limit: refused with exit 2" test $? = 2

finish
