#!/usr/bin/env bash
# Developer tool, not shipped: regenerates the pictures of the user guide
# (resources/help/images/*.png) from the built program.
#
#   scripts/help-screenshots.sh [PROGRAM]     (default build/bin/Kalvex3Net,
#                                              with kalvex3-cli beside it)
#
# Needs xvfb (xvfb-run), openbox, xdotool and imagemagick. The program runs on
# a 1280x800 virtual screen in a scratch program folder of its own (own
# database, options and settings), with examples/kitchen.spc as the last job;
# nothing of the developer's own program folder or settings is touched.
# The clicks below are at fixed places of that 1280x800 screen: when the
# windows change, take RAW=1 shots (kept in the scratch folder) and look.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/bin/Kalvex3Net}")
out=$root/resources/help/images

if [[ -z "${KALVEX_SHOTS_DISPLAY:-}" ]]; then
    for tool in xvfb-run openbox xdotool import convert; do
        command -v "$tool" >/dev/null || {
            echo "help-screenshots: $tool is missing (apt-get install xvfb xauth openbox xdotool imagemagick)" >&2
            exit 2
        }
    done
    [[ -x $program ]] || { echo "help-screenshots: build the program first ($program)" >&2; exit 2; }
    # English pictures for the English page, Russian ones (NAME-ru.png) for the Russian page.
    for language in en ru; do
        xvfb-run -a -s "-screen 0 1280x800x24" env KALVEX_SHOTS_DISPLAY=1 "$0" "$program" "$language"
    done
    exit 0
fi
language=${2:-en}
suffix=$([[ $language == ru ]] && echo -ru || true)

scratch=$(mktemp -d /tmp/kalvex-shots.XXXXXX)
pids=()
cleanup() {
    # The program first (it closes as on a window close), then openbox.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    if [[ -n "${RAW:-}" ]]; then echo "raw shots kept in $scratch/raw"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT

# A program folder of its own: the executable, its skins, and the job.
folder=$scratch/program
mkdir -p "$folder" "$scratch/raw" "$scratch/config" "$scratch/run" "$scratch/home"
chmod 700 "$scratch/run"
cp "$program" "$folder/"
cp -r "$(dirname "$program")/Skins" "$folder/" 2>/dev/null || cp -r "$root/resources/Skins" "$folder/"
cp "$root/examples/kitchen.spc" "$folder/Kalvex3.dat"
cp "$root/examples/kitchen.spca" "$folder/Kalvex3.dac"
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/run
export LANG=C.UTF-8

openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
"$folder/$(basename "$program")" >"$scratch/program.log" 2>&1 &
pids+=($!)

shot() {  # shot NAME: the whole screen as it is now
    sleep "${2:-1}"
    import -window root "$scratch/raw/$1.png"
}
click() {  # click X Y on the screen
    xdotool mousemove "$1" "$2" click 1
    sleep 1
}
publish() {  # publish NAME: the window only, 900 pixels wide, 64 colours undithered
    mkdir -p "$out"
    convert "$scratch/raw/$1.png" -crop 1280x770+0+0 +repage -resize 900x -dither None -colors 64 -strip \
        "PNG8:$out/$1.png"
}

# Fixed places on the 1280x800 screen (the main window is moved to 0,0 and
# sized to the screen before any click on it).
CONNECT=(688 362); CLOSE=(766 362)          # database dialog, centred
SELECT_EN=(555 429); SELECT_RU=(637 429)    # first-run language chooser
TAB_STOCK=(347 47); TAB_OPTIONS=(484 47)   # the Russian tabs are wider
[[ $language == ru ]] && TAB_OPTIONS=(549 47)
CUT_LINES=(286 84)                          # diagram toolbar: cut lines
HOVER_DETAIL=(279 240)                      # a detail of the first diagram
STOCK_MATERIAL=(172 130)                    # second material of the stock list
OPTIONS_MATERIALS=(92 126)                  # settings section: materials

# First start: the database dialog ("Connect" creates the sample database,
# "Close"), then the language chooser.
xdotool search --sync --onlyvisible --name . >/dev/null
shot 00-start 3
click "${CONNECT[@]}"
shot 01-connected
click "${CLOSE[@]}"
xdotool search --sync --onlyvisible --name '^Kalvex 3 Net$' >/dev/null
shot 02-chooser 2
if [[ $language == ru ]]; then click "${SELECT_RU[@]}"; else click "${SELECT_EN[@]}"; fi
main=$(xdotool search --onlyvisible --name '^Kalvex 3 Net$' | head -1)
xdotool windowmove "$main" 0 0 windowsize "$main" 1280 770
sleep 2
shot "data$suffix"

# F9 calculates the job and shows the diagrams; cut lines on, a detail hovered.
xdotool windowactivate --sync "$main"
xdotool key F9
# The kitchen job takes a few seconds; the program switches pages by itself.
sleep 15
click "${CUT_LINES[@]}"
xdotool mousemove "${HOVER_DETAIL[@]}"
shot "diagrams$suffix" 2

# Stock: a few pieces of the sample catalogue's white chipboard (material 1),
# added through the batch tool while the program runs.
cli=$(dirname "$program")/kalvex3-cli
while read -r x y q note; do
    "$cli" stock add --db "$folder/Kalvex3.db" --material 1 --x "$x" --y "$y" --q "$q" --note "$note" >/dev/null
done <<'PIECES'
2800 2070 4 delivery-12
1830 2070 1 R4127
1250 640 2 R377
960 480 3 R1902
PIECES
click "${TAB_STOCK[@]}"
click "${STOCK_MATERIAL[@]}"
shot "stock$suffix" 2

click "${TAB_OPTIONS[@]}"
click "${OPTIONS_MATERIALS[@]}"
shot "settings$suffix" 2

for name in data diagrams stock settings; do publish "$name$suffix"; done
echo "help-screenshots: wrote $(ls "$out" | wc -l) pictures to $out"
