#!/usr/bin/env bash
# Builds the Debian package of Vistaloom from a release build, checks it with lintian, unpacks
# it into a scratch root and runs the saver and vlx from there. Prints the package's path.
# Run as root on a fresh Debian 12 machine: it first installs what the build needs.
#   VISTALOOM_PRESET=asan bash scripts/package.sh --check-only   packages an existing build tree
#                                                              (what CI does with its test build)
set -euo pipefail
cd "$(dirname "$0")/.."

check_only=0
[[ "${1:-}" == "--check-only" ]] && check_only=1
preset=${VISTALOOM_PRESET:-release}
tree=build/$preset

if ((check_only == 0)); then
  if [[ $(id -u) -eq 0 ]]; then bash scripts/install-deps.sh; fi
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)" --target vistaloom vlx compressed_documents
fi

rm -f "$tree"/vistaloom_*.deb
(cd "$tree" && cpack -G DEB >/dev/null)
deb=$(ls "$tree"/vistaloom_*.deb)

echo "Files in $deb:"
dpkg-deb -c "$deb" | awk '{print "  " $6 ($7 ? " " $7 " " $8 : "")}'
for wanted in ./usr/bin/vistaloom ./usr/bin/vlx ./usr/libexec/xscreensaver/vistaloom \
              ./usr/share/xscreensaver/config/vistaloom.xml ./usr/share/applications/vistaloom-settings.desktop \
              ./usr/share/icons/hicolor/scalable/apps/vistaloom.svg ./usr/share/man/man1/vistaloom.1.gz \
              ./usr/share/man/man1/vlx.1.gz ./usr/share/doc/vistaloom/copyright ./usr/share/doc/vistaloom/changelog.gz; do
  dpkg-deb -c "$deb" | awk '{print $6}' | grep -qxF "$wanted" || { echo "the package lacks $wanted" >&2; exit 1; }
done

echo "lintian:"
lintian --fail-on error --suppress-tags-from-file packaging/debian/lintian-overrides "$deb"

if ((check_only)); then
  echo "$deb"
  exit 0
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
"$scratch/usr/bin/vistaloom" --help >/dev/null
"$scratch/usr/bin/vlx" render --at 5 --size 320x180 -o "$scratch/frame.png" >/dev/null
echo "The unpacked saver and vlx run; $scratch/frame.png was rendered from the package."
echo "$deb"
