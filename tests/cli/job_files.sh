#!/usr/bin/env bash
# kalvex3-cli on the sample jobs: show, optimize, saved layouts and convert,
# against a catalogue database made here.
# Usage: job_files.sh PATH-TO-kalvex3-cli SOURCE-DIR
source "$(dirname "${BASH_SOURCE[0]}")/harness.bash"

catalogue

"$CLI" show "$SPEC" --db "$DB" --json "$WORK/show.json"
check "show kitchen.spc: exit 0" test $? = 0
check "show kitchen.spc: rows carry picker positions of their materials" py "$WORK/show.json" <<'PY'
import json, sys
j = json.load(open(sys.argv[1]))
order = ["Chipboard 16 mm oak", "Chipboard 16 mm white", "Float glass 4 mm", "Float glass 6 mm",
         "HDF 3 mm", "MDF 19 mm", "Mirror 4 mm", "Plywood 18 mm birch"]
assert j["sheets"] and j["details"], "no rows"
for r in j["sheets"] + j["details"]:
    assert order[r["Ind"]] == r["Name"], r
assert [r["NC"] for r in j["details"]] == list(range(1, len(j["details"]) + 1))
PY

optimize_json "$WORK/a.json" --seed 42 --layout "$WORK/plan"
check "optimize: exit 0" test $? = 0
optimize_json "$WORK/b.json" --seed 42
check "optimize: the same seed gives the same layout" cmp -s "$WORK/a.json" "$WORK/b.json"
check "optimize: every catalogue material listed, every detail placed within its sheet" py "$WORK/a.json" <<'PY'
import json, sys
j = json.load(open(sys.argv[1]))
mats = j["materials"]
assert [m["MatIndex"] for m in mats] == list(range(8)), "materials"
assert [m["Num"] for m in mats] == [2, 1, 6, 7, 5, 3, 8, 4], [m["Num"] for m in mats]
placed = 0
for m in mats:
    for d in m["details"]:
        if not d["Placed"]:
            continue
        placed += 1
        s = m["sheets"][d["SheetIndex"]]
        if s["RepeatOf"] >= 0:
            continue  # repeats carry no positions of their own
        w, h = (d["Y"], d["X"]) if d["Rotated"] else (d["X"], d["Y"])
        assert d["PosX"] >= s["TL"] - 1e-3 and d["PosY"] >= s["TT"] - 1e-3, d
        assert d["PosX"] + w <= s["X"] - s["TR"] + 1e-3 and d["PosY"] + h <= s["Y"] - s["TB"] + 1e-3, d
assert placed > 0
# The shape the batch tool promises, field for field and in this order.
assert list(j) == ["LayoutSawWidth", "materials"]
m = next(m for m in mats if m["Computed"])
assert list(m) == ["MatIndex", "Num", "Computed", "MaterialKerf", "sheets", "details"], list(m)
assert list(m["sheets"][0]) == ["index", "SheetId", "NC", "X", "Y", "UX", "UY", "TL", "TT", "TR", "TB", "Used",
                                "DetailCount", "Copies", "RepeatOf", "Area", "WasteArea", "RestArea", "CutLength",
                                "Cuts", "CutSequence", "CutCount", "CutSequenceLength"], list(m["sheets"][0])
assert list(m["sheets"][0]["Cuts"][0]) == ["x", "y", "w", "h", "CutLeft", "CutTop", "CutRight", "CutBottom"]
assert list(m["sheets"][0]["CutSequence"][0]) == ["N", "Stage", "Dir", "Pos", "From", "To", "Length", "Kerf"]
assert list(m["details"][0]) == ["Id", "NC", "X", "Y", "Area", "PosX", "PosY", "SheetIndex", "Rotation",
                                 "Rotated", "Placed"], list(m["details"][0])
PY
check "optimize --layout: plan.sl3 and plan.kw3 written" test -s "$WORK/plan.sl3" -a -s "$WORK/plan.kw3"

"$CLI" show "$WORK/plan.sl3" --db "$DB" --json "$WORK/restored.json"
check "show plan.sl3: exit 0" test $? = 0
check "show plan.sl3: the restored layout equals the calculated one" py "$WORK/a.json" "$WORK/restored.json" <<'PY'
import json, sys
a, b = json.load(open(sys.argv[1])), json.load(open(sys.argv[2]))
# A restored slot numbers its sheets anew, material by material.
ids = [s.pop("SheetId") for m in b["materials"] for s in m["sheets"]]
assert ids == list(range(len(ids))), ids
for m in a["materials"]:
    for s in m["sheets"]:
        s.pop("SheetId")
assert a["materials"] == b["materials"]
assert b["status"].startswith("Open Layout"), b["status"]
assert "rests" in b and "shapes" in b and "RHeader" in b
PY

head -c 1000 "$WORK/plan.sl3" > "$WORK/cut.sl3"
"$CLI" show "$WORK/cut.sl3" --db "$DB" --json "$WORK/cut.json" 2>/dev/null
check "show of a truncated layout: exit 2" test $? = 2
check "show of a truncated layout: damaged-file status" py "$WORK/cut.json" <<'PY'
import json, sys
j = json.load(open(sys.argv[1]))
assert "Destroyed" in j["status"] or "destroyed" in j["status"].lower(), j["status"]
PY

"$CLI" convert "$SRC/examples/kitchen.tc3" --db "$DB" --out "$WORK/fromtext" >/dev/null
check "convert kitchen.tc3: exit 0" test $? = 0
"$CLI" show "$WORK/fromtext.spc" --db "$DB" --json "$WORK/conv.json"
"$CLI" show "$SRC/examples/kitchen.tc3" --db "$DB" --json "$WORK/text.json"
check "convert: the specification holds the rows the text job reads into" py "$WORK/text.json" "$WORK/conv.json" <<'PY'
import json, sys
t, c = json.load(open(sys.argv[1])), json.load(open(sys.argv[2]))
assert len(t["details"]) > 0
assert t["sheets"] == c["sheets"], "sheets differ"
# A specification reads blank side tapes as "-".
for d in t["details"]:
    for side in ("NameEL", "NameET", "NameER", "NameEB"):
        d[side] = d[side] or "-"
assert t["details"] == c["details"], "details differ"
PY

"$CLI" optimize --db "$DB" --spec "$WORK/missing.spc" >/dev/null 2>&1
check "optimize of a missing file: exit 2" test $? = 2
"$CLI" optimize --db "$DB" --spec "$SPEC" --level 7 >/dev/null 2>&1
check "optimize --level 7: exit 2" test $? = 2
"$CLI" show "$SPEC" >/dev/null 2>&1
check "show without --db: exit 2" test $? = 2

finish
