#!/usr/bin/env bash
# Checks the package scripts/package built: DIR holds exactly one dravolin .deb; lintian
# finds no errors; the desktop entry and the AppStream metainfo inside it validate, the entry
# sits in Game and BoardGame, the metainfo's release is the one of cmake/version.cmake; it holds
# the programs, assets, icons, man pages, copyright, changelog and the screenshots where
# Debian wants them.
#   check_deb.sh DIR
set -uo pipefail
dir="$1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
version="$(sed -n 's/^set(DRAVOLIN_VERSION "\(.*\)")$/\1/p' "$root/cmake/version.cmake")"
release_date="$(sed -n 's/^set(DRAVOLIN_RELEASE_DATE "\(.*\)")$/\1/p' "$root/cmake/version.cmake")"
[ -n "$version" ] && [ -n "$release_date" ] || { echo "FAIL: no version or release date in cmake/version.cmake"; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

shopt -s nullglob
debs=("$dir"/dravolin_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "FAIL: $dir holds ${#debs[@]} dravolin .deb files, not one"; exit 1; }
deb="${debs[0]}"
echo "package: $deb"

echo "-- lintian"
lint_status=0
lint="$(lintian --fail-on error --display-level ">=info" "$deb" 2>&1)" || lint_status=$?
grep -v "running with root privileges" <<< "$lint"
[ "$lint_status" -eq 0 ] || fail "lintian reports errors (status $lint_status)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root" || { echo "FAIL: dpkg-deb -x $deb"; exit 1; }
app=org.dravolin.Dravolin

echo "-- desktop-file-validate"
desktop-file-validate "$work/root/usr/share/applications/$app.desktop" || fail "desktop-file-validate"
echo "-- appstreamcli validate --no-net"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app.metainfo.xml" || fail "appstreamcli validate"

desktop="$work/root/usr/share/applications/$app.desktop"
metainfo="$work/root/usr/share/metainfo/$app.metainfo.xml"
categories="$(sed -n 's/^Categories=//p' "$desktop")"
for category in Game BoardGame; do
    grep -qE "(^|;)$category(;|$)" <<< "$categories" || fail "the desktop entry is not in $category: '$categories'"
done
grep -qE '^Keywords=[^;]+;' "$desktop" || fail "the desktop entry has no keywords"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
grep -qF "<release version=\"$version\" date=\"$release_date\">" "$metainfo" \
    || fail "the metainfo's release is not $version of $release_date"
grep -qF '<content_rating type="oars-1.1"' "$metainfo" || fail "the metainfo has no OARS content rating"
# The screenshots of the headless run ship in the package; a metainfo that lists screenshots
# (a public address configured) lists these files.
shots="$work/root/usr/share/doc/dravolin/screenshots"
pngs=("$shots"/*.png)
[ ${#pngs[@]} -gt 0 ] || fail "the package ships no screenshots in /usr/share/doc/dravolin/screenshots"
for png in "${pngs[@]}"; do
    file "$png" | grep -qF "PNG image data" || fail "$(basename "$png") is $(file -b "$png")"
done
for listed in $(sed -n 's|.*<image type="source">.*/\([^/<]*\)</image>.*|\1|p' "$metainfo"); do
    [ -f "$shots/$listed" ] || fail "the metainfo lists $listed, which the package does not ship"
done

for f in usr/games/dravolin usr/games/dravolin-cli \
         usr/share/games/dravolin/LICENSES.txt \
         usr/share/icons/hicolor/scalable/apps/$app.svg \
         usr/share/man/man6/dravolin.6.gz usr/share/man/man6/dravolin-cli.6.gz \
         usr/share/doc/dravolin/copyright usr/share/doc/dravolin/changelog.gz; do
    [ -f "$work/root/$f" ] || fail "the package lacks /$f"
done
for size in 48 64 128 256 512; do
    png="$work/root/usr/share/icons/hicolor/${size}x${size}/apps/$app.png"
    if [ ! -f "$png" ]; then
        fail "the package lacks the ${size}px icon"
    elif ! file "$png" | grep -qF "PNG image data, $size x $size"; then
        fail "the ${size}px icon is $(file -b "$png")"
    fi
done
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libsdl2-2.0-0 libstdc++6; do
    grep -q "$lib" <<< "$depends" || fail "Depends lacks $lib: $depends"
done
[ "$failures" -eq 0 ] || { echo "$failures package check(s) failed"; exit 1; }
echo "package checks passed"
