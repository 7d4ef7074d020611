#!/usr/bin/env bash
# Builds (when needed) and runs one fuzz target.
#
#   fuzz/run_fuzzer.sh TARGET SECONDS [libFuzzer arguments...]
#
# TARGET is cmdline, input, cue, sums or flac. SECONDS > 0 limits the run's time; 0 sets no
# time limit (give -runs=N instead, as CI does). The run starts from the seed
# corpus fuzz/corpus/TARGET and keeps what it finds in a work corpus outside
# the source tree, BUILD/fuzz-work/TARGET/corpus, with crashes and failed
# checks in BUILD/fuzz-work/TARGET/artifacts. BUILD is $FUZZ_BUILD_DIR, by
# default build-fuzz at the top of the tree; it is configured with clang 14
# and -DTRACKSAW_FUZZ=ON when it does not exist yet.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer arguments...]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
case $target in
  cmdline) max_len=1024 ;;
  input) max_len=16384 ;;
  cue) max_len=4096 ;;
  sums) max_len=8192 ;;
  flac) max_len=32768 ;;
  *) echo "$0: unknown target $target (cmdline, input, cue, sums or flac)" >&2; exit 2 ;;
esac
case $seconds in
  ''|*[!0-9]*) echo "$0: SECONDS must be a whole number" >&2; exit 2 ;;
esac

top=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
mkdir -p "$build"
build=$(cd "$build" && pwd)

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$build" -DTRACKSAW_FUZZ=ON -DTRACKSAW_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target "fuzz_$target" >/dev/null

# The target moves into a scratch directory of its own: every path it is
# given must be absolute.
work=$build/fuzz-work/$target
mkdir -p "$work/corpus" "$work/artifacts"
args=(-artifact_prefix="$work/artifacts/" -max_len="$max_len" -timeout=25 -print_final_stats=1)
if [ -f "$top/fuzz/$target.dict" ]; then
  args+=(-dict="$top/fuzz/$target.dict")
fi
if [ "$seconds" -gt 0 ]; then
  args+=(-max_total_time="$seconds")
fi

cd "$work"
exec "$build/fuzz/fuzz_$target" "${args[@]}" "$@" "$work/corpus" "$top/fuzz/corpus/$target"
