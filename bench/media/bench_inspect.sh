#!/usr/bin/env bash
# Inspection time per JPEG picture and per movie, against ImageMagick's identify and
# FFmpeg's ffprobe on the same files in the same run.
#
#   bench/media/bench_inspect.sh BUILD_DIR
#
# BUILD_DIR is a configured tree with the target tavolin-bench-media built. The files are
# made in a folder under /tmp that is removed at the end:
#   pictures: PICTURES (default 200) JPEG photos of 1600 x 1200, about 300 KB each
#   movies:   MPEG-1, Windows Media, ASF, AVI, QuickTime and RealMedia clips of 60 s at
#             640 x 480, each in COPIES (default 10) copies
# Figures (each the best of 3 runs):
#   per JPEG:  ours (in-process InspectFile)  vs  `identify FILES...` and `identify -ping
#              FILES...` (one process for all, so start-up is spread over the files)
#              target: ours <= 0.1 ms
#   per movie: ours  vs  `ffprobe -show_entries format=duration:stream=width,height FILE`
#              (one process per file, as ffprobe takes one input); `ffprobe -version` is
#              timed too, as ffprobe's start-up alone          target: ours <= 2 ms
set -euo pipefail

BUILD_DIR=$(cd "${1:?usage: bench_inspect.sh BUILD_DIR}" && pwd)
BENCH="$BUILD_DIR/bench/tavolin-bench-media"
PICTURES=${PICTURES:-200}
COPIES=${COPIES:-10}
[ -x "$BENCH" ] || { echo "missing $BENCH: build tavolin-bench-media first" >&2; exit 1; }
for tool in convert identify ffmpeg ffprobe bc; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

WORK=$(mktemp -d /tmp/tavolin-bench-media.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen
mkdir -p "$WORK/pictures" "$WORK/movies"

echo "making $PICTURES pictures and $((6 * COPIES)) movies in $WORK"
convert -size 1600x1200 plasma:fractal -seed 7 -quality 88 "$WORK/photo.jpg"
for i in $(seq -w 1 "$PICTURES"); do cp "$WORK/photo.jpg" "$WORK/pictures/photo-$i.jpg"; done
src=(-f lavfi -i "testsrc=size=640x480:rate=25:duration=60" -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=60")
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
ff "${src[@]}" -c:v mpeg1video -b:v 800k -c:a mp2 -b:a 64k -f mpeg "$WORK/clip.mpg"
ff "${src[@]}" -c:v wmv2 -b:v 800k -c:a wmav2 -b:a 64k -f asf "$WORK/clip.wmv"
ff "${src[@]}" -c:v msmpeg4 -b:v 800k -c:a wmav2 -b:a 64k -f asf "$WORK/clip.asf"
ff "${src[@]}" -c:v mpeg4 -b:v 800k -c:a libmp3lame -b:a 64k -f avi "$WORK/clip.avi"
ff "${src[@]}" -c:v mpeg4 -b:v 800k -c:a aac -b:a 64k -f mov "$WORK/clip.mov"
ff "${src[@]}" -c:v rv10 -b:v 800k -ar 8000 -c:a real_144 -f rm "$WORK/clip.rm"
for i in $(seq -w 1 "$COPIES"); do
  for ext in mpg wmv asf avi mov rm; do cp "$WORK/clip.$ext" "$WORK/movies/clip-$i.$ext"; done
done
cat "$WORK"/pictures/* "$WORK"/movies/* > /dev/null   # every tool reads from the page cache

now() { date +%s.%N; }
best() { sort -g | head -n1; }
pictures=("$WORK"/pictures/*)
movies=("$WORK"/movies/*)

# Ours: the best of three means per file reported by Google Benchmark (microseconds).
ours_picture_us=$("$BENCH" --benchmark_repetitions=3 --benchmark_format=csv --pictures "$WORK/pictures" 2>/dev/null \
  | awk -F, '/^"InspectPicture"/ {print $4}' | best)
ours_movie_us=$("$BENCH" --benchmark_repetitions=3 --benchmark_format=csv --movies "$WORK/movies" 2>/dev/null \
  | awk -F, '/^"InspectMovie"/ {print $4}' | best)

identify_times=()
for run in 1 2 3; do
  t0=$(now); identify "${pictures[@]}" > /dev/null; t1=$(now)
  identify_times+=("$(echo "($t1 - $t0) * 1000000 / ${#pictures[@]}" | bc -l)")
done
identify_us=$(printf '%s\n' "${identify_times[@]}" | best)
ping_times=()
for run in 1 2 3; do
  t0=$(now); identify -ping "${pictures[@]}" > /dev/null; t1=$(now)
  ping_times+=("$(echo "($t1 - $t0) * 1000000 / ${#pictures[@]}" | bc -l)")
done
ping_us=$(printf '%s\n' "${ping_times[@]}" | best)

ffprobe_times=()
for run in 1 2 3; do
  t0=$(now)
  for m in "${movies[@]}"; do
    ffprobe -v error -show_entries format=duration:stream=width,height -of compact "$m" > /dev/null
  done
  t1=$(now)
  ffprobe_times+=("$(echo "($t1 - $t0) * 1000000 / ${#movies[@]}" | bc -l)")
done
ffprobe_us=$(printf '%s\n' "${ffprobe_times[@]}" | best)
# ffprobe's start-up alone, to tell how much of its time per file is the inspection.
start_times=()
for run in 1 2 3; do
  t0=$(now)
  for m in "${movies[@]}"; do ffprobe -version > /dev/null; done
  t1=$(now)
  start_times+=("$(echo "($t1 - $t0) * 1000000 / ${#movies[@]}" | bc -l)")
done
start_us=$(printf '%s\n' "${start_times[@]}" | best)

printf 'per JPEG:  ours %9.1f us  identify %9.1f us (ours/identify %.4f)  identify -ping %9.1f us (ours/ping %.4f)  target ours <= 100 us\n' \
  "$ours_picture_us" "$identify_us" "$(echo "$ours_picture_us / $identify_us" | bc -l)" \
  "$ping_us" "$(echo "$ours_picture_us / $ping_us" | bc -l)"
printf 'per movie: ours %9.1f us  ffprobe  %9.1f us (ours/ffprobe  %.4f)  ffprobe start-up %9.1f us  target ours <= 2000 us\n' \
  "$ours_movie_us" "$ffprobe_us" "$(echo "$ours_movie_us / $ffprobe_us" | bc -l)" "$start_us"
