#!/bin/sh
# The player's figures, each against its reference measured in the same run:
#   - preparing a 12-megapixel JPEG for 1920x1080 against djpeg -scale 1/2 of the same file;
#   - the frame path at 1920x1080 and 3840x2160 on one core;
#   - the first frame of a stand-alone program of 1,000 packed pictures;
#   - peak memory of a show of 12-megapixel photographs on a 1920x1080 screen;
#   - frame gaps during a transition and the cost of a still picture.
# Usage: bench/player/bench_player.sh BUILD_DIR   (after building tavolin-player, tavolin-cli
# and the player benchmarks)
set -eu
BUILD=$(cd "${1:-out}" && pwd)
APP=$BUILD/app
BENCH=$BUILD/bench/tavolin_player_bench
TIMING=$BUILD/bench/tavolin_player_timing
for tool in djpeg xvfb-run ffmpeg /usr/bin/time; do
    command -v "$tool" >/dev/null 2>&1 || { echo "bench_player.sh: $tool is needed" >&2; exit 1; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CACHE_HOME="$WORK/cache" XDG_CONFIG_HOME="$WORK/config"
export TAVOLIN_PLAYER_SILENT=1
now_ms() { date +%s%3N; }

echo "== 12-megapixel JPEG for a 1920x1080 screen"
"$BENCH" --write-jpeg "$WORK/photo.jpg" 4000x3000
ls -l "$WORK/photo.jpg" | awk '{ printf "photo.jpg: 4000x3000, %d bytes\n", $5 }'
# Processor time (user + system) in milliseconds: steady on a machine others share too.
RUNS=20
cpu=$( { /usr/bin/time -f '%U %S' sh -c "i=0; while [ \$i -lt $RUNS ]; do djpeg -scale 1/2 -outfile /dev/null '$WORK/photo.jpg'; i=\$((i + 1)); done"; } 2>&1 | tail -1)
djpeg_ms=$(echo "$cpu" | awk -v n=$RUNS '{ printf "%.1f", ($1 + $2) * 1000 / n }')
echo "djpeg -scale 1/2 (whole program run, processor time): $djpeg_ms ms"
TAVOLIN_BENCH_JPEG="$WORK/photo.jpg" "$BENCH" --benchmark_filter='Libjpeg|Prepare|Decode|Fit' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null \
    > "$WORK/prepare.csv"
median() { awk -F, -v n="$1" '$1 ~ n && $1 ~ /_median/ { printf "%.1f", $4 }' "$WORK/prepare.csv"; }
prepare_ms=$(median BM_PrepareJpegFor1080p)
libjpeg_ms=$(median BM_LibjpegHalfScale)
echo "libjpeg-turbo at 1/2 in memory: $libjpeg_ms ms; player's preparation: $prepare_ms ms" \
     "(decoding $(median BM_DecodeJpegForScreen) ms, fitting $(median BM_FitIntoScreen) ms), processor time"
awk -v p="$prepare_ms" -v d="$djpeg_ms" -v l="$libjpeg_ms" 'BEGIN {
    printf "ratio preparation / djpeg -scale 1/2: %.2f (target at most 1.2)\n", p / d
    printf "ratio preparation / libjpeg-turbo 1/2 in memory: %.2f\n", p / l }'

echo "== frame path (renderer step and hand-over to a window surface), one core, processor time"
taskset -c 0 "$BENCH" --benchmark_filter=FramePath --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_FramePath/ { split($1, a, "/"); printf "%sx%s effect #%s: %.2f ms a frame, %.0f frames/s\n", a[2], a[3], a[4], $4, 1000 / $4 }' |
    tee "$WORK/fps.txt"
awk '/^3840x2160/ { if (min == "" || $(NF-1) < min) min = $(NF-1) } END { printf "slowest at 3840x2160: %s frames/s (target at least 60): ratio %.2f\n", min, min / 60 }' "$WORK/fps.txt"
awk '/^1920x1080/ { if (min == "" || $(NF-1) < min) min = $(NF-1) } END { printf "slowest at 1920x1080: %s frames/s (target at least 200): ratio %.2f\n", min, min / 200 }' "$WORK/fps.txt"

echo "== first frame of a stand-alone program of 1,000 packed pictures"
mkdir -p "$WORK/pics"
ffmpeg -loglevel error -f lavfi -i testsrc2=size=800x600:rate=1 -frames:v 1000 -q:v 4 "$WORK/pics/p%04d.jpg"
{
    printf '{"Title": "Thousand", "ImageInterval": 5, "Effects": [1], "MediaList": ['
    i=1
    while [ $i -le 1000 ]; do
        f=$(printf '%s/pics/p%04d.jpg' "$WORK" $i)
        [ $i -gt 1 ] && printf ','
        printf '{"Caption": "p%d", "FileName": "%s", "FileExt": ".jpg", "Kind": 1, "Offset": -1, "Size": %d, "Width": 800, "Height": 600}' \
            $i "$f" "$(stat -c %s "$f")"
        i=$((i + 1))
    done
    printf ']}'
} > "$WORK/thousand.json"
"$APP/tavolin-cli" convert "$WORK/thousand.json" "$WORK/thousand.ssp"
"$APP/tavolin-cli" build "$WORK/thousand.ssp" --exe --output "$WORK/out" >/dev/null
EXE="$WORK/out/Thousand.exe"
ls -l "$EXE" | awk '{ printf "Thousand.exe: %d bytes\n", $5 }'
start=$(now_ms); cat "$EXE" >/dev/null; cat_ms=$(( $(now_ms) - start ))
best=""
best_cpu=""
for run in 1 2 3; do
    line=$(xvfb-run -a -s "-screen 0 1920x1080x24" sh -c "unset QT_QPA_PLATFORM; TAVOLIN_PLAYER_TIMING=1 timeout -s TERM 4 '$EXE' 2>&1 >/dev/null" |
        grep '^first frame after')
    ms=$(echo "$line" | sed -n 's/^first frame after \([0-9]*\) ms.*/\1/p')
    cpu=$(echo "$line" | sed -n 's/.*(\([0-9]*\) ms of processor time)/\1/p')
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; best_cpu=$cpu; fi
done
echo "first frame after $best ms, $best_cpu ms of processor time (best of 3; reading the whole file once takes $cat_ms ms; load average $(cut -d' ' -f1 /proc/loadavg))"
echo "ratio to the 300 ms target: $(awk -v b="$best" 'BEGIN { printf "%.2f", b / 300 }') (wall), $(awk -v b="$best_cpu" 'BEGIN { printf "%.2f", b / 300 }') (processor time)"
# The program's own start-up without any window: loading its libraries and reading the project.
/usr/bin/time -o "$WORK/list-time" -f '%U %S' sh -c "i=0; while [ \$i -lt 10 ]; do '$EXE' --list >/dev/null 2>&1; i=\$((i + 1)); done"
echo "--list: $(awk '{ printf "%.0f", ($1 + $2) * 1000 / 10 }' "$WORK/list-time") ms of processor time a run (average of 10)"

echo "== peak memory of a show of 12-megapixel photographs at 1920x1080"
i=1
printf '{"Title": "Photos", "ImageInterval": 1, "EffectDelay": 10, "Effects": [1, 40], "MediaList": [' > "$WORK/photos.json"
while [ $i -le 5 ]; do
    "$BENCH" --write-jpeg "$WORK/photo$i.jpg" 4000x3000
    [ $i -gt 1 ] && printf ',' >> "$WORK/photos.json"
    printf '{"Caption": "photo %d", "FileName": "%s/photo%d.jpg", "FileExt": ".jpg", "Kind": 1, "Offset": -1, "Size": 1, "Width": 4000, "Height": 3000}' $i "$WORK" $i >> "$WORK/photos.json"
    i=$((i + 1))
done
printf ']}' >> "$WORK/photos.json"
"$APP/tavolin-cli" convert "$WORK/photos.json" "$WORK/photos.ssp"
"$APP/tavolin-cli" build "$WORK/photos.ssp" --exe --output "$WORK/out" >/dev/null
kb=$(xvfb-run -a -s "-screen 0 1920x1080x24" sh -c "unset QT_QPA_PLATFORM; /usr/bin/time -f '%M' timeout -s TERM 12 '$WORK/out/Photos.exe' 2>&1 >/dev/null | tail -1")
echo "peak resident memory: $((kb / 1024)) MB over 12 s (10 photographs shown); ratio to the 200 MB target: $(awk -v k="$kb" 'BEGIN { printf "%.2f", k / 1024 / 200 }')"

echo "== a real show's clock"
"$TIMING" 12 10
