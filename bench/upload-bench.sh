#!/usr/bin/env bash
# Times a block bootloader upload of a 1 MiB image to the simulated device, beside the time that
# `sz --ymodem -k` needs to send the same file to the same device. Each figure is the median of
# RUNS runs, each against a freshly started device. Not a test: figures only.
#
#   bench/upload-bench.sh [BUILD_DIR]
#   env: RUNS (5), SIZE in bytes (1048576), BAUDS: line speeds to imitate, 0 for none ("0 115200")
set -euo pipefail
shopt -s inherit_errexit

build=${1:-build}
runs=${RUNS:-5}
size=${SIZE:-1048576}
bauds=${BAUDS:-0 115200}
driver=$build/bench/mirolan-upload-bench
devsim=$build/devsim/mirolan-devsim
for tool in "$driver" "$devsim"; do
  [[ -x $tool ]] || { echo "missing $tool: build the targets mirolan-upload-bench and mirolan-devsim" >&2; exit 2; }
done
command -v sz >/dev/null || { echo "sz (lrzsz) is not installed" >&2; exit 2; }

work=$(mktemp -d)
device_pid=
stop_device() {
  if [[ -n $device_pid ]]; then
    kill "$device_pid" 2>/dev/null || true
    wait "$device_pid" 2>/dev/null || true
    device_pid=
  fi
}
trap 'stop_device; rm -rf "$work"' EXIT
head -c "$size" /dev/urandom >"$work/image.bin"

# Starts a device that is the block bootloader alone; sets tty to the terminal it serves.
start_device() {
  local baud=$1 options=(--mode block)
  ((baud > 0)) && options+=(--baud "$baud")
  coproc DEVICE { exec "$devsim" "${options[@]}" 2>>"$work/devsim.err"; }
  device_pid=$DEVICE_PID
  read -r -t 10 -u "${DEVICE[0]}" tty || { echo "the simulated device did not start" >&2; exit 1; }
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

loader_once() {
  start_device "$1"
  "$driver" "$work/image.bin" "$tty" 5000 || { echo "the loader's upload failed" >&2; exit 1; }
  stop_device
}

sz_once() {
  start_device "$1"
  local begin=$EPOCHREALTIME
  (cd "$work" && sz --ymodem -k image.bin <"$tty" >"$tty" 2>>"$work/sz.err") ||
    { echo "sz failed:" >&2; cat "$work/sz.err" >&2; exit 1; }
  local end=$EPOCHREALTIME
  stop_device
  awk -v b="$begin" -v e="$end" 'BEGIN { printf "%.3f\n", e - b }'
}

printf '%-10s %-8s %12s %12s   (median of %d runs, %d bytes)\n' line sender seconds KiB/s "$runs" "$size"
for baud in $bauds; do
  label=$([[ $baud == 0 ]] && echo unpaced || echo "$baud")
  # Taken in turns, so that a busy machine weighs on both senders alike.
  loader_times=() sz_times=()
  for ((i = 0; i < runs; i++)); do
    loader_times+=("$(loader_once "$baud")")
    sz_times+=("$(sz_once "$baud")")
  done
  for sender in loader sz; do
    declare -n times=${sender}_times
    m=$(printf '%s\n' "${times[@]}" | median)
    printf '%-10s %-8s %12s %12.0f   [%s]\n' "$label" "$sender" "$m" \
      "$(awk -v s="$size" -v t="$m" 'BEGIN { print s / 1024 / t }')" "${times[*]}"
    unset -n times
  done
done
