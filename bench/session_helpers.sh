# Shared by the session scripts of bench/ (sourced): a scratch folder and the
# processes started, stopped by their pids, the X server last, on exit; free
# X display numbers; and a process's CPU and status fields.
work=$(mktemp -d)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

free_display() {
  local n=$1
  while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
  echo "$n"
}
await_socket() {
  for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$1 ]] && return 0; sleep 0.1; done
  echo "display :$1 did not start" >&2; exit 1
}
# user + system clock ticks of a whole process: every thread it has or had
# (the per-thread counters miss what a pool of rendering threads used)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
status_field() { awk -v key="$2:" '$1 == key {print $2}' "/proc/$1/status"; }
