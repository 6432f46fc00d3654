#!/usr/bin/env bash
# Builds farsight, starts a small local VNC server (a desktop with an xterm and
# a clock, VNC authentication) on 127.0.0.1 and runs farsight against it. The
# server is stopped when the viewer ends. Extra arguments go to farsight;
# without any it opens a window with the toolbar.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target farsight

password=${FARSIGHT_DEMO_PASSWORD:-farsight}
work=$(mktemp -d)
display=20
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
port=$((5900 + display))

printf '%s\n' "$password" | vncpasswd -f >"$work/passwd"
Xvnc ":$display" -rfbport "$port" -localhost -interface 127.0.0.1 -SecurityTypes VncAuth \
  -PasswordFile "$work/passwd" -geometry 800x600 -depth 24 -desktop "Farsight demo" >"$work/xvnc.log" 2>&1 &
server=$!
cleanup() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

for _ in $(seq 50); do
  [[ -e /tmp/.X11-unix/X$display ]] && break
  sleep 0.1
done
DISPLAY=":$display" xterm -geometry 80x24+20+20 >/dev/null 2>&1 &
DISPLAY=":$display" xclock -geometry 150x150+600+20 >/dev/null 2>&1 &

echo "demo server on 127.0.0.1:$port, password '$password'"
(($#)) || set -- WINDOW TOOLBAR
build/src/farsight 127.0.0.1 PORT="$port" PASS="$password" "$@"
