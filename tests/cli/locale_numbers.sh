#!/usr/bin/env bash
# On a Russian desktop (decimal comma in the C library's locale) numbers on
# the command line and in files keep the decimal point. The locale is built
# into the scratch folder, so the test needs no system locale.
source "$(dirname "$0")/harness.bash"

mkdir -p "$WORK/loc"
if ! localedef -i ru_RU -f UTF-8 "$WORK/loc/ru_RU.UTF-8" >/dev/null 2>&1 &&
   [ ! -d "$WORK/loc/ru_RU.UTF-8" ]; then
    echo "skipped: localedef cannot build ru_RU.UTF-8 here"
    exit 0
fi
ru() { LOCPATH=$WORK/loc LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 "$@"; }
check "the built locale writes a decimal comma" \
    test "$(ru "$PY" -c 'import locale; locale.setlocale(locale.LC_ALL, ""); print(locale.str(1.5))')" = "1,5"

stock_database "$WORK/stock.db"

ru "$CLI" stock add --db "$WORK/stock.db" --material 3 --x 100.5 --y 200.25 --q 1 --json "$WORK/add.json" 2>"$WORK/err"
check "stock add --x 100.5: exit 0" test $? = 0
check "stock add --x 100.5: stored as 100.5 x 200.25" py "$WORK/add.json" <<'PY'
import json, sys
row = json.load(open(sys.argv[1]))["rows"][0]
sys.exit(0 if (row["X"], row["Y"]) == (100.5, 200.25) else 1)
PY
ru "$CLI" stock add --db "$WORK/stock.db" --material 3 --x 100,5 --y 200 --q 1 --json - >/dev/null 2>&1
check "stock add --x 100,5: a usage error, as in every locale" test $? = 2

# The report engine makes Qt's application object, which takes the C
# library's locale from the environment; the report's numbers stay in the
# program's language (English here), with a point.
catalogue
ru "$CLI" print --spec "$SPEC" --db "$DB" --report cut --out "$WORK/cut.html" >/dev/null 2>&1
check "print under the Russian locale: exit 0" test -s "$WORK/cut.html"
check "print under the Russian locale: sizes with a point" grep -q "2\.800 x 2\.070 m\." "$WORK/cut.html"
check "print under the Russian locale: no decimal comma" sh -c "! grep -q '2,800 x 2,070' '$WORK/cut.html'"

finish
