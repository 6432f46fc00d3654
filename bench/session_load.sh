#!/usr/bin/env bash
# The weight of a live session: farsight connected to a local Xvnc (800 x 600
# unless --geometry says otherwise, VNC authentication) for SECONDS, with the desktop idle (a still xterm) or
# busy (an xterm printing as fast as it can). Prints the CPU seconds farsight
# used in that time, its threads and its resident memory (now and at peak).
#
#     bench/session_load.sh [--host sdl|headless] [--busy] [--seconds N] [--geometry WxH]
#
# With --host sdl (the default) farsight shows the session on an Xvfb screen
# of its own; with headless it shows it nowhere. SDL_FRAMEBUFFER_ACCELERATION
# and the like pass through to farsight. Every process started is stopped by
# its pid. farsight is taken from build/, or $FARSIGHT.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=${FARSIGHT:-$root/build/src/farsight}
host=sdl busy=0 seconds=10 geometry=800x600
while (($#)); do
  case $1 in
    --host) host=$2; shift 2 ;;
    --busy) busy=1; shift ;;
    --seconds) seconds=$2; shift 2 ;;
    --geometry) geometry=$2; shift 2 ;;
    *) echo "usage: $0 [--host sdl|headless] [--busy] [--seconds N] [--geometry WxH]" >&2; exit 1 ;;
  esac
done
[[ -x $binary ]] || { echo "no farsight at $binary: build it first" >&2; exit 1; }

source "$root/bench/session_helpers.sh"

server=$(free_display 70)
port=$((5900 + server))
printf 'secret\n' | vncpasswd -f >"$work/passwd"
Xvnc ":$server" -rfbport "$port" -localhost -interface 127.0.0.1 -SecurityTypes VncAuth \
  -PasswordFile "$work/passwd" -geometry "$geometry" -depth 24 >"$work/xvnc.log" 2>&1 &
pids+=($!)
await_socket "$server"
if ((busy)); then
  DISPLAY=":$server" xterm -geometry 80x30+10+10 -e sh -c 'while :; do ls -l /usr/bin; done' >/dev/null 2>&1 &
else
  DISPLAY=":$server" xterm -geometry 80x30+10+10 -e sh -c 'ls -l /; exec sleep 100000' >/dev/null 2>&1 &
fi
pids+=($!)

environment=(XDG_CONFIG_HOME="$work/config" LANG=C)
if [[ $host == sdl ]]; then
  screen=$(free_display $((server + 1)))
  # Room for the whole desktop in the window, as a user with a screen that large.
  width=${geometry%x*} height=${geometry#*x}
  Xvfb ":$screen" -screen 0 "$((width < 1280 ? 1280 : width + 64))x$((height < 1024 ? 1024 : height + 128))x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  await_socket "$screen"
  environment+=(DISPLAY=":$screen" FARSIGHT_HOST=)
else
  environment+=(FARSIGHT_HOST=headless)
fi
env "${environment[@]}" "$binary" 127.0.0.1 PORT="$port" PASS=secret WINDOW >"$work/farsight.log" 2>&1 &
viewer=$!
pids+=($viewer)
# Let the connection settle and the first full update arrive.
sleep 3
kill -0 "$viewer" 2>/dev/null || { echo "farsight ended:" >&2; cat "$work/farsight.log" >&2; exit 1; }
hz=$(getconf CLK_TCK)
before=$(cpu_ticks "$viewer")
sleep "$seconds"
after=$(cpu_ticks "$viewer")
echo "host $host, desktop $geometry $( ((busy)) && echo busy || echo idle ), $seconds s:" \
  "CPU $(awk -v t=$((after - before)) -v hz="$hz" 'BEGIN {printf "%.2f", t / hz}') s," \
  "threads $(status_field "$viewer" Threads)," \
  "resident $(status_field "$viewer" VmRSS) kB (peak $(status_field "$viewer" VmHWM) kB)"
