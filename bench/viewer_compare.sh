#!/usr/bin/env bash
# farsight beside TigerVNC's viewer on one busy desktop: a local Xvnc (800 x
# 600 unless --geometry says otherwise) whose root is one known colour while
# an xterm prints as fast as it can, the viewers shown on one Xvfb screen.
#
# First each viewer alone, RUNS times in turn: the time from its start to its
# first picture (a point of the screen where it shows the desktop's root takes
# the root's colour, bench/first_picture) and the CPU it used from its start to
# its end when ended then (a short run). Medians.
#
# Then both connected at once, shared: for SECONDS, each viewer's CPU
# seconds, threads and resident memory (now and at peak). Both see the same
# changes; each asks for updates at its own pace, so each viewer's CPU from
# its start is also given per megapixel it was sent, as Xvnc counts them when
# the viewer leaves.
#
# Last the ratios farsight / TigerVNC viewer of all of it (below 1: farsight
# needs less).
#
#     bench/viewer_compare.sh [--seconds N] [--geometry WxH] [--runs N]
#
# Needs xtigervncviewer (Debian tigervnc-viewer). Every process started is
# stopped by its pid. farsight is taken from build/, or $FARSIGHT.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=${FARSIGHT:-$root/build/src/farsight}
first_picture=$root/build/bench/first_picture
seconds=10 geometry=800x600 runs=5
while (($#)); do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --geometry) geometry=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: $0 [--seconds N] [--geometry WxH] [--runs N]" >&2; exit 1 ;;
  esac
done
[[ -x $binary ]] || { echo "no farsight at $binary: build it first" >&2; exit 1; }
[[ -x $first_picture ]] || { echo "no first_picture at $first_picture: build it first" >&2; exit 1; }
command -v xtigervncviewer >/dev/null || { echo "xtigervncviewer is missing (tigervnc-viewer)" >&2; exit 1; }

source "$root/bench/session_helpers.sh"

server=$(free_display 70)
port=$((5900 + server))
printf 'secret\n' | vncpasswd -f >"$work/passwd"
Xvnc ":$server" -rfbport "$port" -localhost -interface 127.0.0.1 -SecurityTypes VncAuth \
  -PasswordFile "$work/passwd" -geometry "$geometry" -depth 24 -AlwaysShared >"$work/xvnc.log" 2>&1 &
pids+=($!)
await_socket "$server"
root_colour=3a6ea5
DISPLAY=":$server" xsetroot -solid "#$root_colour"
DISPLAY=":$server" xterm -geometry 80x30+10+10 -e sh -c 'while :; do ls -l /usr/bin; done' >/dev/null 2>&1 &
pids+=($!)

width=${geometry%x*} height=${geometry#*x}
screen=$(free_display $((server + 1)))
Xvfb ":$screen" -screen 0 "$((2 * width + 128))x$((height + 128))x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
await_socket "$screen"

ours_command=(env XDG_CONFIG_HOME="$work/config" LANG=C DISPLAY=":$screen" FARSIGHT_HOST=
  "$binary" 127.0.0.1 PORT="$port" PASS=secret WINDOW LEFT=0 TOP=0)
theirs_command=(env DISPLAY=":$screen" xtigervncviewer -PasswordFile "$work/passwd" -Shared
  -geometry "+$((width + 64))+0" "127.0.0.1::$port")
# Where each shows a part of the desktop's root that the xterm never covers
# (farsight's window has its frame and title bar around the picture).
ours_point=($((width * 3 / 4)) $((height * 7 / 8)))
theirs_point=($((width + 64 + width * 3 / 4)) $((height * 7 / 8)))

# One short run: start to first picture, then ended. Prints "SECONDS CPU".
short_run() {
  local -n point=$1; shift
  DISPLAY=":$screen" "$first_picture" --quit "${point[@]}" "$root_colour" -- "$@" 2>"$work/short.log" |
    awk '/^first picture/ {t = $3} /^cpu/ {c = $2} END {if (t == "" || c == "") exit 1; print t, c}' ||
    { echo "a short run failed:" >&2; cat "$work/short.log" >&2; exit 1; }
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
: >"$work/ours.runs"; : >"$work/theirs.runs"
for ((run = 0; run < runs; run++)); do
  short_run ours_point "${ours_command[@]}" >>"$work/ours.runs"
  short_run theirs_point "${theirs_command[@]}" >>"$work/theirs.runs"
done
ours_first=$(awk '{print $1}' "$work/ours.runs" | median) ours_cpu=$(awk '{print $2}' "$work/ours.runs" | median)
theirs_first=$(awk '{print $1}' "$work/theirs.runs" | median) theirs_cpu=$(awk '{print $2}' "$work/theirs.runs" | median)
echo "short runs on desktop $geometry, median of $runs (start to first picture; CPU from start to end, ended then):"
printf '%s: first picture %.3f s, CPU %.3f s\n' farsight "$ours_first" "$ours_cpu" \
  "TigerVNC viewer" "$theirs_first" "$theirs_cpu"

"${ours_command[@]}" >"$work/farsight.log" 2>&1 &
ours=$!
pids+=($ours)
"${theirs_command[@]}" >"$work/tigervnc.log" 2>&1 &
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
ours_rss=$(status_field $ours VmRSS) ours_peak=$(status_field $ours VmHWM)
theirs_rss=$(status_field $theirs VmRSS) theirs_peak=$(status_field $theirs VmHWM)
report() {
  echo "$1: CPU $(awk -v t=$(($3 - $2)) -v hz="$hz" 'BEGIN {printf "%.2f", t / hz}') s," \
    "threads $(status_field "$4" Threads), resident $5 kB (peak $6 kB)"
}
echo "busy desktop $geometry, $seconds s:"
report farsight "$ours_before" "$ours_after" $ours "$ours_rss" "$ours_peak"
report "TigerVNC viewer" "$theirs_before" "$theirs_after" $theirs "$theirs_rss" "$theirs_peak"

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
# The short runs' lines come first.
earlier=$(grep -c 'Total:.*pixels' "$work/xvnc.log" || true)
read -r ours_ticks ours_mp < <(leave $ours $((earlier + 1)))
read -r theirs_ticks theirs_mp < <(leave $theirs $((earlier + 2)))
per_megapixel() { awk -v t="$1" -v hz="$hz" -v mp="$2" 'BEGIN {if (mp > 0) printf "%.2f ms", 1000 * t / hz / mp; else print "?"}'; }
echo "from the start: farsight $ours_mp MP sent, $(per_megapixel "$ours_ticks" "$ours_mp") CPU per MP;" \
  "TigerVNC viewer $theirs_mp MP sent, $(per_megapixel "$theirs_ticks" "$theirs_mp") CPU per MP"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "?"}'; }
echo "farsight / TigerVNC viewer: first picture $(ratio "$ours_first" "$theirs_first")," \
  "CPU of a short run $(ratio "$ours_cpu" "$theirs_cpu")," \
  "CPU on the busy desktop $(ratio $((ours_after - ours_before)) $((theirs_after - theirs_before)))," \
  "resident $(ratio "$ours_rss" "$theirs_rss") (peak $(ratio "$ours_peak" "$theirs_peak"))"
