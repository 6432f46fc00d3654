#!/usr/bin/env bash
# farsight beside TigerVNC's viewer on one busy desktop: both connected, shared,
# to one local Xvnc (800 x 600 unless --geometry says otherwise) while an
# xterm prints as fast as it can, both shown on one Xvfb screen. Prints, for
# SECONDS, each viewer's CPU seconds, threads and resident memory (now and at
# peak). Both see the same changes; each asks for updates at its own pace, so
# each viewer's CPU from its start is also given per megapixel it was sent,
# as Xvnc counts them when the viewer leaves.
#
#     bench/viewer_compare.sh [--seconds N] [--geometry WxH]
#
# Needs xtigervncviewer (Debian tigervnc-viewer). Every process started is
# stopped by its pid. farsight is taken from build/, or $FARSIGHT.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=${FARSIGHT:-$root/build/src/farsight}
seconds=10 geometry=800x600
while (($#)); do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --geometry) geometry=$2; shift 2 ;;
    *) echo "usage: $0 [--seconds N] [--geometry WxH]" >&2; exit 1 ;;
  esac
done
[[ -x $binary ]] || { echo "no farsight at $binary: build it first" >&2; exit 1; }
command -v xtigervncviewer >/dev/null || { echo "xtigervncviewer is missing (tigervnc-viewer)" >&2; exit 1; }

source "$root/bench/session_helpers.sh"

server=$(free_display 70)
port=$((5900 + server))
printf 'secret\n' | vncpasswd -f >"$work/passwd"
Xvnc ":$server" -rfbport "$port" -localhost -interface 127.0.0.1 -SecurityTypes VncAuth \
  -PasswordFile "$work/passwd" -geometry "$geometry" -depth 24 -AlwaysShared >"$work/xvnc.log" 2>&1 &
pids+=($!)
await_socket "$server"
DISPLAY=":$server" xterm -geometry 80x30+10+10 -e sh -c 'while :; do ls -l /usr/bin; done' >/dev/null 2>&1 &
pids+=($!)

width=${geometry%x*} height=${geometry#*x}
screen=$(free_display $((server + 1)))
Xvfb ":$screen" -screen 0 "$((2 * width + 128))x$((height + 128))x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
await_socket "$screen"

env XDG_CONFIG_HOME="$work/config" LANG=C DISPLAY=":$screen" FARSIGHT_HOST= \
  "$binary" 127.0.0.1 PORT="$port" PASS=secret WINDOW LEFT=0 TOP=0 >"$work/farsight.log" 2>&1 &
ours=$!
pids+=($ours)
DISPLAY=":$screen" xtigervncviewer -PasswordFile "$work/passwd" -Shared -geometry "+$((width + 64))+0" \
  "127.0.0.1::$port" >"$work/tigervnc.log" 2>&1 &
theirs=$!
pids+=($theirs)
# Let both connections settle and the first full updates arrive.
sleep 3
for pid in $ours $theirs; do
  kill -0 "$pid" 2>/dev/null || { echo "a viewer ended:" >&2; cat "$work"/*.log >&2; exit 1; }
done
hz=$(getconf CLK_TCK)
ours_before=$(cpu_ticks $ours) theirs_before=$(cpu_ticks $theirs)
sleep "$seconds"
ours_after=$(cpu_ticks $ours) theirs_after=$(cpu_ticks $theirs)
report() {
  echo "$1: CPU $(awk -v t=$(($3 - $2)) -v hz="$hz" 'BEGIN {printf "%.2f", t / hz}') s," \
    "threads $(status_field "$4" Threads), resident $(status_field "$4" VmRSS) kB (peak $(status_field "$4" VmHWM) kB)"
}
echo "busy desktop $geometry, $seconds s:"
report farsight "$ours_before" "$ours_after" $ours
report "TigerVNC viewer" "$theirs_before" "$theirs_after" $theirs

# Xvnc writes what it sent a viewer when the viewer leaves: one at a time, so
# that its lines are known to be that viewer's.
megapixels_sent() {
  # "Total: 1.2 k rects, 3.4 Mpixels" (or kpixels, Gpixels)
  grep 'Total:.*pixels' "$work/xvnc.log" | sed -n "$1p" |
    awk '{for (i = 1; i <= NF; i++) if ($i ~ /pixels,?$/) { v = $(i - 1); u = $i;
          f = u ~ /^G/ ? 1000 : u ~ /^M/ ? 1 : u ~ /^k/ ? 0.001 : 0.000001; printf "%.2f", v * f; exit }}'
}
leave() {
  local pid=$1 line=$2 ticks
  ticks=$(cpu_ticks "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  for _ in $(seq 100); do
    (( $(grep -c 'Total:.*pixels' "$work/xvnc.log") >= line )) && break
    sleep 0.1
  done
  echo "$ticks $(megapixels_sent "$line")"
}
read -r ours_ticks ours_mp < <(leave $ours 1)
read -r theirs_ticks theirs_mp < <(leave $theirs 2)
per_megapixel() { awk -v t="$1" -v hz="$hz" -v mp="$2" 'BEGIN {if (mp > 0) printf "%.2f ms", 1000 * t / hz / mp; else print "?"}'; }
echo "from the start: farsight $ours_mp MP sent, $(per_megapixel "$ours_ticks" "$ours_mp") CPU per MP;" \
  "TigerVNC viewer $theirs_mp MP sent, $(per_megapixel "$theirs_ticks" "$theirs_mp") CPU per MP"
