#!/bin/sh
# Times ffmpeg's xfade filter at 1920x1080 (32-bit RGBA, one thread) for the transitions a
# user would pick instead of ours. Prints frames per second of the transition alone (processor
# time of the same pipeline with the transition out of reach is taken off) and of the whole run.
set -eu
command -v ffmpeg >/dev/null 2>&1 || { echo "xfade.sh: ffmpeg is not installed" >&2; exit 1; }
FRAMES=${FRAMES:-60}
RATE=30
XDUR=$(awk "BEGIN { print $FRAMES / $RATE }")
SRC="-f lavfi -i testsrc2=size=1920x1080:rate=$RATE -f lavfi -i smptehdbars=size=1920x1080:rate=$RATE"

run() {
    # Processor time (user + system) of one ffmpeg run in seconds: steady on a busy machine.
    # shellcheck disable=SC2086
    ffmpeg -hide_banner -nostats -benchmark -threads 1 -filter_threads 1 -filter_complex_threads 1 \
        $SRC -filter_complex "$1" -frames:v "$FRAMES" -f null - </dev/null 2>&1 |
        sed -n 's/^bench: utime=\([0-9.]*\)s stime=\([0-9.]*\)s.*/\1 \2/p' | awk '{ print $1 + $2 }'
}

# The same pipeline with the transition set after the last frame: xfade passes frames through.
base=$(run "[0]format=rgba[a];[1]format=rgba[b];[a][b]xfade=transition=fade:duration=1:offset=100000,format=rgba")
echo "baseline pipeline (${FRAMES} frames): ${base} s"
for t in wipeleft slideleft circleopen dissolve fade; do
    total=$(run "[0]format=rgba[a];[1]format=rgba[b];[a][b]xfade=transition=$t:duration=$XDUR:offset=0,format=rgba")
    awk -v t="$t" -v total="$total" -v base="$base" -v n="$FRAMES" 'BEGIN {
        own = total - base; if (own <= 0) own = 1e-6;
        printf "xfade %-10s %7.1f frames/s (whole pipeline %6.1f frames/s)\n", t, n / own, n / total }'
done
