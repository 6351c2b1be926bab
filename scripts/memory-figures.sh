#!/usr/bin/env bash
# Resident memory of the saver playing documents of 5, 14 and 50 slides (the embedded scene's
# slides repeated in order) full screen under Xvfb, for one or more saver builds in one run
# (scripts/soak.sh does the playing and sampling). Run by hand; the figures are in
# docs/memory-and-frame-pacing.md.
#
#   scripts/memory-figures.sh [--minutes N] [--size WxH] [--vlx VLX] [--out DIR] SAVER...
#
# VLX (default build/release/tools/vlx/vlx) composes the documents from the embedded scene's
# description, which the build writes to resources/generated/default_scene.json; the repeated
# descriptions are written beside it, since it names its files relative to its folder.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=3
size=1920x1080
vlx=build/release/tools/vlx/vlx
out=out/memory
savers=()
while (($#)); do
  case "$1" in
    --minutes) minutes=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --vlx) vlx=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) savers+=("$1"); shift ;;
  esac
done
((${#savers[@]})) || { echo "usage: $0 [options] SAVER..." >&2; exit 2; }
description=$(dirname "$(dirname "$(dirname "$vlx")")")/resources/generated/default_scene.json
[[ -f $description ]] || { echo "no $description: build the resources first" >&2; exit 1; }
mkdir -p "$out"

for slides in 5 14 50; do
  scene=$(dirname "$description")/scene_$slides.json
  python3 - "$description" "$slides" "$scene" <<'EOF'
import copy, json, sys
source, count, target = sys.argv[1], int(sys.argv[2]), sys.argv[3]
scene = json.load(open(source))
scene["slides"] = [copy.deepcopy(scene["slides"][i % len(scene["slides"])]) for i in range(count)]
json.dump(scene, open(target, "w"))
EOF
  "$vlx" compose "$scene" -o "$out/slides_$slides.vld" >/dev/null
  echo "== $slides slides"
  scripts/soak.sh --minutes "$minutes" --every 10 --size "$size" --document "$out/slides_$slides.vld" \
    --out "$out/$slides" "${savers[@]}"
done
