#!/usr/bin/env bash
# Plays the saver full screen under its own Xvfb and records its resident memory, for the
# memory soak (one hour by default; run by hand, not in CI). Several saver builds may be given
# to play one after the other under the same conditions, so that they can be compared in one
# run; each gets its own CSV in OUT.
#
#   scripts/soak.sh [--minutes N] [--every SECONDS] [--size WxH] [--document FILE]
#                   [--out DIR] [--arg ARG]... [SAVER...]
#
# SAVER defaults to build/release/apps/vistaloom/vistaloom. Each CSV has one line per sample:
# seconds since the start, VmRSS and VmHWM in KiB (from /proc/PID/status) and the CPU seconds
# the saver has had (from /proc/PID/stat: on a loaded machine a saver at idle priority gets
# little, and draws and shows correspondingly less). The summary line per saver gives the
# resident memory at the first sample, at the end and the peak, and the CPU it had. Sound
# is off (VISTALOOM_AUDIO_SINK=none) and the settings are a fresh temporary folder's.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=60
every=60
size=1920x1080
document=
out=out/soak
extra=()
savers=()
while (($#)); do
  case "$1" in
    --minutes) minutes=$2; shift 2 ;;
    --every) every=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --document) document=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --arg) extra+=("$2"); shift 2 ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) savers+=("$1"); shift ;;
  esac
done
((${#savers[@]})) || savers=(build/release/apps/vistaloom/vistaloom)
mkdir -p "$out"

config=$(mktemp -d)
xvfb_pid=
saver_pid=
cleanup() {
  [[ -n $saver_pid ]] && kill "$saver_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$config"
}
trap cleanup EXIT

# Our own display: the first free number from 90 on.
display=90
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done

kib() { awk -v k="$1" '$1 == k":" { print $2 }' "/proc/$2/status" 2>/dev/null || echo 0; }
# User and system time, fields 14 and 15 of the stat line (the name before them is in
# parentheses and may hold spaces, so count from the closing one).
cpu_seconds() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || { echo 0; return; }
  awk -v ticks="$(getconf CLK_TCK)" '{ print ($12 + $13) / ticks }' <<<"${stat##*) }"
}

samples=$(( (minutes * 60 + every - 1) / every ))
for saver in "${savers[@]}"; do
  name=$(basename "$(dirname "$(dirname "$(dirname "$saver")")")")-$(basename "$saver")
  [[ $saver == /tmp/* || $name == .-* ]] && name=$(basename "$saver")
  csv="$out/$name.csv"
  args=(/s)
  [[ -n $document ]] && args=(--document "$document" /s)
  DISPLAY=":$display" XDG_CONFIG_HOME="$config" VISTALOOM_AUDIO_SINK=none \
    "$saver" "${args[@]}" "${extra[@]}" >"$out/$name.log" 2>&1 &
  saver_pid=$!
  echo "seconds,rss_kib,hwm_kib,cpu_seconds" >"$csv"
  start=$(date +%s)
  for ((i = 1; i <= samples; i++)); do
    sleep "$every"
    kill -0 "$saver_pid" 2>/dev/null || { echo "$saver ended early; see $out/$name.log" >&2; break; }
    echo "$(( $(date +%s) - start )),$(kib VmRSS $saver_pid),$(kib VmHWM $saver_pid),$(cpu_seconds $saver_pid)" >>"$csv"
  done
  kill "$saver_pid" 2>/dev/null || true
  wait "$saver_pid" 2>/dev/null || true
  saver_pid=
  awk -F, -v name="$name" 'NR == 2 { first = $2 } NR > 1 { last = $2; hwm = $3; t = $1; cpu = $4 }
       END { printf "%s: %d s, RSS first sample %.0f MB, last %.0f MB, peak %.0f MB, %.0f s of CPU\n", name, t, first / 1024, last / 1024, hwm / 1024, cpu }' "$csv"
done
