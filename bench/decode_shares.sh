#!/bin/bash
# Where our decoding time goes on each recording: perf samples the in-process
# decoder benchmark with call stacks, and of the samples taken inside our
# server-message dispatcher this prints the share spent in the inflate library
# (ISA-L's igzip, or zlib in a build with FARSIGHT_INFLATE=zlib) and
# in libjpeg (the libraries doing the work the encoding asks for) and in the
# rest (our own decoding, copying and converting); the last two columns are
# libjpeg's share of the time spent in Tight's JPEG rectangles alone and the
# inflate library's share of the time spent in Tight rectangles alone (igzip's
# samples, which unwind to nothing, count as Tight's in a Tight recording).
#
#     bench/decode_shares.sh [BUILD_DIR] [NAME_REGEX]
#
# Needs perf (linux-perf) and a build with the benchmarks (ninja decode_bench).
set -euo pipefail
build=${1:-build}
filter=${2:-.}
bench="$build/bench/decode_bench"
[ -x "$bench" ] || { echo "decode_shares: build $bench first (ninja -C $build decode_bench)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

names=$("$bench" --benchmark_list_tests | sed 's|/.*||' | grep -E "$filter")
printf '%-18s %8s %8s %8s %8s %12s %13s\n' recording samples inflate libjpeg rest "libjpeg/JPEG" "inflate/Tight"
for name in $names; do
    perf record -q -F 4000 --call-graph dwarf,32768 -o "$work/perf.data" -- \
        "$bench" --benchmark_filter="^$name/" --benchmark_min_time=1 >/dev/null 2>&1
    perf script -i "$work/perf.data" -F ip,sym,dso 2>/dev/null | python3 -c '
import sys
name = sys.argv[1]
inside = inflate = jpeg = jpegRects = tightRects = tightInflate = 0
stack = []
def finish():
    global inside, inflate, jpeg, jpegRects, tightRects, tightInflate
    if not stack:
        return
    # Only our decoding counts: libvncclient runs in the same benchmark.
    # igzip is ours alone, and its assembly leaves no frames to unwind
    # through, so a sample in it counts without our dispatcher in sight.
    # A library counts for all that its calls take, the copies of the C
    # library that they make included.
    leaf = stack[0]
    if "libisal" in leaf:
        inside += 1
        inflate += 1
        if name.startswith("xvnc-tight"):
            tightRects += 1
            tightInflate += 1
    elif any("dispatchServerMessage" in frame for frame in stack):
        inside += 1
        if any("libz.so" in frame or "libisal" in frame for frame in stack):
            inflate += 1
        elif any("libjpeg" in frame for frame in stack):
            jpeg += 1
        # The JPEG rectangles alone: a JPEG recording has fills and
        # palettes too, where libjpeg has nothing to do.
        if any("decodeTightJpeg" in frame for frame in stack):
            jpegRects += 1
        # Tight rectangles alone, without the CopyRect and the like around them.
        if any("decodeTight" in frame for frame in stack):
            tightRects += 1
            if any("libz.so" in frame or "libisal" in frame for frame in stack):
                tightInflate += 1
for line in sys.stdin:
    line = line.strip()
    if not line:
        finish()
        stack = []
    else:
        stack.append(line)
finish()
share = lambda n, whole: "%7.1f%%" % (100.0 * n / whole) if whole else "      -"
print("%-18s %8d %8s %8s %8s %12s %13s" % (name, inside, share(inflate, inside), share(jpeg, inside),
                                           share(inside - inflate - jpeg, inside), share(jpeg, jpegRects),
                                           share(tightInflate, tightRects)))
' "$name"
done
