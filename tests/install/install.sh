#!/usr/bin/env bash
# `cmake --install` into a scratch DESTDIR: the layout a desktop expects,
# nothing outside the prefix, valid desktop entry and metainfo, and programs
# that work from where they were put (not from the prefix they were built
# for), finding their read-only files beside them.
# Usage: install.sh BUILD-DIR SOURCE-DIR
set -u
BUILD=${1:?build dir}
SRC=${2:?source dir}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
passed=0
failed=0
check() {  # name, then a command that succeeds when the check holds
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); echo "ok   $name"
    else failed=$((failed + 1)); echo "FAIL $name"; fi
}
PY=python3
[ -x /usr/bin/python3 ] && PY=/usr/bin/python3

ROOT=$WORK/root
PREFIX=/opt/kalvex-test
DESTDIR=$ROOT cmake --install "$BUILD" --prefix "$PREFIX" > "$WORK/install.log" 2>&1
check "cmake --install succeeds" test $? = 0
P=$ROOT$PREFIX
ID=net.kalvex.Kalvex3Net

outside=$(find "$ROOT" -mindepth 1 \( -type f -o -type l \) ! -path "$P/*")
check "nothing installed outside the prefix" test -z "$outside"
while read -r f; do
    check "installed: $f" test -f "$P/$f"
done <<EOF2
bin/Kalvex3Net
bin/kalvex3-cli
share/applications/$ID.desktop
share/metainfo/$ID.metainfo.xml
share/mime/packages/$ID.xml
share/icons/hicolor/scalable/apps/$ID.svg
share/icons/hicolor/16x16/apps/$ID.png
share/icons/hicolor/48x48/apps/$ID.png
share/icons/hicolor/256x256/apps/$ID.png
share/man/man1/kalvex3-cli.1
share/bash-completion/completions/kalvex3-cli
share/kalvex3net/Skins/vista.qss
share/kalvex3net/Skins/graphite.qss
share/kalvex3net/TermsP.txt
share/kalvex3net/MesP.txt
share/kalvex3net/Kalvex3HelpEng.html
share/kalvex3net/Kalvex3HelpRus.html
EOF2
check "installed: the guide's pictures" bash -c "ls '$P/share/kalvex3net/images/' | grep -q ."
check "the programs are executable" test -x "$P/bin/Kalvex3Net" -a -x "$P/bin/kalvex3-cli"
for size in 16 32 48 64 128 256; do
    check "icon ${size}x${size} is that size" bash -c \
        "file '$P/share/icons/hicolor/${size}x${size}/apps/$ID.png' | grep -q '$size x $size'"
done

check "desktop-file-validate" desktop-file-validate "$P/share/applications/$ID.desktop"
check "appstreamcli validate (warnings fail too)" appstreamcli validate --no-net --pedantic "$P/share/metainfo/$ID.metainfo.xml"
check "the desktop entry's icon is installed under its name" \
    grep -qx "Icon=$ID" "$P/share/applications/$ID.desktop"
# The program's files get types of their own, and .spc outweighs the
# PKCS#7 type that shares its ending.
check "the MIME file types the program's files" "$PY" - "$P" "$ID" <<'PY'
import sys, xml.etree.ElementTree as ET
p, app = sys.argv[1], sys.argv[2]
ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
types = ET.parse(f"{p}/share/mime/packages/{app}.xml").getroot().findall("m:mime-type", ns)
globs = {g.get("pattern"): g for t in types for g in t.findall("m:glob", ns)}
ok = {"*.spc", "*.sl3", "*.tc3", "*.kvx2"} <= set(globs)
ok = ok and int(globs["*.spc"].get("weight", "50")) > 50
sys.exit(0 if ok else 1)
PY

CLI=$P/bin/kalvex3-cli
version=$(sed -n 's/^project(Kalvex3Net VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")
check "installed kalvex3-cli --version" test "$("$CLI" --version)" = "kalvex3-cli $version"
check "man page renders without warnings" bash -c \
    "MANWIDTH=80 man -l '$P/share/man/man1/kalvex3-cli.1' 2>'$WORK/man.err' | grep -q 'EXIT STATUS' && [ ! -s '$WORK/man.err' ]"

# A calculation by the installed tool is the build's.
DB=$WORK/k.db
"$PY" - "$DB" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("CREATE TABLE rxOM (Num INTEGER PRIMARY KEY AUTOINCREMENT, Mat VARCHAR(50), KW DOUBLE, Image BLOB)")
for row in [(1, "Chipboard 16 mm white", 4.4), (2, "Chipboard 16 mm oak", 4.4), (3, "MDF 19 mm", 4),
            (4, "Plywood 18 mm birch", 3.2), (5, "HDF 3 mm", 3), (6, "Float glass 4 mm", 0),
            (7, "Float glass 6 mm", 0), (8, "Mirror 4 mm", 0)]:
    c.execute("INSERT INTO rxOM (Num, Mat, KW, Image) VALUES (?, ?, ?, NULL)", row)
c.commit()
PY
"$CLI" optimize --db "$DB" --spec "$SRC/examples/kitchen.spc" --seed 3 --json "$WORK/installed.json" 2>/dev/null
check "installed optimize: exit 0" test $? = 0
"$BUILD/bin/kalvex3-cli" optimize --db "$DB" --spec "$SRC/examples/kitchen.spc" --seed 3 --json "$WORK/built.json" 2>/dev/null
check "installed optimize: the build's layout" cmp -s "$WORK/installed.json" "$WORK/built.json"
check "installed optimize: sheets were laid out" grep -q '"sheets"' "$WORK/installed.json"
# Polish column headers come from TermsP.txt, which the installed tool finds
# under share/, not beside itself.
"$CLI" export-parts "$SRC/examples/kitchen.spc" --db "$DB" --out "$WORK/installed.csv" --language pl 2>/dev/null
"$BUILD/bin/kalvex3-cli" export-parts "$SRC/examples/kitchen.spc" --db "$DB" --out "$WORK/built.csv" --language pl 2>/dev/null
check "installed export-parts --language pl: the build's Polish headers" cmp -s "$WORK/installed.csv" "$WORK/built.csv"
check "the Polish headers are not the English ones" bash -c \
    "'$BUILD/bin/kalvex3-cli' export-parts '$SRC/examples/kitchen.spc' --db '$DB' --out '$WORK/en.csv' --language en 2>/dev/null && ! cmp -s '$WORK/en.csv' '$WORK/built.csv'"

# Completion asks the installed tool for its commands and options.
complete_words() {  # words typed so far, the last one being completed
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _kalvex3_cli; echo "${COMPREPLY[*]}"' \
        _ "$P/share/bash-completion/completions/kalvex3-cli" "$@"
}
check "completion: commands" test "$(complete_words "$CLI" opt)" = "optimize"
check "completion: export and export-parts" test "$(complete_words "$CLI" expo)" = "export export-parts"
check "completion: a command's options" test "$(complete_words "$CLI" optimize --se)" = "--seed"

echo "$passed passed, $failed failed"
test "$failed" = 0
