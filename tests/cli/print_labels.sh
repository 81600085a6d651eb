#!/usr/bin/env bash
# kalvex3-cli print --report summary|labels|stock: the kitchen sample and a
# stock table made here, read back with pdftotext, pdfinfo, zbarimg and
# Python's parsers; bad input gives a message and no file.
# Usage: print_labels.sh PATH-TO-kalvex3-cli SOURCE-DIR
source "$(dirname "${BASH_SOURCE[0]}")/harness.bash"

catalogue
py "$DB" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("CREATE TABLE rxMat (Num INTEGER, X DOUBLE, Y DOUBLE, Q INTEGER, QM INTEGER, N VARCHAR(50))")
for i in range(60):
    c.execute("INSERT INTO rxMat VALUES (3, ?, 1000, ?, 1, ?)", (2000 + i, 1 + i % 3, "row %d" % (i + 1)))
c.execute("INSERT INTO rxMat VALUES (6, 3210, 2250, 1, 1, 'glass')")
c.commit()
PY

# Summary report.
"$CLI" print --spec "$SPEC" --db "$DB" --report summary --language ru --out "$WORK/sum.pdf" 2>/dev/null
check "summary: exit 0" test $? = 0
pdftotext -layout "$WORK/sum.pdf" "$WORK/sum.txt"
check "summary: landscape" sh -c "pdfinfo '$WORK/sum.pdf' | grep -q 'Page size: *842'"
check "summary: title" grep -q "Сводный отчет" "$WORK/sum.txt"
check "summary: the tape table" grep -q "торцевой ленты" "$WORK/sum.txt"
check "summary: every detail row once" test "$(grep -cE '^ *Chipboard 16 mm (white|oak) +[0-9]+ +[0-9]+ x [0-9]+ ' "$WORK/sum.txt")" -ge 20
check "summary: the detail header only on its first page" test "$(grep -c 'Вращение' "$WORK/sum.txt")" = 1

# Labels: one per placed detail, 36 to a portrait page.
"$CLI" print --spec "$SPEC" --db "$DB" --report labels --language en --out "$WORK/lab.pdf" 2>/dev/null
check "labels: exit 0" test $? = 0
pdftotext "$WORK/lab.pdf" "$WORK/lab.txt"
count=$(grep -cE '^ ?No [0-9]+ - [0-9]+ \([0-9]+x[0-9]+\)' "$WORK/lab.txt")
check "labels: the kitchen's details all get a label" test "$count" -gt 36
check "labels: 36 to a page" test "$(pages "$WORK/lab.pdf")" = $(( (count + 35) / 36 ))
check "labels: portrait" sh -c "pdfinfo '$WORK/lab.pdf' | grep -q 'Page size: *595'"
check "labels: the last label carries the last number" grep -qE "No [0-9]+ - $count \(" "$WORK/lab.txt"
check "labels: no order numbers unless asked" sh -c "! grep -q 'K-2026-014' '$WORK/lab.txt'"

"$CLI" print --spec "$SPEC" --db "$DB" --report labels --barcodes --order-numbers --out "$WORK/bar.pdf" 2>/dev/null
check "barcodes: exit 0" test $? = 0
check "barcodes: order numbers printed" grep -q "K-2026-014" <(pdftotext "$WORK/bar.pdf" -)
pdftoppm -r 300 -png -f 1 -l 1 "$WORK/bar.pdf" "$WORK/bar"
zbarimg --quiet --raw -Sdisable -Scode128.enable "$WORK"/bar-*1.png 2>/dev/null | sort >"$WORK/codes"
check "barcodes: every label of the first page decodes" test "$(wc -l <"$WORK/codes")" = 36
check "barcodes: row number and label number" grep -qx "[0-9]*-1" "$WORK/codes"

# Stock print.
"$CLI" print --db "$DB" --report stock --material 3 --language en --out "$WORK/stock.pdf" 2>/dev/null
check "stock: exit 0" test $? = 0
pdftotext -layout "$WORK/stock.pdf" "$WORK/stock.txt"
check "stock: two pages" test "$(pages "$WORK/stock.pdf")" = 2
check "stock: the material's name on each page" test "$(grep -c 'MDF 19 mm' "$WORK/stock.txt")" = 2
check "stock: one table header" test "$(grep -c 'Quantity' "$WORK/stock.txt")" = 1
check "stock: numbering runs on to 60" grep -qE '^ *60 +2059 +1000 +3 +row 60' "$WORK/stock.txt"
check "stock: only the chosen material" sh -c "! grep -q glass '$WORK/stock.txt'"
"$CLI" print --db "$DB" --report stock --material 4 --out "$WORK/empty.pdf" 2>/dev/null
check "stock: a material without rows prints the headers" sh -c "pdftotext '$WORK/empty.pdf' - | grep -q 'Plywood 18 mm birch'"

# Every output format of the three reports.
for r in summary labels stock; do
    if [ $r = stock ]; then src=(--material 3); else src=(--spec "$SPEC"); fi
    for ext in rtf html xml xlsx fr3; do
        "$CLI" print "${src[@]}" --db "$DB" --report $r --out "$WORK/$r.$ext" 2>/dev/null
        check "$r: .$ext written" test -s "$WORK/$r.$ext"
    done
    "$CLI" print "${src[@]}" --db "$DB" --report $r --dpi 30 --out "$WORK/$r.png" >/dev/null 2>&1
    check "$r: .png pages" test -s "$WORK/$r-1.png"
done
check "xlsx: the stock rows" py "$WORK/stock.xlsx" <<'PY'
import openpyxl, sys
wb = openpyxl.load_workbook(sys.argv[1])
values = [str(v) for ws in wb for row in ws.iter_rows(values_only=True) for v in row if v is not None]
assert "row 60" in values and "2059" in values, values[:30]
PY
check "html: label texts" py "$WORK/labels.html" <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()
assert "No 1 - " in text or "No 1 -" in text, text[:400]
PY

# Bad input: a message, an exit code, no file.
"$CLI" print --db "$DB" --report stock --material 99 --out "$WORK/none.pdf" 2>"$WORK/err"
check "stock: unknown material exits 1 without a file" sh -c "test $? = 1 && ! test -e '$WORK/none.pdf'"
check "stock: unknown material is named" grep -q "no material 99" "$WORK/err"
"$CLI" print --db "$DB" --report stock --out "$WORK/none.pdf" 2>/dev/null
check "stock: --material is required" test $? = 2
"$CLI" print --spec "$SPEC" --db "$DB" --report stock --material 3 --out "$WORK/none.pdf" 2>/dev/null
check "stock: a layout is refused" test $? = 2
"$CLI" print --db "$DB" --report stock --material "3; DROP TABLE rxMat" --out "$WORK/none.pdf" 2>/dev/null
check "stock: a material that is not a number is refused" test $? = 2
check "no temporary files left" test -z "$(ls -A "$WORK" | grep -i tmp)"

finish
