#!/usr/bin/env bash
# Adding pictures to the media list through the editor's add command (worker, progress
# window, hand-over), against ImageMagick's identify on the same files in the same run.
#
#   bench/editor/bench_media_add.sh BUILD_DIR
#
# BUILD_DIR is a configured tree with tavolin-bench-media-add built. PICTURES (default
# 1000) JPEG photos of 1600 x 1200 are made in a folder under /tmp, removed at the end.
# The add command pauses 1 ms after each file by design; that pause is in its figure.
set -euo pipefail

BUILD_DIR=$(cd "${1:?usage: bench_media_add.sh BUILD_DIR}" && pwd)
BENCH="$BUILD_DIR/bench/tavolin-bench-media-add"
PICTURES=${PICTURES:-1000}
[ -x "$BENCH" ] || { echo "missing $BENCH: build tavolin-bench-media-add first" >&2; exit 1; }
for tool in convert identify bc; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

WORK=$(mktemp -d /tmp/tavolin-bench-add.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen
mkdir -p "$WORK/pictures"
convert -size 1600x1200 plasma:fractal -seed 7 -quality 88 "$WORK/photo.jpg"
for i in $(seq -w 1 "$PICTURES"); do cp "$WORK/photo.jpg" "$WORK/pictures/photo-$i.jpg"; done
cat "$WORK"/pictures/* > /dev/null   # both read from the page cache

figures=$("$BENCH" "$WORK/pictures")
echo "$figures"
ours=$(echo "$figures" | awk '/^add_us_per_file/ {print $2}')

now() { date +%s.%N; }
t0=$(now); identify "$WORK"/pictures/* > /dev/null; t1=$(now)
identify_us=$(echo "($t1 - $t0) * 1000000 / $PICTURES" | bc -l)
t0=$(now); identify -ping "$WORK"/pictures/* > /dev/null; t1=$(now)
ping_us=$(echo "($t1 - $t0) * 1000000 / $PICTURES" | bc -l)
printf 'per picture: add command %.1f us, identify %.1f us (add/identify %.3f), identify -ping %.1f us (add/ping %.3f)\n' \
  "$ours" "$identify_us" "$(echo "$ours / $identify_us" | bc -l)" "$ping_us" "$(echo "$ours / $ping_us" | bc -l)"
