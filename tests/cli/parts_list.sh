#!/usr/bin/env bash
# kalvex3-cli import and export-parts: the example parts lists, refusals that
# write nothing, usage errors, and jobs through CSV and XLSX and back.
# Usage: parts_list.sh PATH-TO-kalvex3-cli SOURCE-DIR
source "$(dirname "${BASH_SOURCE[0]}")/harness.bash"

EX=$SRC/examples
catalogue
py "$DB" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("CREATE TABLE rxT (NameE VARCHAR(50))")
for t in ["PVC 0.4 mm white", "PVC 2 mm white", "ABS 2 mm oak", "PVC 2 mm oak"]:
    c.execute("INSERT INTO rxT VALUES (?)", (t,))
c.commit()
PY

show_json() {  # spc, json out
    "$CLI" show "$1" --db "$DB" --decimals 1 --json "$2"
}

# The design program's list: English header, inches, a grain column and a
# thickness column that is not ours.
"$CLI" import "$EX/parts_design.csv" --db "$DB" --out "$WORK/design.spc" --units in --decimals 1 \
    --json "$WORK/design.json" > "$WORK/design.out"
check "import design CSV: exit 0" test $? = 0
show_json "$WORK/design.spc" "$WORK/design_show.json"
check "import design CSV: inches in millimetres, grain read the other way round, edges by side" \
    py "$WORK/design.json" "$WORK/design_show.json" <<'PY'
import json, sys
rep = json.load(open(sys.argv[1]))
job = json.load(open(sys.argv[2]))
assert rep["delimiter"] == "," and rep["encoding"] == "utf-8" and rep["header_line"] == 1, rep
assert rep["ignored"] == ["Thickness (in)"], rep["ignored"]
assert [c["field"] for c in rep["columns"]][:6] == ["name", "material", "length", "width", "quantity", "grain"]
assert rep["skipped"] == [] and rep["unknown_materials"] == [] and not rep["refused"]
d = job["details"]
assert len(d) == 6 and job["sheets"] == []
assert [r["NC"] for r in d] == list(range(1, 7))
side = d[0]
assert (side["X"], side["Y"], side["Q"]) == (720.1, 320.0, 2), side   # 28.35 in, 12.6 in
assert side["Rotation"] == 1 and side["Note"] == "Wall cabinet side ", side
assert (side["NameEL"], side["NameET"], side["ET"], side["EL"]) == ("-", "PVC 2 mm white", True, False), side
door = d[4]
assert door["Name"] == "Chipboard 16 mm oak" and door["Rotation"] == 0, door
assert all(door[k] == "ABS 2 mm oak" for k in ["NameEL", "NameET", "NameER", "NameEB"]), door
assert d[3]["Note"] == "Wall cabinet shelf drill 5 mm, 32 mm system", d[3]
assert [r["line"] for r in rep["rows"]] == [2, 3, 4, 5, 6, 7]
PY
check "import: the summary line counts the rows" grep -qx "Rows added: 6, skipped: 0" "$WORK/design.out"

"$CLI" import "$EX/parts_ru_cp1251.csv" --db "$DB" --out "$WORK/ru" --decimals 1 --json - > "$WORK/ru.json"
check "import Russian cp1251 CSV: exit 0, .spc appended to the name" test -f "$WORK/ru.spc"
show_json "$WORK/ru.spc" "$WORK/ru_show.json"
check "import Russian cp1251 CSV: sheet rows, decimal commas, edge list, order numbers" \
    py "$WORK/ru.json" "$WORK/ru_show.json" <<'PY'
import json, sys
rep = json.load(open(sys.argv[1]))
job = json.load(open(sys.argv[2]))
assert rep["delimiter"] == ";" and rep["encoding"] == "cp1251", rep
s, d = job["sheets"], job["details"]
assert [(r["Name"], r["X"], r["Q"], r["Note"]) for r in s] == [
    ("Chipboard 16 mm oak", 2800, 2, "склад"), ("MDF 19 mm", 2800, 1, "")], s
assert s[0]["KW"] == 4.4
assert [(r["X"], r["Y"]) for r in d] == [(716.5, 396), (716.5, 446.5), (1800, 100), (1800, 600), (764, 300.5)], d
assert d[0]["Note"] == "Фасад верхний ручка сверху" and d[0]["Zakaz"] == "З-2026-031", d[0]
assert d[0]["Rotation"] == 0 and d[3]["Rotation"] == 1
assert [d[2][k] for k in ["NameEL", "NameET", "NameER", "NameEB"]] == ["-", "ABS 2 mm oak", "-", "-"]
PY

"$CLI" import "$EX/parts_wardrobe.xlsx" --db "$DB" --out "$WORK/w.spc" --sheet formatki --json "$WORK/w.json" >/dev/null
check "import XLSX, named sheet: exit 0" test $? = 0
check "import XLSX: numbers, yes/no words in Polish, thickness ignored" py "$WORK/w.json" <<'PY'
import json, sys
rep = json.load(open(sys.argv[1]))
assert rep["ignored"] == ["Grubość"], rep["ignored"]
rows = [r["row"] for r in rep["rows"]]
assert len(rows) == 6
assert [r["Rotation"] for r in rows] == [0, 0, 1, 0, 0, 1], [r["Rotation"] for r in rows]
assert (rows[4]["Name"], rows[4]["X"], rows[4]["Y"]) == ("Mirror 4 mm", 2296, 898), rows[4]  # halves to even
assert rows[2]["Note"] == "Półka nawiercić pod kołki", rows[2]
PY

# Refusals: every reason listed, exit 1, and no file written or replaced.
cat > "$WORK/bad.csv" <<'CSV'
Name;Material;Length;Width;Qty
A;Oak 22;500;300;1
B;MDF 19 mm;abc;300;1
C;oak 22;500;300;0
D;Teak;500;300;1
E;MDF 19 mm;500;300;2
CSV
echo "old" > "$WORK/keep.spc"
"$CLI" import "$WORK/bad.csv" --db "$DB" --out "$WORK/keep.spc" --json "$WORK/bad.json" 2> "$WORK/bad.err"
check "refused list: exit 1" test $? = 1
check "refused list: unknown materials with their lines and every bad cell" py "$WORK/bad.err" <<'PY'
import sys
err = open(sys.argv[1], encoding="utf-8").read()
for part in ['Unknown materials: "Oak 22" (line 2, 4); "Teak" (line 5)',
             "line 3, column C (length): 'abc' is not a number",
             "line 4, column E (quantity): '0' is not a whole number of at least 1"]:
    assert part in err, (part, err)
PY
check "refused list: the old .spc stays, no .spca, no JSON file" \
    bash -c "[ \"\$(cat '$WORK/keep.spc')\" = old ] && [ ! -e '$WORK/keep.spca' ] && [ ! -e '$WORK/bad.json' ]"

cat > "$WORK/bad.csv" <<'CSV'
Name;Material;Length;Width;Qty
B;MDF 19 mm;abc;300;1
C;mdf 19 MM;500;300;0
E;MDF 19 mm;500;300;2
CSV
"$CLI" import "$WORK/bad.csv" --db "$DB" --out "$WORK/skip.spc" --skip-bad --json - > "$WORK/skip.json" 2> "$WORK/skip.err"
check "--skip-bad: exit 0" test $? = 0
check "--skip-bad: the good rows written, the skipped ones listed with line and reason" py "$WORK/skip.json" <<'PY'
import json, sys
rep = json.load(open(sys.argv[1]))
assert [r["line"] for r in rep["rows"]] == [4], rep["rows"]
assert [(s["line"], s["field"]) for s in rep["skipped"]] == [(2, "length"), (3, "quantity")], rep["skipped"]
assert rep["skipped"][0]["reason"] == "line 2, column C (length): 'abc' is not a number"
PY
check "--skip-bad: each skipped cell said on the error stream" grep -q "skipped line 3, column E" "$WORK/skip.err"

# Usage errors and files that cannot be read: exit 2, nothing written.
printf 'length;width\n1;2\n' > "$WORK/ok.csv"
printf 'PK\003\004 cut short' > "$WORK/cut.xlsx"
usage_case() {  # name, then the arguments after "import"
    local name=$1; shift
    rm -f "$WORK/u.spc"
    "$CLI" import "$@" > /dev/null 2> "$WORK/u.err"
    check "usage: $name: exit 2, nothing written" bash -c "[ $? = 2 ] && [ ! -e '$WORK/u.spc' ] && [ -s '$WORK/u.err' ]"
}
usage_case "no --out" "$WORK/ok.csv" --db "$DB"
usage_case "unknown option" "$WORK/ok.csv" --db "$DB" --out "$WORK/u.spc" --colour red
usage_case "unknown field" "$WORK/ok.csv" --db "$DB" --out "$WORK/u.spc" --columns colour=length
usage_case "a header that is not there" "$WORK/ok.csv" --db "$DB" --out "$WORK/u.spc" --columns length=Länge
usage_case "bad units" "$WORK/ok.csv" --db "$DB" --out "$WORK/u.spc" --units ft
usage_case "bad decimal sign" "$WORK/ok.csv" --db "$DB" --out "$WORK/u.spc" --decimal x
usage_case "--sheet for a CSV" "$WORK/ok.csv" --db "$DB" --out "$WORK/u.spc" --sheet A
usage_case "missing file" "$WORK/nope.csv" --db "$DB" --out "$WORK/u.spc"
usage_case "not a list" "$SPEC" --db "$DB" --out "$WORK/u.spc"
usage_case "damaged workbook" "$WORK/cut.xlsx" --db "$DB" --out "$WORK/u.spc"
usage_case "missing sheet" "$EX/parts_wardrobe.xlsx" --db "$DB" --out "$WORK/u.spc" --sheet Prices
usage_case "no width column" "$EX/parts_wardrobe.xlsx" --db "$DB" --out "$WORK/u.spc"
"$CLI" import "$EX/parts_wardrobe.xlsx" --db "$DB" --out "$WORK/u.spc" --sheet Prices 2> "$WORK/u.err"
check "usage: a missing sheet names the sheets there are" grep -q "it has 'Informacje', 'Formatki'" "$WORK/u.err"

# --columns wins over the header; a given delimiter and encoding.
printf 'Part;Long side;Short side;Pieces\r\nShelf;500,5;300;2\r\n' | iconv -f utf-8 -t cp1251 > "$WORK/given.csv"
"$CLI" import "$WORK/given.csv" --db "$DB" --out "$WORK/given.spc" --decimals 1 --delimiter ';' --encoding cp1251 \
    --decimal , --columns "length=long side,width=Short Side,quantity=pieces" --json - > "$WORK/given.json"
check "--columns: exit 0" test $? = 0
check "--columns: mapped by header, the rest recognised" py "$WORK/given.json" <<'PY'
import json, sys
rep = json.load(open(sys.argv[1]))
assert [c["field"] for c in rep["columns"]] == ["name", "length", "width", "quantity"], rep["columns"]
r = rep["rows"][0]["row"]
assert (r["X"], r["Y"], r["Q"], r["Note"]) == (500.5, 300, 2, "Shelf "), r
PY

# Jobs through the export and back: the rows come back, all but what a parts
# list does not carry (a sheet's priority, a detail's gap flag, tape for the
# whole detail, outlines).
for ext in csv xlsx; do
    for lang in ru en pl; do
        "$CLI" export-parts "$SPEC" --db "$DB" --out "$WORK/k_$lang.$ext" --language $lang > /dev/null
        check "export-parts $lang .$ext: exit 0" test $? = 0
        "$CLI" import "$WORK/k_$lang.$ext" --db "$DB" --out "$WORK/back_${lang}_${ext}.spc" > /dev/null
        check "import of the export $lang .$ext: exit 0" test $? = 0
        "$CLI" show "$SPEC" --db "$DB" --json "$WORK/orig.json"
        "$CLI" show "$WORK/back_${lang}_${ext}.spc" --db "$DB" --json "$WORK/back.json"
        check "round trip $lang .$ext: the same rows" py "$WORK/orig.json" "$WORK/back.json" <<'PY'
import json, sys
a = json.load(open(sys.argv[1]))
b = json.load(open(sys.argv[2]))
sheet_fields = ["NC", "Num", "Name", "X", "Y", "Q", "Note", "PT", "TL", "TT", "TR", "TB", "KW", "Pr", "Ind"]
detail_fields = ["NC", "Q", "X", "Y", "Num", "Rotation", "EL", "ET", "ER", "EB", "Name", "Zakaz", "Note",
                 "NameEL", "NameET", "NameER", "NameEB", "Ind"]
assert len(a["sheets"]) == len(b["sheets"]) and len(a["details"]) == len(b["details"])
for x, y in zip(a["sheets"], b["sheets"]):
    assert [x[f] for f in sheet_fields] == [y[f] for f in sheet_fields], (x, y)
for x, y in zip(a["details"], b["details"]):
    assert [x[f] for f in detail_fields] == [y[f] for f in detail_fields], (x, y)
PY
    done
done
check "export-parts xlsx: numbers are numbers" py "$WORK/k_en.xlsx" <<'PY'
import openpyxl, sys
ws = openpyxl.load_workbook(sys.argv[1]).active
head = [c.value for c in ws[1]]
assert head[:5] == ["Kind", "Material", "Length", "Width", "Quantity"], head
row = [c.value for c in ws[2]]
assert row[0] == "Sheet" and isinstance(row[2], (int, float)) and row[2] == 2800, row
PY
check "export-parts csv: BOM, semicolons, decimal comma in Russian" py "$WORK/k_ru.csv" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
assert data.startswith(b"\xef\xbb\xbf") and b"\r\n" in data
head = data[3:].split(b"\r\n")[0].decode("utf-8")
assert head.split(";")[:3] == ["Тип", "Материал", "Длина"], head
PY

"$CLI" export-parts "$SPEC" --db "$DB" --out "$WORK/k.ods" > /dev/null 2>&1
check "export-parts: another extension is a usage error" bash -c "[ $? = 2 ] && [ ! -e '$WORK/k.ods' ]"

finish
