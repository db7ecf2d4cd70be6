#!/usr/bin/env bash
# Side by side with an earlier commit: builds BASE beside the working tree (Release, the shipped
# programs only), runs both on the same inputs alternately and prints every figure as a ratio
# new/base (time and peak memory), plus the anchors (an iconv and an xmlwf pass).
#
#   bench/compare.sh BASE [--runs N] [--busy]
#
# BASE is any commit (a hash, a tag, HEAD~3). Its sources are exported once into
# $GAEB_COMPARE_ROOT/<hash> (default /tmp/gaeb-compare) and built there. Inputs are the 100 MB
# files of bench/run_all.sh in $GAEB_BENCH_DATA (default /tmp), made once, and the first MiB of
# the GAEB 90 one for the start-to-delivered figure. --busy adds seven GAEB 90 runs per side,
# each side's in a block of its own, beside a busy loop on one core (started and ended here, at
# most 30 minutes).
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -ge 1 ] || { sed -n '2,13p' "$0"; exit 2; }
base=$(git rev-parse --verify "$1^{commit}")
shift

data=${GAEB_BENCH_DATA:-/tmp}
root=${GAEB_COMPARE_ROOT:-/tmp/gaeb-compare}
base_src=$root/$base/src
base_build=$root/$base/build
new_build=build/compare

build() {
  local src=$1 out=$2
  cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$out" -j2 --target gaeb2json gaeb-importer gaeb-exchange-stub >/dev/null
}

if [ ! -f "$base_src/CMakeLists.txt" ]; then
  rm -rf "$base_src"
  mkdir -p "$base_src"
  git archive "$base" | tar -x -C "$base_src"
fi
echo "building base $base and the working tree"
build "$base_src" "$base_build"
build . "$new_build"

gaeb90=$data/gaeb90_100mb.d83
tagged_rtf=$data/tagged_rtf_100mb.x83
xml=$data/gaebxml_100mb.x83
small=$data/gaeb90_1mb.d83
[ -s "$gaeb90" ] || python3 bench/import/gen_gaeb90.py 100 "$gaeb90"
[ -s "$tagged_rtf" ] || python3 bench/import/gen_tagged.py 100 "$tagged_rtf" --rtf
[ -s "$xml" ] || python3 bench/import/gen_gaebxml.py 100 "$xml"
if [ ! -s "$small" ]; then
  # Whole records only: the first MiB up to its last line end.
  head -c 1048576 "$gaeb90" | python3 -c \
    'import sys; b = sys.stdin.buffer.read(); sys.stdout.buffer.write(b[:b.rfind(b"\r\n") + 2])' \
    >"$small"
fi

exec python3 bench/compare.py --base "$base_build" --new "$new_build" --gaeb90 "$gaeb90" \
  --tagged-rtf "$tagged_rtf" --xml "$xml" --small "$small" "$@"
