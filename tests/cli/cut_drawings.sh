#!/usr/bin/env bash
# kalvex3-cli: the cut sequence of every sheet in optimize --json and in
# show LAYOUT.sl3 --json, and the draw command: DXF read back with ezdxf
# (every part at its place, the layers, cuts and their numbers), SVG parsed
# as XML, the same layout as optimize, the sheet choice and the refusals.
# Usage: cut_drawings.sh PATH-TO-kalvex3-cli SOURCE-DIR
source "$(dirname "${BASH_SOURCE[0]}")/harness.bash"

catalogue

optimize_json "$WORK/opt.json" --seed 7 --layout "$WORK/kitchen"
check "optimize: exit 0" test $? = 0

check "optimize --json: a numbered sequence per sheet, its count and length, trims first, the material's kerf" \
    py "$WORK/opt.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
seen = 0
for m in doc["materials"]:
    for s in m["sheets"]:
        seq = s["CutSequence"]
        assert isinstance(seq, list), s
        assert s["CutCount"] == len(seq), s
        assert abs(s["CutSequenceLength"] - sum(c["Length"] for c in seq)) < 0.05, s
        if s["DetailCount"] == 0:
            continue
        seen += 1
        assert [c["N"] for c in seq] == list(range(1, len(seq) + 1)), seq
        stages = [c["Stage"] for c in seq]
        assert stages[0] in (0, 1) and 0 not in stages[stages.index(1):], stages
        for c in seq:
            assert c["Dir"] in ("V", "H"), c
            assert abs(c["Length"] - (c["To"] - c["From"])) < 0.01, c
            assert abs(c["Kerf"] - m["MaterialKerf"]) < 1e-6, (c, m["MaterialKerf"])
        # A trim's kerf lies inside the trimmed strip; a trim of 0 is no cut.
        trims = [c for c in seq if c["Stage"] == 0]
        k = m["MaterialKerf"]
        want = sorted([s["TL"] - k] * (s["TL"] != 0) + [s["TT"] - k] * (s["TT"] != 0) +
                      [s["X"] - s["TR"]] * (s["TR"] != 0) + [s["Y"] - s["TB"]] * (s["TB"] != 0))
        assert sorted(round(c["Pos"], 2) for c in trims) == [round(v, 2) for v in want], (trims, want)
assert seen >= 2, seen
PY

"$CLI" show "$WORK/kitchen.sl3" --db "$DB" --json "$WORK/show.json"
check "show LAYOUT.sl3 --json: exit 0" test $? = 0
check "show gives the sequences optimize gave" py "$WORK/opt.json" "$WORK/show.json" <<'PY'
import json, sys
a, b = (json.load(open(f)) for f in sys.argv[1:3])
def seqs(doc):
    return [(s["CutSequence"], s["CutCount"], s["CutSequenceLength"]) for m in doc["materials"] for s in m["sheets"]]
assert seqs(a) == seqs(b)
PY

# A hand edit read from a file: one detail moved onto another of its sheet.
cp "$WORK/kitchen.sl3" "$WORK/edited.sl3"
cp "$WORK/kitchen.kw3" "$WORK/edited.kw3"
py "$WORK/edited.sl3" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
details = [o for o in range(0, len(data), 564) if data[o + 109] == ord("D") and data[o + 66] == 1]
sheet = lambda o: struct.unpack_from("<i", data, o + 32)[0]
a = details[0]
b = next(o for o in details[1:] if sheet(o) == sheet(a))
x, y = struct.unpack_from("<ff", data, a + 20)
struct.pack_into("<ff", data, b + 20, x + 5, y + 5)
open(sys.argv[1], "wb").write(bytes(data))
PY
"$CLI" show "$WORK/edited.sl3" --db "$DB" --json "$WORK/edited.json"
check "show of an edited layout that no saw can cut: no sequence, and why" py "$WORK/edited.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
sheets = [s for m in doc["materials"] for s in m["sheets"] if s["DetailCount"]]
bad = [s for s in sheets if s["CutSequence"] is None]
assert len(bad) == 1, [s["CutSequence"] is None for s in sheets]
assert bad[0]["CutCount"] == 0 and bad[0]["CutSequenceLength"] == 0, bad[0]
assert bad[0]["CutSequenceProblem"].startswith("No cut sequence: no guillotine cut frees part "), bad[0]
assert all(isinstance(s["CutSequence"], list) and s["CutSequence"] for s in sheets if s is not bad[0])
PY
mkdir "$WORK/edited"
"$CLI" draw "$WORK/edited.sl3" --db "$DB" --out "$WORK/edited/e.dxf" >/dev/null 2>"$WORK/edited.err"
check "draw of that layout: written, the sheet without cut lines is named on stderr" py "$WORK" <<'PY'
import glob, sys
import ezdxf
w = sys.argv[1]
err = open(w + "/edited.err").read()
assert "No cut sequence: no guillotine cut frees part " in err, err
cuts = [len(ezdxf.readfile(f).modelspace().query("LINE[layer=='CUTS']")) for f in sorted(glob.glob(w + "/edited/*.dxf"))]
assert cuts.count(0) == 1 and len(cuts) >= 2, cuts
PY

# ---- draw: DXF ----
mkdir "$WORK/dxf"
"$CLI" draw --spec "$SPEC" --seed 7 --db "$DB" --out "$WORK/dxf/kitchen.dxf" --cut-numbers >"$WORK/dxf.txt"
check "draw --spec --cut-numbers: exit 0" test $? = 0
check "draw: one DXF per sheet layout, every part at its place (y upward), layers, cuts and numbers" \
    py "$WORK" <<'PY'
import glob, json, os, sys
import ezdxf
w = sys.argv[1]
doc = json.load(open(w + "/opt.json"))
layouts = [(m, s) for m in doc["materials"] for s in m["sheets"]
           if s["Used"] and s["RepeatOf"] < 0 and s["DetailCount"] > 0 and s["Copies"] >= 1]
files = sorted(glob.glob(w + "/dxf/*.dxf"))
assert [os.path.basename(f) for f in files] == ["kitchen-%02d.dxf" % (i + 1) for i in range(len(layouts))], files
assert open(w + "/dxf.txt").read().split() == files
for f, (m, s) in zip(files, layouts):
    d = ezdxf.readfile(f)
    assert d.dxfversion == "AC1009", d.dxfversion
    names = {l.dxf.name for l in d.layers}
    assert {"SHEET", "TRIM", "PARTS", "SHAPES", "RESTS", "LABELS", "CUTS", "CUTNUMBERS"} <= names, names
    msp = d.modelspace()
    used = {e.dxf.layer for e in msp}
    assert used <= names, used - names
    def boxes(layer):
        out = []
        for p in msp.query("POLYLINE[layer=='%s']" % layer):
            pts = [tuple(v.dxf.location)[:2] for v in p.vertices]
            assert p.is_closed and len(pts) == 4, (layer, pts)
            xs = [x for x, _ in pts]; ys = [y for _, y in pts]
            out.append((round(min(xs), 2), round(min(ys), 2), round(max(xs), 2), round(max(ys), 2)))
        return sorted(out)
    assert boxes("SHEET") == [(0, 0, round(s["X"], 2), round(s["Y"], 2))]
    assert boxes("TRIM") == [(round(s["TL"], 2), round(s["TB"], 2), round(s["X"] - s["TR"], 2), round(s["Y"] - s["TT"], 2))]
    want = []
    for p in m["details"]:
        if p["Placed"] and p["SheetIndex"] == s["index"]:
            w_, h_ = (p["Y"], p["X"]) if p["Rotated"] else (p["X"], p["Y"])
            x0, ytop = p["PosX"], p["PosY"]
            want.append((round(x0, 2), round(s["Y"] - ytop - h_, 2), round(x0 + w_, 2), round(s["Y"] - ytop, 2)))
    assert boxes("PARTS") == sorted(want), (f, boxes("PARTS"), sorted(want))
    cuts = list(msp.query("LINE[layer=='CUTS']"))
    assert len(cuts) == s["CutCount"], (len(cuts), s["CutCount"])
    for line, c in zip(cuts, s["CutSequence"]):
        mid = c["Pos"] + c["Kerf"] / 2
        (x1, y1, _), (x2, y2, _) = line.dxf.start, line.dxf.end
        if c["Dir"] == "V":
            assert abs(x1 - mid) < 0.01 and abs(x2 - mid) < 0.01, (c, x1, x2)
            assert abs(sorted([y1, y2])[0] - (s["Y"] - c["To"])) < 0.01, (c, y1, y2)
        else:
            assert abs(y1 - (s["Y"] - mid)) < 0.01 and abs(x1 - c["From"]) < 0.01 and abs(x2 - c["To"]) < 0.01, c
    numbers = sorted(int(t.dxf.text) for t in msp.query("TEXT[layer=='CUTNUMBERS']"))
    assert numbers == list(range(1, s["CutCount"] + 1)), numbers
    assert len(msp.query("CIRCLE[layer=='CUTNUMBERS']")) == s["CutCount"]
    title = [t.dxf.text for t in msp.query("TEXT[layer=='LABELS']") if "Sheet" in t.dxf.text]
    assert len(title) == 1, title
    assert "pcs." not in title[0], title
    labels = {t.dxf.text for t in msp.query("TEXT[layer=='LABELS']")}
    for p in m["details"]:
        if p["Placed"] and p["SheetIndex"] == s["index"]:
            assert str(p["NC"]) in labels, p
PY

# Three identical sheets: one drawing, its title counts them.
printf 'Repeats\n[Material]\n1000 500 3 3 0 0 0 0 0 sheets\n[Detail]\n490 490 3 6 0 square\n' >"$WORK/rep.tc3"
"$CLI" convert "$WORK/rep.tc3" --db "$DB" --out "$WORK/rep" >/dev/null
mkdir "$WORK/rep"
"$CLI" draw --spec "$WORK/rep.spc" --db "$DB" --out "$WORK/rep/r.dxf" >/dev/null
check "draw: a group of identical sheets once, the count of copies in its title" py "$WORK" <<'PY'
import glob, sys
import ezdxf
files = glob.glob(sys.argv[1] + "/rep/*.dxf")
assert len(files) == 1, files
msp = ezdxf.readfile(files[0]).modelspace()
titles = [t.dxf.text for t in msp.query("TEXT[layer=='LABELS']") if "Sheet" in t.dxf.text]
assert len(titles) == 1 and titles[0].endswith(" mm, Sheet 1: 1000 x 500, 3 pcs."), titles
assert len(msp.query("POLYLINE[layer=='PARTS']")) == 2
PY

# Without --cut-numbers there is no CUTNUMBERS layer; the coordinates carry three decimals.
mkdir "$WORK/plain"
"$CLI" draw "$WORK/kitchen.sl3" --db "$DB" --out "$WORK/plain/k.DXF" --sheets 2 >/dev/null
check "draw LAYOUT --sheets 2: only the second drawing, the same as from --spec" py "$WORK" <<'PY'
import glob, os, sys
import ezdxf
w = sys.argv[1]
files = sorted(os.path.basename(f) for f in glob.glob(w + "/plain/*"))
assert files == ["k-02.DXF"], files
d = ezdxf.readfile(w + "/plain/k-02.DXF")
assert "CUTNUMBERS" not in {l.dxf.name for l in d.layers}
assert not list(d.modelspace().query("*[layer=='CUTNUMBERS']"))
def lines(doc):
    return sorted((tuple(p.dxf.start), tuple(p.dxf.end)) for p in doc.modelspace().query("LINE"))
a = lines(ezdxf.readfile(w + "/dxf/kitchen-02.dxf"))
b = lines(d)
assert a == b
text = open(w + "/plain/k-02.DXF").read().split("\n")
coords = [text[i + 1] for i in range(0, len(text) - 1, 2) if text[i].strip() in ("10", "20", "11", "21")]
assert coords and all(len(c.split(".")[1]) == 3 for c in coords), coords[:5]
PY

# ---- draw: SVG ----
mkdir "$WORK/svg"
"$CLI" draw --spec "$SPEC" --seed 7 --db "$DB" --out "$WORK/svg/k.svg" --cut-numbers >/dev/null
check "draw SVG: XML at 1 unit = 1 mm, the sheet's size, white ground, every part and cut" py "$WORK" <<'PY'
import glob, json, sys
import xml.etree.ElementTree as ET
w = sys.argv[1]
doc = json.load(open(w + "/opt.json"))
layouts = [(m, s) for m in doc["materials"] for s in m["sheets"]
           if s["Used"] and s["RepeatOf"] < 0 and s["DetailCount"] > 0 and s["Copies"] >= 1]
files = sorted(glob.glob(w + "/svg/*.svg"))
assert len(files) == len(layouts), files
ns = "{http://www.w3.org/2000/svg}"
def num(v):
    return float("%g" % v)
for f, (m, s) in zip(files, layouts):
    root = ET.parse(f).getroot()
    assert root.tag == ns + "svg"
    assert root.get("width") == "%gmm" % num(s["X"]) and root.get("height") == "%gmm" % num(s["Y"]), root.attrib
    assert root.get("viewBox") == "0 0 %g %g" % (num(s["X"]), num(s["Y"])), root.get("viewBox")
    ground = root.find(ns + "rect")
    assert ground.get("fill") == "#ffffff" and ground.get("width") == "%g" % num(s["X"])
    groups = {g.get("id"): g for g in root.findall(ns + "g")}
    parts = [g.find(ns + "rect") for g in groups["PARTS"].findall(ns + "g")]
    got = sorted((round(float(r.get("x")), 2), round(float(r.get("y")), 2)) for r in parts)
    want = sorted((round(p["PosX"], 2), round(p["PosY"], 2)) for p in m["details"]
                  if p["Placed"] and p["SheetIndex"] == s["index"])
    assert got == want, (got, want)
    assert len(groups["CUTS"].findall(ns + "line")) == s["CutCount"]
    assert len(groups["CUTNUMBERS"].findall(ns + "circle")) == s["CutCount"]
PY

# ---- shaped details ----
mkdir "$WORK/shaped"
"$CLI" draw --spec "$SRC/examples/shaped_parts.spc" --db "$DB" --out "$WORK/shaped/s.dxf" >/dev/null
check "draw shaped parts: closed outlines with arcs on SHAPES, inside their part's box" py "$WORK" <<'PY'
import glob, sys
import ezdxf
arcs = 0
files = sorted(glob.glob(sys.argv[1] + "/shaped/*.dxf"))
assert files
for f in files:
    msp = ezdxf.readfile(f).modelspace()
    boxes = []
    for p in msp.query("POLYLINE[layer=='PARTS']"):
        pts = [tuple(v.dxf.location)[:2] for v in p.vertices]
        boxes.append((min(x for x, _ in pts), min(y for _, y in pts), max(x for x, _ in pts), max(y for _, y in pts)))
    for p in msp.query("POLYLINE[layer=='SHAPES']"):
        assert p.is_closed
        pts = [tuple(v.dxf.location)[:2] for v in p.vertices]
        arcs += sum(1 for v in p.vertices if v.dxf.bulge)
        assert any(all(b[0] - 0.01 <= x <= b[2] + 0.01 and b[1] - 0.01 <= y <= b[3] + 0.01 for x, y in pts)
                   for b in boxes), pts
assert arcs > 0
PY

# ---- refusals ----
mkdir "$WORK/bad" "$WORK/bad/x-01.dxf"
"$CLI" draw "$WORK/kitchen.sl3" --db "$DB" --out "$WORK/bad/x.dxf" 2>"$WORK/bad.txt" >/dev/null
code=$?
check "draw: a folder in the way of a drawing: exit 2, named, nothing written" \
    bash -c "test $code = 2 && grep -q 'x-01.dxf' '$WORK/bad.txt' && test -d '$WORK/bad/x-01.dxf' && test ! -e '$WORK/bad/x-02.dxf'"
"$CLI" draw "$WORK/kitchen.sl3" --db "$DB" --out "$WORK/bad/x.png" 2>/dev/null
check "draw: an output that is neither .dxf nor .svg: exit 2" test $? = 2
"$CLI" draw "$WORK/kitchen.sl3" --db "$DB" --out "$WORK/bad/y.dxf" --sheets 99 2>"$WORK/bad2.txt"
code=$?
check "draw: --sheets beyond the layout: exit 2 and nothing written" \
    bash -c "test $code = 2 && test ! -e '$WORK/bad/y-01.dxf' && grep -q -- '--sheets' '$WORK/bad2.txt'"
"$CLI" draw "$WORK/kitchen.sl3" --db "$DB" --out "$WORK/nofolder/y.dxf" 2>/dev/null
check "draw: a missing folder: exit 2" test $? = 2

finish
