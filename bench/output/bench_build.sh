#!/usr/bin/env bash
# Packing throughput, peak memory and JPEG re-encoding of the build.
#
#   bench/output/bench_build.sh BUILD_DIR
#
# BUILD_DIR is a configured and built tree (targets tavolin-cli, tavolin-player,
# tavolin-setup, tavolin-bench-build). Generated data lives in a folder under /tmp that is
# removed at the end. Figures:
#   pack ratio   = time of `cat movie music > file` / time of `tavolin-cli build --exe`
#                  (same files, same disk, best of 3 each, alternating; target >= 0.8)
#   peak memory  = maximum resident set size of the build (/usr/bin/time -v; target < 100 MB)
#   jpeg ratio   = our decode+encode time / `cjpeg -quality 90 -baseline` on the same BMP
#                  (best of 5 each; target <= 1.2)
set -euo pipefail

BUILD_DIR=$(cd "${1:?usage: bench_build.sh BUILD_DIR}" && pwd)
APP="$BUILD_DIR/app"
CLI="$APP/tavolin-cli"
HELPER="$BUILD_DIR/bench/tavolin-bench-build"
MOVIE_MB=${MOVIE_MB:-1024}
MUSIC_MB=${MUSIC_MB:-300}
for f in "$CLI" "$HELPER" "$APP/Bin/Execute.bin"; do
  [ -x "$f" ] || { echo "missing $f: build tavolin-cli, tavolin-player and tavolin-bench-build first" >&2; exit 1; }
done
command -v cjpeg >/dev/null || { echo "cjpeg is needed (libjpeg-turbo-progs)" >&2; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick's convert is needed" >&2; exit 1; }

WORK=$(mktemp -d /tmp/tavolin-bench-build.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$WORK/xdg" XDG_CONFIG_HOME="$WORK/xdg"

now() { date +%s.%N; }
best() { sort -g | head -n1; }

echo "generating ${MOVIE_MB} MB movie and ${MUSIC_MB} MB music in $WORK"
head -c "${MOVIE_MB}M" /dev/urandom > "$WORK/movie.mpg"
head -c "${MUSIC_MB}M" /dev/urandom > "$WORK/music.mp3"
"$HELPER" project "$WORK/bench.ssp" "$WORK/movie.mpg" "$WORK/music.mp3"
cat "$WORK/movie.mpg" "$WORK/music.mp3" > /dev/null   # both runs read from the same cache state

cat_times=()
build_times=()
for run in 1 2 3; do
  rm -f "$WORK/cat.out" "$WORK/out/Bench.exe"
  t0=$(now); cat "$WORK/movie.mpg" "$WORK/music.mp3" > "$WORK/cat.out"; t1=$(now)
  cat_times+=("$(echo "$t1 - $t0" | bc -l)")
  rm -f "$WORK/cat.out"
  t0=$(now)
  /usr/bin/time -v -o "$WORK/time.$run" "$CLI" build "$WORK/bench.ssp" --exe --output "$WORK/out" > /dev/null
  t1=$(now)
  build_times+=("$(echo "$t1 - $t0" | bc -l)")
done
cat_best=$(printf '%s\n' "${cat_times[@]}" | best)
build_best=$(printf '%s\n' "${build_times[@]}" | best)
peak_kb=$(grep -h "Maximum resident set size" "$WORK"/time.* | awk '{print $NF}' | sort -n | tail -n1)
size=$(stat -c %s "$WORK/out/Bench.exe")
printf 'pack: cat %.3f s, build %.3f s (%d bytes), ratio cat/build %.2f (target >= 0.8)\n' \
  "$cat_best" "$build_best" "$size" "$(echo "$cat_best / $build_best" | bc -l)"
printf 'peak memory of the build: %.1f MB (target < 100 MB)\n' "$(echo "$peak_kb / 1024" | bc -l)"
rm -f "$WORK/movie.mpg" "$WORK/music.mp3" "$WORK/out/Bench.exe"

echo "generating a 12-megapixel picture"
convert -size 4000x3000 plasma:fractal -blur 0x1 "$WORK/picture.png"
convert "$WORK/picture.png" -type TrueColor BMP3:"$WORK/picture.bmp"
cjpeg_times=()
for run in 1 2 3 4 5; do
  t0=$(now); cjpeg -quality 90 -baseline -outfile "$WORK/cjpeg.jpg" "$WORK/picture.bmp"; t1=$(now)
  cjpeg_times+=("$(echo "$t1 - $t0" | bc -l)")
done
cjpeg_best=$(printf '%s\n' "${cjpeg_times[@]}" | best)
read -r ours_best ours_size < <("$HELPER" jpeg "$WORK/picture.bmp" 5)
printf 'jpeg: cjpeg %.3f s (%d bytes), ours %.3f s (%d bytes), ratio ours/cjpeg %.2f (target <= 1.2)\n' \
  "$cjpeg_best" "$(stat -c %s "$WORK/cjpeg.jpg")" "$ours_best" "$ours_size" "$(echo "$ours_best / $cjpeg_best" | bc -l)"
