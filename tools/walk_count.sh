#!/bin/bash
# The walk of one FramebufferUpdate (one Raw rectangle) from the socket read to
# the host's present call, or of one key press from the host's key event to
# the socket send, in a farsight binary built with debug information (a Debug
# build shows every call; an optimised one drops inlined tail calls): the
# distinct functions on it, their files and the layer crossings (see
# walk_count.py). x11vnc serves a small Xvfb desktop on 127.0.0.1, the viewer
# shows it in a window on Xvfb; xsetroot changes the desktop, xdotool types.
#
#     tools/walk_count.sh FARSIGHT update|key REPORT
set -u
binary=$1 mode=$2 report=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/viewer" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/viewer" ] && break; sleep 0.1; done
# x11vnc sends the encoding the viewer asks for (Xvnc prefers its own).
Xvfb -displayfd 3 -screen 0 64x48x24 -nolisten tcp 3>"$work/server" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/viewer" ] && [ -s "$work/server" ] && break; sleep 0.1; done
viewer=:$(head -1 "$work/viewer") server=:$(head -1 "$work/server")
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
x11vnc -display "$server" -rfbport "$port" -localhost -noipv6 -nopw -forever -shared -quiet -noxdamage \
    -nocursor >"$work/x11vnc.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

rm -f "$report"
mkdir -p "$work/config"
env DISPLAY="$viewer" XDG_CONFIG_HOME="$work/config" FARSIGHT_HOST= WALK_MODE="$mode" WALK_OUT="$report" \
    WALK_DEBUG=${WALK_DEBUG:-} gdb -q -batch -x "$here/walk_count.py" \
    --args "$binary" 127.0.0.1 PORT="$port" PASS=walking ENCODERID=7 \
    >"$work/gdb.log" 2>&1 &
pids+=($!)

colour=0
for _ in $(seq ${WALK_TRIES:-240}); do
    [ -s "$report" ] && break
    sleep 0.5
    if [ "$mode" = update ]; then
        colour=$(((colour + 1) % 2))
        # A pattern, not a plain colour: a plain one comes as a fill, not Raw.
        DISPLAY=$server xsetroot -mod $((2 + colour)) 3 -fg '#c08020' -bg '#203040'
    else
        window=$(DISPLAY=$viewer xdotool search --onlyvisible --name . 2>/dev/null | tail -1)
        [ -n "$window" ] && DISPLAY=$viewer xdotool windowfocus "$window" key a 2>/dev/null
    fi
done
if [ ! -s "$report" ]; then
    echo "no walk measured; gdb said:" >&2
    tail -40 "$work/gdb.log" >&2
    exit 1
fi
head -5 "$report"
