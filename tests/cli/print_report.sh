#!/usr/bin/env bash
# kalvex3-cli print --report cut: the kitchen sample in the three styles and
# every output format, read back with pdftotext, pdfinfo, openpyxl and
# Python's parsers; bad input gives a message and no file.
# Usage: print_report.sh PATH-TO-kalvex3-cli SOURCE-DIR
source "$(dirname "${BASH_SOURCE[0]}")/harness.bash"

catalogue

for style in 1 2 3; do
    "$CLI" print --spec "$SPEC" --db "$DB" --report cut --style $style --cut-lines --language ru \
        --header "Кухня, заказ 17" --out "$WORK/s$style.pdf" 2>/dev/null
    check "style $style: exit 0" test $? = 0
    pdftotext -layout "$WORK/s$style.pdf" "$WORK/s$style.txt"
    check "style $style: title and header are searchable text" grep -q "Результаты раскроя" "$WORK/s$style.txt"
    check "style $style: report title" grep -q "Кухня, заказ 17" "$WORK/s$style.txt"
done
# Sheet captions; the headings of pages a sheet's lists go on to say "продолжение".
sheets=$(grep "Лист №:" "$WORK/s1.txt" | grep -vc "продолжение")
# With the cut lines every sheet of style 1 lists its cuts, on further pages when they do not fit.
"$CLI" print --spec "$SPEC" --db "$DB" --report cut --style 1 --language ru --out "$WORK/s1plain.pdf" 2>/dev/null
check "style 1: one page per sheet" test "$(pages "$WORK/s1plain.pdf")" = "$sheets"
check "style 1 with cut lines: a cut list per sheet" test "$(grep -c "Последовательность резов" "$WORK/s1.txt")" = "$sheets"
check "style 1 with cut lines: the lists go on on pages of their own" test "$(pages "$WORK/s1.pdf")" -gt "$sheets"
check "style 1: a page the lists go on to names its sheet" grep -q "Лист №: .* — продолжение" "$WORK/s1.txt"
check "style 2: two sheets per page and a summary page" test "$(pages "$WORK/s2.pdf")" = $(( (sheets + 1) / 2 + 1 ))
check "style 2: the summary lists the detail rows" grep -q "№ в таблице" "$WORK/s2.txt"
check "style 3: landscape pages" sh -c "pdfinfo '$WORK/s3.pdf' | grep -q 'Page size: *842'"
check "style 3: the detail-type list" grep -q "№ 19 \[716x596\]" "$WORK/s3.txt"

"$CLI" print --spec "$SPEC" --db "$DB" --report cut --pages "1,3-4,99" --out "$WORK/part.pdf" 2>/dev/null
check "page list: pages 1, 3 and 4" test "$(pages "$WORK/part.pdf")" = 3
"$CLI" print --spec "$SPEC" --db "$DB" --report cut --pages "x" --out "$WORK/all.pdf" 2>"$WORK/err"
check "a rejected page list prints every page" test "$(pages "$WORK/all.pdf")" = "$sheets"
check "a rejected page list is reported" grep -q "cannot be used" "$WORK/err"

"$CLI" optimize --db "$DB" --spec "$SPEC" --layout "$WORK/plan.sl3" --header "From the layout" >/dev/null
"$CLI" print "$WORK/plan.sl3" --db "$DB" --report cut --out "$WORK/plan.pdf" 2>/dev/null
check "a saved layout prints with its header" sh -c "pdftotext '$WORK/plan.pdf' - | grep -q 'From the layout'"

"$CLI" print --spec "$SPEC" --db "$DB" --report cut --style 1 --dpi 30 --out "$WORK/pages.png" >"$WORK/png.list" 2>/dev/null
check "png: one file per page" test "$(ls "$WORK"/pages-*.png | wc -l)" = "$sheets"
check "png: the files are named FILE-N.png" test -s "$WORK/pages-1.png"

"$CLI" print --spec "$SPEC" --db "$DB" --report cut --style 2 --out "$WORK/cut.xlsx" 2>/dev/null
check "xlsx: openpyxl reads the sizes" py "$WORK/cut.xlsx" <<'PY'
import openpyxl, sys
wb = openpyxl.load_workbook(sys.argv[1])
values = [str(v) for ws in wb for row in ws.iter_rows(values_only=True) for v in row if v]
assert "716 x 596" in values, values[:40]
assert any("Chipboard 16 mm oak" == v for v in values)
PY
"$CLI" print --spec "$SPEC" --db "$DB" --report cut --style 2 --out "$WORK/cut.xml" 2>/dev/null
check "xml: a SpreadsheetML workbook" py "$WORK/cut.xml" <<'PY'
import sys, xml.etree.ElementTree as ET
ns = {"ss": "urn:schemas-microsoft-com:office:spreadsheet"}
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{urn:schemas-microsoft-com:office:spreadsheet}Workbook"
data = [d.text for d in root.iter("{urn:schemas-microsoft-com:office:spreadsheet}Data")]
assert "716 x 596" in data
PY
"$CLI" print --spec "$SPEC" --db "$DB" --report cut --style 2 --out "$WORK/cut.html" 2>/dev/null
check "html: cells parse" py "$WORK/cut.html" <<'PY'
import sys
from html.parser import HTMLParser
cells = []
class P(HTMLParser):
    def handle_data(self, d):
        if d.strip(): cells.append(d.strip())
P().feed(open(sys.argv[1], encoding="utf-8").read())
assert "716 x 596" in cells
PY
"$CLI" print --spec "$SPEC" --db "$DB" --report cut --style 2 --out "$WORK/cut.rtf" 2>/dev/null
check "rtf: a document" sh -c "head -c 6 '$WORK/cut.rtf' | grep -q '{.rtf1'"
"$CLI" print --spec "$SPEC" --db "$DB" --report cut --style 3 --out "$WORK/cut.fr3" 2>/dev/null
check "fr3: a prepared report" sh -c "head -c 7 '$WORK/cut.fr3' | grep -q KX3REPT"

# Bad input: a message, exit 2, no file.
"$CLI" print --spec "$SPEC" --db "$DB" --report cut --out "$WORK/x.doc" 2>/dev/null
check "unknown extension: exit 2" test $? = 2
"$CLI" print --spec "$SPEC" --db "$DB" --report nonesuch --out "$WORK/x.pdf" 2>/dev/null
check "unknown report: exit 2" test $? = 2
"$CLI" print --spec "$SPEC" --db "$DB" --report cut --out "$WORK/missing/x.pdf" 2>/dev/null
check "unwritable output: exit 2" test $? = 2
printf 'garbage' > "$WORK/bad.sl3"
"$CLI" print "$WORK/bad.sl3" --db "$DB" --report cut --out "$WORK/bad.pdf" 2>/dev/null
check "damaged layout: exit 2 and no file" sh -c "test $? = 2 && ! test -e '$WORK/bad.pdf'"
printf 'G' > "$WORK/zero.opt"
head -c 675 /dev/zero >> "$WORK/zero.opt"
"$CLI" print --spec "$SPEC" --db "$DB" --report cut --options "$WORK/zero.opt" --out "$WORK/zero.pdf" 2>/dev/null
check "zero page size and margins in the options: an A4 report" sh -c "pdfinfo '$WORK/zero.pdf' | grep -q 'Page size: *595'"
check "no temporary files left" test -z "$(ls -A "$WORK" | grep -i tmp)"

finish
