# What the checks of the programs `make dist` hands out share, sourced by tests/dist/run and
# tests/windows/installer-check: a display server of their own, and waiting for what the screen
# shows. start_server sets `server` to the server's process and exports DISPLAY.

# A free display among :90 to :189 with a server of 800 x 600 x 16 on it.
start_server() {
    for number in $(seq 90 189); do
        [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
        Xvfb ":$number" -screen 0 800x600x16 -noreset -nolisten tcp 2>/dev/null &
        server=$!
        for _ in $(seq 100); do
            if DISPLAY=":$number" xdotool getmouselocation >/dev/null 2>&1; then
                export DISPLAY=":$number"
                return 0
            fi
            kill -0 "$server" 2>/dev/null || break
            sleep 0.1
        done
        kill "$server" 2>/dev/null || true
        server=
    done
    echo "no free display" >&2
    return 1
}

# Waits up to 60 s for the screen pixel at x,y to show the colour RRGGBB, within the steps of
# a 16-bit screen (8 per channel).
wait_for_pixel() {
    for _ in $(seq 300); do
        shown=$(import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
            sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p')
        if [ -n "$shown" ] && close "$shown" "$3"; then
            return 0
        fi
        sleep 0.2
    done
    return 1
}

close() {
    for at in 1 3 5; do
        a=$(printf '%d' "0x$(echo "$1" | cut -c$at-$((at + 1)))")
        b=$(printf '%d' "0x$(echo "$2" | cut -c$at-$((at + 1)))")
        [ $((a - b)) -le 8 ] && [ $((b - a)) -le 8 ] || return 1
    done
}

# Saves the level on screen as NAME (the Save button, the name field, Enter) and waits for the
# file panel to close; the caller looks for the file.
save_level() {
    xdotool mousemove 549 458 click 1 # Save
    wait_for_pixel 300 400 787878 || { echo "no file panel"; return 1; }
    xdotool mousemove 363 521 click 1
    sleep 0.5
    xdotool key ctrl+a
    xdotool type "$1"
    sleep 0.5
    xdotool key Return
}

# Waits for the file panel of save_level to close.
wait_for_saved() {
    wait_for_pixel 300 400 000000 || { echo "the file panel did not close"; return 1; }
}
