# Shell functions for reading the intro's window under a private X server,
# shared by the shell tests (through test_lib.sh, which also stops the
# server at exit) and tools/docs/make_screenshots.sh. Source it with $work
# set to a scratch directory; it sets DISPLAY and $xvfb_pid.

# start_xvfb [DEPTH]: a private 1280x1024 X server of DEPTH bits a pixel
# (24 unless given), its display in DISPLAY. False if none came.
start_xvfb() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "1280x1024x${1:-24}" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || return 1
    export DISPLAY=":$(cat "$work/display")"
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# find_window PID: the intro's visible window of that process into $window.
find_window() {
    window=
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --pid "$1" --name '^intro$' 2>/dev/null | head -1)
        [ -n "$window" ] && return 0
        sleep 0.1
    done
    return 1
}

# shot_matches SHOT REFERENCE BASIS_POINTS FUZZ: takes the 4:3 screen area
# of a grab of the window back to the adapter's pixels by point sampling
# (each sample inside its own pixel); true when at most BASIS_POINTS in
# 10,000 pixels differ from the recorder's screen.png by more than FUZZ.
# Those few are where the window's scaling blends two rows or columns. The
# count is left in $last_bad.
shot_matches() {
    local shot=$1 reference=$2 share=$3 fuzz=$4
    local size width height ww wh aw ah ax ay bad
    size=$(identify -format '%w %h' "$reference")
    width=${size% *}
    height=${size#* }
    read -r ww wh < <(identify -format '%w %h\n' "$shot")
    if [ $((ww * 3)) -gt $((wh * 4)) ]; then
        ah=$wh
        aw=$((wh * 4 / 3))
    else
        aw=$ww
        ah=$((ww * 3 / 4))
    fi
    ax=$(((ww - aw) / 2))
    ay=$(((wh - ah) / 2))
    convert "$shot" -crop "${aw}x${ah}+${ax}+${ay}" +repage -filter point -resize "${width}x${height}!" \
        "$work/area.png" || return 1
    bad=$(compare -metric AE -fuzz "$fuzz" "$work/area.png" "$reference" null: 2>&1)
    bad=${bad%% *}
    last_bad=$bad
    [ "$bad" -le $((width * height * share / 10000)) ]
}

# window_shows REFERENCE BASIS_POINTS FUZZ: the window grabbed into
# $work/shot.png matches (shot_matches).
window_shows() {
    import -window "$window" "$work/shot.png" 2>/dev/null || return 1
    shot_matches "$work/shot.png" "$@"
}

# wait_until_shows WHAT REFERENCE BASIS_POINTS FUZZ: window_shows, tried for
# up to about 10 s.
wait_until_shows() {
    local what=$1
    shift
    for _ in $(seq 100); do
        window_shows "$@" && return 0
        sleep 0.1
    done
    echo "$what never appeared in the window ($last_bad pixels differ at the end)"
    cp "$work/shot.png" "${TMPDIR:-/tmp}/window_$(basename "$(dirname "$1")")_last.png" 2>/dev/null
    return 1
}
