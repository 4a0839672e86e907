#!/bin/sh
# A compiler launcher that appends each compile's processor time to $KZ5_CPU_LOG as
# "<user seconds> <system seconds> <wall seconds> <output file>". On a machine that other builds
# share, the wall time of a unit says more about the load than about the unit; the processor time
# does not. Use it in place of ccache, which then stays out of the measurement:
#   cmake ... -DCCACHE_PROGRAM="$PWD/tools/ci/cpu-time.sh"
#   KZ5_CPU_LOG=/tmp/cpu.log cmake --build <dir>
#   tools/ci/ci_times.py --cpu /tmp/cpu.log
out=""
prev=""
for arg in "$@"; do
    if [ "$prev" = "-o" ]; then out="$arg"; fi
    prev="$arg"
done
exec /usr/bin/time -a -o "${KZ5_CPU_LOG:-cpu-time.log}" -f "%U %S %e $out" "$@"
