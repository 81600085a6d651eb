#!/usr/bin/env bash
# kalvex3-cli's help and version: readable in 80 columns, every command's
# options explained, only options the command takes, true exit statuses.
# Usage: help.sh PATH-TO-kalvex3-cli SOURCE-DIR
source "$(dirname "${BASH_SOURCE[0]}")/harness.bash"

# Lines wider than 80 characters (not bytes); none is the pass.
narrow() {  # file
    py "$1" <<'PY'
import sys
wide = [l for l in open(sys.argv[1], encoding="utf-8").read().split("\n") if len(l) > 80]
if wide: print("\n".join(wide), file=sys.stderr)
sys.exit(1 if wide else 0)
PY
}

# Each command with options it has always taken: its help must explain them.
declare -A FLAGS=(
    [convert]="--db --out --decimals --saw-width --order-column --sheet-material --detail-material"
    [optimize]="--db --spec --level --initial-cuts --saw-width --gap --min-rest --decimals --bottom-up --seed --time-limit --header --layout --json"
    [show]="--json --db --decimals --saw-width --bottom-up"
    [nc]="--db --spec --out --g09 --m02 --gap --bottom-up --language --options --seed"
    [export]="--db --spec --out --detail-len-scale --detail-len-digits --language --options"
    [draw]="--db --spec --out --sheets --cut-numbers --language --options --level"
    [print]="--db --spec --report --style --cut-lines --barcodes --order-numbers --options --language --pages --out --header --orientation --dpi --material --seed"
    [stock]="--db --material --x --y --q --note --row --json"
    [import]="--db --out --sheet --columns --delimiter --decimal --encoding --units --decimals --skip-bad --json"
    [export-parts]="--db --out --decimals --language"
)

for args in "--help" "-h" "help"; do
    # shellcheck disable=SC2086
    "$CLI" $args > "$WORK/all.txt" 2> "$WORK/err"
    check "$args: exit 0, nothing on the error stream" bash -c "[ $? = 0 ] && [ ! -s '$WORK/err' ]"
done
check "--help: at most 80 characters a line" narrow "$WORK/all.txt"
for cmd in "${!FLAGS[@]}"; do
    check "--help lists $cmd" grep -q "^  $cmd " "$WORK/all.txt"
done
check "--help tells how to get a command's help" grep -q "COMMAND --help" "$WORK/all.txt"
check "--help: refusals exit 1, usage and file errors 2" \
    bash -c "tr '\n' ' ' < '$WORK/all.txt' | grep -q 'Exit status: 0 success; 1 refused.*; 2 a usage error'"

for cmd in "${!FLAGS[@]}"; do
    h=$WORK/$cmd.txt
    "$CLI" "$cmd" --help > "$h" 2> "$WORK/err"
    check "$cmd --help: exit 0, nothing on the error stream" bash -c "[ $? = 0 ] && [ ! -s '$WORK/err' ]"
    check "$cmd --help: at most 80 characters a line" narrow "$h"
    check "$cmd --help: starts with its usage" bash -c "head -1 '$h' | grep -q '^Usage: kalvex3-cli $cmd '"
    "$CLI" help "$cmd" > "$WORK/again.txt"
    check "help $cmd is $cmd --help" cmp -s "$h" "$WORK/again.txt"
    "$CLI" "$cmd" -h > "$WORK/again.txt"
    check "$cmd -h is $cmd --help" cmp -s "$h" "$WORK/again.txt"
    for flag in ${FLAGS[$cmd]}; do
        check "$cmd --help explains $flag" grep -q -- "^  $flag\( \|$\)" "$h"
    done
    # The other way round: an option the help explains is one the command
    # takes. The value 1 is enough to get past the name check.
    [ "$cmd" = show ] && continue
    for flag in $(sed -n 's/^  \(--[a-z0-9-]*\).*/\1/p' "$h"); do
        taken=no
        for form in "" list add take; do
            if [ "$cmd" = stock ] && [ -z "$form" ]; then continue; fi
            if [ "$cmd" != stock ] && [ -n "$form" ]; then continue; fi
            # shellcheck disable=SC2086
            "$CLI" "$cmd" $form "$flag" 1 > /dev/null 2> "$WORK/err" < /dev/null
            grep -q "unknown option" "$WORK/err" || taken=yes
        done
        check "$cmd takes $flag, which its help explains" test $taken = yes
    done
done

# show's options belong to the kinds of file: each one the help names is
# taken by one of them.
for flag in $(sed -n 's/^  \(--[a-z0-9-]*\).*/\1/p' "$WORK/show.txt"); do
    [ "$flag" = --json ] && continue
    taken=no
    for f in "$SPEC" "$SRC/examples/rounded_shelf.dxf" "$WORK/none.sl3"; do
        "$CLI" show "$f" "$flag" 1 > /dev/null 2> "$WORK/err"
        grep -q "does not apply" "$WORK/err" || taken=yes
    done
    check "show takes $flag for some kind of file" test $taken = yes
done

# A command's --help is help even when the command's required options are
# missing, and a --help given as an option's value is that value.
"$CLI" optimize --help > /dev/null 2>&1
check "optimize --help without --db: exit 0" test $? = 0
catalogue
"$CLI" optimize --db "$DB" --spec "$SPEC" --header --help --layout "$WORK/h.sl3" > /dev/null 2> "$WORK/err"
check "--header --help is a header, the layout is written" bash -c "[ $? = 0 ] && [ -s '$WORK/h.sl3' ]"

version=$(sed -n 's/^project(Kalvex3Net VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")
"$CLI" --version > "$WORK/v.txt" 2> "$WORK/err"
check "--version: exit 0" test $? = 0
check "--version: the project's version, $version" test "$(cat "$WORK/v.txt")" = "kalvex3-cli $version"

# Usage errors: exit 2, the text on the error stream only.
while IFS='|' read -r what args; do
    # shellcheck disable=SC2086
    "$CLI" $args > "$WORK/out" 2> "$WORK/err"
    check "$what: exit 2, said on the error stream only" \
        bash -c "[ $? = 2 ] && [ ! -s '$WORK/out' ] && [ -s '$WORK/err' ]"
done <<'EOF'
no command|
unknown command|frobnicate
help for an unknown command|help frobnicate
help for two commands|help show stock
unknown command asked for help|frobnicate --help
EOF
"$CLI" > /dev/null 2> "$WORK/err"
check "no command: the usage on the error stream" grep -q "^Usage: kalvex3-cli COMMAND" "$WORK/err"

# Help that cannot be written is a failure too.
for args in "--help" "optimize --help" "--version"; do
    # shellcheck disable=SC2086
    "$CLI" $args > /dev/full 2> /dev/null
    check "$args > /dev/full: exit 2" test $? = 2
done

finish
