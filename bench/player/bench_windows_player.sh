#!/bin/sh
# The Windows player under Wine against the Linux player, measured in the same run on the
# same stand-alone show (ten 1600x1200 JPEG photographs, a gradient and captions) on a
# 1280x720 virtual screen:
#   - time from starting the program to its first picture on screen (median of 5 runs);
#     for the Windows player this includes Wine's own start with a prepared Wine folder;
#   - the size of the program stubs.
# Usage: bench/player/bench_windows_player.sh BUILD_DIR   (after building tavolin-cli,
# tavolin-player and tavolin_windows_player)
set -eu
BUILD=$(cd "${1:-out}" && pwd)
APP=$BUILD/app
WINE=/usr/lib/wine/wine64
for tool in Xvfb convert "$WINE"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "bench_windows_player.sh: $tool is needed" >&2; exit 1; }
done
[ -f "$APP/Bin/win/Execute.bin" ] || { echo "bench_windows_player.sh: build tavolin_windows_player first" >&2; exit 1; }
WORK=$(mktemp -d)
DISPLAY_NUMBER=97
cleanup() {
    WINEPREFIX="$WORK/wine" /usr/lib/wine/wineserver -k 2>/dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=xcb XDG_CACHE_HOME="$WORK/cache" XDG_CONFIG_HOME="$WORK/config" TAVOLIN_PLAYER_SILENT=1
export WINEPREFIX="$WORK/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" TAVOLIN_PLAYER_TIMING=1
now_ms() { date +%s%3N; }

Xvfb :$DISPLAY_NUMBER -screen 0 1280x720x24 >/dev/null 2>&1 &
XVFB_PID=$!
export DISPLAY=:$DISPLAY_NUMBER
sleep 1

# The project, built twice: for Linux and for Windows.
mkdir -p "$WORK/pictures"
i=0
for colours in red-blue green-yellow navy-orange white-purple gray-teal; do
    i=$((i + 1))
    convert -size 1600x1200 "gradient:$colours" -quality 90 "$WORK/pictures/p${i}a.jpg"
    convert -size 1600x1200 "radial-gradient:$colours" -quality 90 "$WORK/pictures/p${i}b.jpg"
done
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
sed -e 's/"Title": ""/"Title": "Bench Show"/' -e 's/"BackgroundKind": 0/"BackgroundKind": 1/' \
    -e 's/"CaptionLocation": 0/"CaptionLocation": 5/' -e 's/"UseSettingsBox": true/"UseSettingsBox": false/' \
    "$SOURCE/assets/default.json" > "$WORK/q.json"
"$APP/tavolin-cli" convert "$WORK/q.json" "$WORK/show.ssp" >/dev/null
"$APP/tavolin-cli" media add "$WORK/show.ssp" "$WORK/pictures" >/dev/null
cp -r "$APP" "$WORK/app"
rm -rf "$WORK/app/Output"
"$WORK/app/tavolin-cli" build "$WORK/show.ssp" --exe >/dev/null
mv "$WORK/app/Output/Bench Show.exe" "$WORK/linux.exe"
"$WORK/app/tavolin-cli" build "$WORK/show.ssp" --exe --target windows >/dev/null
mv "$WORK/app/Output/Bench Show.exe" "$WORK/windows.exe"

echo "== stubs"
ls -l "$APP/Bin/Execute.bin" "$APP/Bin/win/Execute.bin" | awk '{ printf "%s: %d bytes\n", $NF, $5 }'
echo "   (the Linux stub also loads Qt and the system's libraries; the Windows stub is one static file)"

echo "== Wine folder"
t0=$(now_ms)
"$WINE" wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -w
echo "prepared in $(( $(now_ms) - t0 )) ms"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "== first picture on screen (ms from start, median of 5)"
: > "$WORK/linux.txt"
: > "$WORK/windows.txt"
for run in 1 2 3 4 5; do
    "$WORK/linux.exe" > /dev/null 2> "$WORK/linux.err" &
    pid=$!
    tries=0
    until grep -q "first frame after" "$WORK/linux.err" || [ $tries -ge 300 ]; do sleep 0.1; tries=$((tries + 1)); done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    sed -n 's/.*first frame after \([0-9]*\) ms.*/\1/p' "$WORK/linux.err" >> "$WORK/linux.txt"

    log="$WORK/win$run.log"
    t0=$(now_ms)
    TAVOLIN_PLAYER_LOG="$log" "$WINE" "$WORK/windows.exe" > /dev/null 2>&1 &
    pid=$!
    tries=0
    until grep -q "first frame after" "$log" 2>/dev/null || [ $tries -ge 600 ]; do sleep 0.05; tries=$((tries + 1)); done
    stamp=$(sed -n 's/^\([^ ]*\) first frame after.*/\1/p' "$log")
    [ -n "$stamp" ] && echo $(( $(date -u -d "$stamp" +%s%3N) - t0 )) >> "$WORK/windows.txt"
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
linux=$(median < "$WORK/linux.txt")
windows=$(median < "$WORK/windows.txt")
echo "Linux player: $linux ms (runs: $(tr '\n' ' ' < "$WORK/linux.txt"))"
echo "Windows player under Wine: $windows ms (runs: $(tr '\n' ' ' < "$WORK/windows.txt"))"
awk -v w="$windows" -v l="$linux" 'BEGIN { printf "ratio Windows under Wine / Linux: %.2f\n", w / l }'
