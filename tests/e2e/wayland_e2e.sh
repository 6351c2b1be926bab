#!/usr/bin/env bash
# The saver as a native Wayland client, under a headless sway of the test's own: full screen on
# the output (no title bar, nothing of the desktop left), and a key ends it.
#   wayland_e2e.sh SAVER BLACK_SCENE
# sway refuses to run as root, so as root the compositor and the saver run as an unprivileged
# user of their own; the test skips (exit 77) only where no such user can be had, or sway and
# grim and wtype are missing.
set -euo pipefail

saver=$1
scene=$2
skip() { echo "SKIP: $*"; exit 77; }
for tool in sway grim wtype; do command -v "$tool" >/dev/null || skip "$tool is not installed"; done

run_as=()
if [[ $(id -u) -eq 0 ]]; then
  user=vistaloom-e2e
  if ! id "$user" >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin "$user" 2>/dev/null || skip "cannot create the user $user"
  fi
  run_as=(runuser -u "$user" --)
fi

work=$(mktemp -d)
chmod 755 "$work"
runtime=$work/runtime
mkdir -m 700 "$runtime"
[[ ${#run_as[@]} -eq 0 ]] || chown "$user" "$runtime" || skip "cannot give $user a runtime folder"
# The saver and its scene must be readable by the test's user.
cp "$scene" "$work/scene.vld"
chmod 644 "$work/scene.vld"

cat >"$work/sway.config" <<'EOF'
output HEADLESS-1 resolution 640x480 bg #FF0000 solid_color
default_border normal
focus_follows_mouse no
EOF
chmod 644 "$work/sway.config"

env_common=(env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$runtime")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"${run_as[@]}" "${env_common[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
pids+=($!)

socket=""
for _ in $(seq 1 100); do
  socket=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -1 || true)
  [[ -n "$socket" && -S "$runtime/wayland-1" ]] && break
  sleep 0.1
done
[[ -n "$socket" ]] || { cat "$work/sway.log"; echo "FAIL: sway did not start"; exit 1; }
wayland=(WAYLAND_DISPLAY=wayland-1 SWAYSOCK="$socket")

# Counts the pixels of one colour ("rr gg bb") in a screenshot of the 640 x 480 output (a P6
# PPM: a 15-byte header, then RGB).
screenshot_count() {
  "${run_as[@]}" "${env_common[@]}" "${wayland[@]}" grim -t ppm - 2>/dev/null |
    tail -c +16 | od -An -v -tx1 -w3 | grep -c " $1\$" || true
}

before=0
for _ in $(seq 1 50); do
  before=$(screenshot_count "ff 00 00")
  [[ "$before" -gt 300000 ]] && break  # the wallpaper comes a moment after the compositor
  sleep 0.2
done
[[ "$before" -gt 300000 ]] || { cat "$work/sway.log"; echo "FAIL: the empty desktop is not red ($before red pixels)"; exit 1; }

"${run_as[@]}" "${env_common[@]}" "${wayland[@]}" XDG_SESSION_TYPE=wayland VISTALOOM_AUDIO_SINK=none \
  ASAN_OPTIONS=detect_leaks=0 "$saver" --document "$work/scene.vld" /s >"$work/saver.log" 2>&1 &
saver_pid=$!
pids+=("$saver_pid")

covered=0
for _ in $(seq 1 60); do
  sleep 0.5
  red=$(screenshot_count "ff 00 00")
  title=$(screenshot_count "28 55 77")  # sway's focused title bar
  if [[ "$red" -eq 0 && "$title" -eq 0 ]]; then covered=1; break; fi
done
if ((covered == 0)); then
  cat "$work/saver.log"
  echo "FAIL: the saver did not cover the output edge to edge ($red red, $title title-bar pixels left)"
  exit 1
fi
kill -0 "$saver_pid" || { cat "$work/saver.log"; echo "FAIL: the saver ended by itself"; exit 1; }

# A key ends the saver, as on X11. The headless compositor has no input devices of its own:
# wtype types through a virtual keyboard, which sway hands to the focused client; the pause
# lets the client take the new keyboard before the key comes.
"${run_as[@]}" "${env_common[@]}" "${wayland[@]}" wtype -s 1500 a -s 300 || true
for _ in $(seq 1 50); do
  kill -0 "$saver_pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$saver_pid" 2>/dev/null; then
  cat "$work/saver.log"
  echo "FAIL: a key did not end the saver"
  exit 1
fi
wait "$saver_pid" && status=0 || status=$?
[[ $status -eq 0 ]] || { cat "$work/saver.log"; echo "FAIL: the saver ended with status $status"; exit 1; }
echo "PASS: full screen under Wayland, ended by a key"
