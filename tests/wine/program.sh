#!/usr/bin/env bash
# Drives the Windows program under Wine with real key presses from xdotool, in the session that
# wine-session.sh made: numbers typed and GO pressed give their root and remainder, invalid text
# raises the error box with its message, Return closes it and the results stay, a paste too long
# for the field is refused whole, and Alt+F4 ends the program with status 0. The results are read off the screen by OCR: Qt draws its controls
# itself, so no Windows control holds their text.
#   program.sh PROGRAM.exe
set -euo pipefail
[ $# -eq 1 ] || {
    echo "usage: $0 PROGRAM.exe" >&2
    exit 2
}
program=$1
title=$(<"$(dirname "${BASH_SOURCE[0]}")/../window-title.txt")

. "$(dirname "${BASH_SOURCE[0]}")/../within.sh"
# shellcheck source=../start-program.sh
. "$(dirname "${BASH_SOURCE[0]}")/../start-program.sh"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/program-test.XXXXXX")
start_program program-test wine "$program"
trap 'end_program; rm -rf "$scratch"' EXIT

window=''
find_window() {
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)
    [ -n "$window" ]
}
await_window 60 "no window titled '$title' appeared" find_window
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
xdotool windowactivate "$window" 2>/dev/null || true
within 10 is_active "$window" || fail "the window never became active"

# The text of a result box (its rectangle in the client area as designed), by OCR. The text is
# cut out inside the box's frame and read three times in a row, black on white and enlarged:
# alone, a single digit is often not recognised at all.
read_box() {
    local left=$1 top=$2 info x y text
    info=$(xwininfo -id "$window") || return 1
    x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    import -window root -crop "150x19+$((x + left + 4))+$((y + top + 2))" +repage png:- |
        convert png:- -colorspace Gray -trim +repage -bordercolor white -border 6 \
            "$scratch/text.png"
    text=$(convert "$scratch/text.png" "$scratch/text.png" "$scratch/text.png" +append \
        -resize 400% -bordercolor white -border 40 -threshold 50% png:- |
        tesseract stdin - --psm 7 -c tessedit_char_whitelist=-0123456789 2>/dev/null |
        tr -d ' \n\f')
    # The same text three times over, or what was read.
    local third=$((${#text} / 3))
    local once=${text:0:third}
    if [ $((third * 3)) -eq ${#text} ] && [ "$once$once$once" = "$text" ]; then
        printf '%s' "$once"
    else
        printf '[%s]' "$text"
    fi
}
shown=''
results_are() {
    shown="$(read_box 112 96) $(read_box 112 160)"
    [ "$shown" = "$1 $2" ]
}

keys() { xdotool key --clearmodifiers --delay 30 "$@"; }
# Enters the field from GO (Shift+Tab selects its text), clears it, types the text, presses GO.
go_with() {
    keys shift+Tab BackSpace
    [ -z "$1" ] || xdotool type --clearmodifiers --delay 30 -- "$1"
    keys Tab Return
}

# The field has the focus when the window opens; from then on GO keeps it between numbers.
keys Tab
cases=(
    # typed     root    remainder
    '28' 3 1
    '999999999' 999 2997000
    '-99999999' -464 -102655
    '$ff' 6 39
    '$c0000001' -1023 -3142656
    # 'x' is refused as it is typed, leaving 12.
    '1x2' 2 4
    # An empty field becomes 0.
    '' 0 0
    '$3fffffff' 1023 3142656
)
for ((i = 0; i < ${#cases[@]}; i += 3)); do
    typed=${cases[i]} root=${cases[i + 1]} remainder=${cases[i + 2]}
    go_with "$typed"
    within 10 results_are "$root" "$remainder" ||
        fail "'$typed' shows '$shown', expected '$root $remainder'"
    echo "ok: '$typed' gives $root and $remainder"
done

# Invalid text: the error box, captioned with the program's title, says what was wrong.
go_with '-'
box=''
find_box() {
    box=$(xdotool search --onlyvisible --name '^cuberoot-tester$' 2>/dev/null | head -n 1)
    [ -n "$box" ]
}
within 10 find_box || fail "no error box titled 'cuberoot-tester' appeared for '-'"
within 10 is_active "$box" || fail "the error box never became active"
# Ctrl+C copies a message box's text; Wine hands the clipboard on to X. The words are the
# program's, byte for byte.
clipboard_text() { xclip -o -selection clipboard 2>/dev/null; }
clipboard_has() {
    keys ctrl+c
    grep -qxF "$1" <<<"$(clipboard_text)"
}
message="'-' is not a valid integer value."
within 10 clipboard_has "$message" ||
    fail "the error box does not read \"$message\": $(clipboard_text || true)"
echo "ok: '-' raises the box: $message"
keys Return
box_closed() { ! xdotool search --onlyvisible --name '^cuberoot-tester$' >/dev/null 2>&1; }
within 10 box_closed || fail "Return did not close the error box"
within 10 is_active "$window" || fail "the window is not active again after the box"
results_are 1023 3142656 || fail "the results changed to '$shown' after the error"
echo "ok: Return closes the box; the results stay"

# The window is usable again.
go_with '27'
within 10 results_are 3 0 || fail "after the box, '27' shows '$shown'"

# Pasted with Shift+Insert from the clipboard, which another program owns: text that fits comes
# whole; text that would not fit in nine characters is refused whole, so GO finds the field empty.
paste_go() {
    keys shift+Tab BackSpace
    printf '%s' "$1" | xclip -selection clipboard
    keys shift+Insert Tab Return
}
paste_go '0x10'
within 10 results_are 2 8 || fail "a pasted '0x10' shows '$shown', expected '2 8'"
paste_go '0x7fffffff'
within 10 results_are 0 0 || fail "a pasted '0x7fffffff' shows '$shown', expected '0 0': not refused"
echo "ok: a paste that fits is taken, one that does not is refused"

keys alt+F4
exited() { ! kill -0 "$pid" 2>/dev/null; }
within 20 exited || fail "the program still runs 20 s after Alt+F4"
status=0
wait "$pid" || status=$?
pid=''
[ "$status" -eq 0 ] || fail "the program exited with status $status"
echo "PASS: the program computes, reports invalid text, and closes with status 0"
