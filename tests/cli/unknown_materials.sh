#!/usr/bin/env bash
# A job whose rows name material numbers the catalogue does not hold (a job
# from another shop, a material deleted since) is refused by the commands
# that lay it out, naming the rows; `show` still shows it, with a warning.
source "$(dirname "$0")/harness.bash"

catalogue 1 2 3 4  # the kitchen's HDF backs (number 5) are missing
for cmd in optimize nc export print draw; do
    case $cmd in
        optimize) args=(optimize --db "$DB" --spec "$SPEC" --json "$WORK/o.json") ;;
        nc) args=(nc --spec "$SPEC" --db "$DB" --out "$WORK/n") ;;
        export) args=(export --spec "$SPEC" --db "$DB" --out "$WORK/e.cex") ;;
        print) args=(print --spec "$SPEC" --db "$DB" --report cut --out "$WORK/p.pdf") ;;
        draw) args=(draw --spec "$SPEC" --db "$DB" --out "$WORK/d.dxf") ;;
    esac
    "$CLI" "${args[@]}" >/dev/null 2>"$WORK/err"
    check "$cmd: exit 1" test $? = 1
    check "$cmd: names the rows" grep -q '"HDF 3 mm, No 5" (sheet rows 3, detail rows' "$WORK/err"
    check "$cmd: nothing written" test -z "$(ls "$WORK" | grep -E '^(o\.json|n[0-9]|e\.cex|p\.pdf|d-)')"
done

"$CLI" show "$SPEC" --db "$DB" --json "$WORK/show.json" 2>"$WORK/err"
check "show: exit 0" test $? = 0
check "show: warns" grep -q "warning: material numbers not in the catalogue" "$WORK/err"

rm -f "$DB"
catalogue  # all eight
"$CLI" optimize --db "$DB" --spec "$SPEC" --json "$WORK/o.json" 2>"$WORK/err"
check "with every material: exit 0" test $? = 0

finish
