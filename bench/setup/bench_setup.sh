#!/usr/bin/env bash
# Installing a large package with the setup program against `cp -r` of the same entries.
#
#   bench/setup/bench_setup.sh BUILD_DIR
#
# BUILD_DIR is a configured and built tree (targets tavolin-cli, tavolin-player,
# tavolin-setup). A project of generated movie files (PACKAGE_MB in all, 1300 by default,
# in files of PART_MB) is built into an installer with tavolin-cli; the entries are
# extracted once for the reference. Everything lives in a folder under /tmp that is
# removed at the end; HOME and the XDG folders point into it. Figures:
#   ratio        = time of `cp -r entries/ copy/` / time of `Installer --silent --target`
#                  (same entries, same disk, best of 3 each, alternating; target >= 0.8)
#   peak memory  = maximum resident set size of the install (/usr/bin/time -v; target < 100 MB)
set -euo pipefail

BUILD_DIR=$(cd "${1:?usage: bench_setup.sh BUILD_DIR}" && pwd)
APP="$BUILD_DIR/app"
PACKAGE_MB=${PACKAGE_MB:-1300}
PART_MB=${PART_MB:-100}
for f in "$APP/tavolin-cli" "$APP/Bin/Install.bin" "$APP/Bin/Screensaver.bin"; do
  [ -x "$f" ] || { echo "missing $f: build tavolin-cli, tavolin-player and tavolin-setup first" >&2; exit 1; }
done

WORK=$(mktemp -d /tmp/tavolin-bench-setup.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
free_mb=$(df -Pm "$WORK" | awk 'NR==2 {print $4}')
need_mb=$((PACKAGE_MB * 5 + 200))
if [ "$free_mb" -lt "$need_mb" ]; then
  PACKAGE_MB=$(((free_mb - 200) / 5))
  echo "only $free_mb MB free: the package is cut to $PACKAGE_MB MB"
fi
mkdir -p "$WORK/app/Bin" "$WORK/media" "$WORK/home/Desktop" "$WORK/data" "$WORK/config"
cp "$APP/tavolin-cli" "$WORK/app/"
cp "$APP/Bin/Install.bin" "$APP/Bin/Screensaver.bin" "$APP/Bin/Execute.bin" "$WORK/app/Bin/"
# The build checks that the Flash module is there; the package never runs it.
echo "module placeholder" > "$WORK/app/Bin/flash.ocx"
export QT_QPA_PLATFORM=offscreen HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config"
export XDG_DESKTOP_DIR="$WORK/home/Desktop"

now() { date +%s.%N; }
best() { sort -g | head -n1; }

parts=$(((PACKAGE_MB + PART_MB - 1) / PART_MB))
echo "generating $parts movie files of $PART_MB MB in $WORK"
items=""
for i in $(seq 1 "$parts"); do
  f="$WORK/media/clip$i.mpg"
  head -c "${PART_MB}M" /dev/urandom > "$f"
  items="$items${items:+,}{\"Caption\":\"clip$i\",\"FileExt\":\".mpg\",\"FileName\":\"$f\",\"Kind\":3,\"Offset\":-1,\"Size\":$((PART_MB << 20)),\"Width\":0,\"Height\":0,\"Length\":0}"
done
cat > "$WORK/bench.json" <<JSON
{"Title":"Bench","Copyright":"(c) Bench","MediaList":[$items],"MusicList":[]}
JSON
cat > "$WORK/install.json" <<JSON
{"StartMenuGroup":true,"RunShortcut":true,"UninstallIcon":true,"DesktopIcon":true,"UseBackground":false}
JSON
"$WORK/app/tavolin-cli" convert "$WORK/bench.json" "$WORK/bench.ssp" > /dev/null
"$WORK/app/tavolin-cli" build "$WORK/bench.ssp" --installer --install-settings "$WORK/install.json" \
  --output "$WORK/out" > /dev/null
INSTALLER="$WORK/out/Bench-Installer.exe"
rm -rf "$WORK/media"
"$INSTALLER" --extract "$WORK/entries" > /dev/null
rm -f "$WORK/entries"/*.txt
size_mb=$(du -sm "$WORK/entries" | cut -f1)
cat "$INSTALLER" > /dev/null   # both runs read from the same cache state

cp_times=()
install_times=()
for run in 1 2 3; do
  rm -rf "$WORK/copy"
  sync
  t0=$(now); cp -r "$WORK/entries" "$WORK/copy"; sync; t1=$(now)
  cp_times+=("$(echo "$t1 - $t0" | bc -l)")
  rm -rf "$WORK/copy"
  sync
  t0=$(now)
  /usr/bin/time -v -o "$WORK/time.$run" "$INSTALLER" --silent --target "$WORK/installed" > /dev/null
  sync
  t1=$(now)
  install_times+=("$(echo "$t1 - $t0" | bc -l)")
  "$WORK/installed/uninstall" --silent > /dev/null
done
cp_best=$(printf '%s\n' "${cp_times[@]}" | best)
install_best=$(printf '%s\n' "${install_times[@]}" | best)
peak_kb=$(grep -h "Maximum resident set size" "$WORK"/time.* | awk '{print $NF}' | sort -n | tail -n1)
printf 'install of %d MB in %d entries: cp -r %.3f s, setup --silent %.3f s, ratio cp/setup %.2f (target >= 0.8)\n' \
  "$size_mb" "$(ls "$WORK/entries" | wc -l)" "$cp_best" "$install_best" "$(echo "$cp_best / $install_best" | bc -l)"
printf 'peak memory of the install: %.1f MB (target < 100 MB)\n' "$(echo "$peak_kb / 1024" | bc -l)"
