#!/bin/bash
# Makes the recordings in bench/recordings again: starts TigerVNC's Xvnc and
# x11vnc on Xvfb on 127.0.0.1, puts a desktop with varied content on each (a
# flat background, a colourful picture, a scrolling xterm, a ticking xclock,
# a moving pointer), records a full update and a few incremental ones in
# each encoding with record_updates, and stops every process it started.
#
#     tools/make_recordings.sh [--geometry WxH] [--out DIR] [BUILD_DIR]
#     tools/make_recordings.sh --video --out DIR [BUILD_DIR]
#
# BUILD_DIR (default: build) holds the built tools/record_updates. The
# desktop is 800x600 and the recordings go to bench/recordings unless told
# otherwise; a desktop wider than 1200 pixels gets a second scrolling xterm,
# a second picture and a second clock, so that a large screen is as busy as
# a small one.
#
# --video makes only xvnc-video-tight-jpeg.rec.gz: a 1280x800 Xvnc showing an
# animation of photographic frames (1000x640 plasma) in Tight with JPEG, a
# full update and 16 incremental ones, 150 ms apart: every update is a large
# busy picture, which Xvnc sends as JPEG rectangles of just under 64K pixels,
# the load the parallel decoder is for. At about 2 MB it is not kept in
# bench/recordings; it is made on demand into the folder given with --out.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
out=$source_dir/bench/recordings
geometry=800x600
video=false
while [ $# -gt 0 ]; do
    case $1 in
    --geometry) geometry=$2; shift 2 ;;
    --video) video=true; geometry=1280x800; shift ;;
    --out) out=$2; shift 2 ;;
    *) break ;;
    esac
done
[[ $geometry =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "bad geometry $geometry" >&2; exit 1; }
screen_width=${BASH_REMATCH[1]}
screen_height=${BASH_REMATCH[2]}
build_dir=${1:-$source_dir/build}
recorder=$build_dir/tools/record_updates

[ -x "$recorder" ] || { echo "no $recorder; build the tools first" >&2; exit 1; }
if $video && [ "$out" = "$source_dir/bench/recordings" ]; then
    echo "--video needs --out DIR (the video recording is not kept in bench/recordings)" >&2
    exit 1
fi
for program in Xvnc Xvfb x11vnc xterm xclock xwud xsetroot xdotool convert animate; do
    command -v "$program" >/dev/null || { echo "$program is missing" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
# Stops the started processes by pid, the X server last.
stop_all() {
    local i
    for (( i = ${#pids[@]} - 1; i >= 0; i-- )); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

accepts() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

free_port() {
    local port
    for port in $(seq 5931 5999); do
        accepts "$port" || { echo "$port"; return; }
    done
    echo "no free port" >&2
    exit 1
}

await_port() {
    local tries
    for tries in $(seq 200); do
        accepts "$1" && return
        sleep 0.05
    done
    echo "nothing accepts on port $1" >&2
    exit 1
}

# Waits for an X server's -displayfd answer in a file.
await_display() {
    local tries
    for tries in $(seq 200); do
        [ -s "$1" ] && { echo ":$(head -n1 "$1")"; return; }
        sleep 0.05
    done
    echo "the X server did not start" >&2
    exit 1
}

# A colourful picture: smooth plasma, a hard-edged colour wheel and a few flat
# bars, 320 x 240.
convert -seed 7 -size 320x160 plasma:fractal \
    \( -size 160x80 radial-gradient:yellow-navy \) \
    \( -size 160x80 xc:red xc:lime -append -resize 160x80! \) +append \
    -append "$work/picture.ppm"
convert "$work/picture.ppm" "$work/picture.xwd"

# Starts the desktop's clients on display $1; their pids go to pids.
start_content() {
    DISPLAY=$1 xsetroot -solid '#3a6ea5'
    DISPLAY=$1 xwud -in "$work/picture.xwd" -geometry +450+20 -noclick &
    pids+=($!)
    DISPLAY=$1 xterm -geometry 64x22+10+10 -e sh -c \
        'n=0; while :; do n=$((n+1)); echo "line $n: the quick brown fox jumps over the lazy dog"; sleep 0.1; done' &
    pids+=($!)
    DISPLAY=$1 xclock -geometry 180x180+560+380 -update 1 &
    pids+=($!)
    if [ "$screen_width" -gt 1200 ]; then
        DISPLAY=$1 xwud -in "$work/picture.xwd" -geometry +$((screen_width - 340))+$((screen_height - 260)) -noclick &
        pids+=($!)
        DISPLAY=$1 xterm -geometry 80x30+$((screen_width / 2))+240 -e sh -c \
            'n=0; while :; do n=$((n+1)); echo "row $n: pack my box with five dozen liquor jugs $n$n$n"; sleep 0.07; done' &
        pids+=($!)
        DISPLAY=$1 xclock -geometry 140x140+$((screen_width - 160))+20 -update 1 &
        pids+=($!)
    fi
    DISPLAY=$1 timeout 20 xdotool search --sync --class XClock >/dev/null
    DISPLAY=$1 timeout 20 xdotool search --sync --class XTerm >/dev/null
    sleep 1
}

# Records $1 from port $2 with the remaining arguments, the pointer moving
# over display $3 meanwhile; updates and delay as below unless told.
updates=4
delay=300
record() {
    local name=$1 port=$2 display=$3
    shift 3
    ( x=20; while :; do x=$(( (x + 37) % (screen_width - 40) )); DISPLAY=$display xdotool mousemove $x $(( 100 + x / 3 )); sleep 0.15; done ) &
    local mover=$!
    "$recorder" --port "$port" "$@" --updates "$updates" --delay "$delay" "$out/$name.rec.gz"
    kill "$mover"
    wait "$mover" 2>/dev/null || true
}

# Starts Xvnc on a free port; sets port and display.
start_xvnc() {
    port=$(free_port)
    Xvnc -displayfd 3 -rfbport "$port" -interface 127.0.0.1 -localhost -nolisten tcp -geometry $geometry -depth 24 \
        -SecurityTypes None 3>"$work/xvnc.display" 2>"$work/xvnc.log" &
    pids+=($!)
    display=$(await_display "$work/xvnc.display")
    await_port "$port"
}

mkdir -p "$out"

if $video; then
    # Six frames of photographic noise, shown one after another by animate
    # (10 a second, looping) on a flat desktop.
    frames=()
    for seed in 1 2 3 4 5 6; do
        convert -seed $seed -size 1000x640 plasma:fractal "$work/frame$seed.ppm"
        frames+=("$work/frame$seed.ppm")
    done
    start_xvnc
    DISPLAY=$display xsetroot -solid '#3a6ea5'
    DISPLAY=$display animate -delay 10 -geometry +140+80 "${frames[@]}" &
    pids+=($!)
    DISPLAY=$display timeout 20 xdotool search --sync --class animate >/dev/null
    sleep 1
    updates=16
    delay=150
    record xvnc-video-tight-jpeg "$port" "$display" --encoding Tight --depth 0 --zlib 6 --jpeg 6
    stop_all
    ls -l "$out"
    exit 0
fi

# Xvnc serves Raw, RRE, Hextile, ZRLE and Tight.
start_xvnc
start_content "$display"
record xvnc-raw "$port" "$display" --encoding Raw --depth 16
record xvnc-rre "$port" "$display" --encoding RRE --depth 8
record xvnc-hextile "$port" "$display" --encoding Hextile --depth 0
# ZRLE and Tight in the server's own format: libvncclient, which the benchmark
# compares with, decodes them right only in the host's byte order.
record xvnc-zrle "$port" "$display" --encoding ZRle --depth 0
record xvnc-tight "$port" "$display" --encoding Tight --depth 0 --zlib 6
record xvnc-tight-jpeg "$port" "$display" --encoding Tight --depth 0 --zlib 6 --jpeg 6
stop_all

# x11vnc on Xvfb serves CoRRE and Zlib.
Xvfb -displayfd 3 -nolisten tcp -screen 0 ${geometry}x24 3>"$work/xvfb.display" 2>"$work/xvfb.log" &
pids+=($!)
display=$(await_display "$work/xvfb.display")
start_content "$display"
port=$(free_port)
x11vnc -display "$display" -rfbport "$port" -localhost -noipv6 -nopw -forever -shared -quiet \
    >"$work/x11vnc.log" 2>&1 &
x11vnc_pid=$!
await_port "$port"
record x11vnc-corre "$port" "$display" --encoding CoRRE --depth 32
record x11vnc-zlib "$port" "$display" --encoding ZLibRaw --depth 32
# x11vnc's SIGTERM handler calls Xlib and can hang there; it has nothing to save.
kill -KILL "$x11vnc_pid"
wait "$x11vnc_pid" 2>/dev/null || true
# Killed so, it leaves its shared memory behind: marked for removal, it goes
# when the X server lets go of it.
for segment in $(awk -v creator="$x11vnc_pid" 'NR > 1 && $5 == creator {print $2}' /proc/sysvipc/shm); do
    ipcrm -m "$segment" 2>/dev/null || true
done
stop_all

ls -l "$out"
