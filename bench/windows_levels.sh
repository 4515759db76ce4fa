#!/usr/bin/env bash
# The speed of the vector levels of the Windows build under Wine, beside the same
# levels of the Linux build: table (a) of run_throughput.sh (50 gauges, 10 years
# of hourly records) on one thread (FLOVERAN_THREADS=1), each build at the scalar
# level and at its best, in alternating rounds, so that the four share the same
# moments of this machine; the median of each, and the ratio scalar / best of
# each build. The outputs of all four must be the same bytes (status 1 if not).
#
#   bench/windows_levels.sh [-n ROUNDS] [-l LINUX_BINARY] [-w WINDOWS_EXE] [-g GENERATOR] [-p WINE_PREFIX]
#
#   -n ROUNDS        timed rounds (default 7)
#   -l LINUX_BINARY  default build/release/floveran
#   -w WINDOWS_EXE   default build/windows/floveran.exe
#   -g GENERATOR     default build/release/bench/generate_table
#   -p WINE_PREFIX   default build/windows/wine (made on first use)
#
# A run under Wine includes starting a Windows process (some tens of
# milliseconds); the table is large enough that the conversion dominates, and
# the start is timed too by an empty run (the tool's usage text) at each level.
# Each run writes a fresh output (the old one removed before the clock starts).
set -euo pipefail

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$script_dir/.." && pwd)
rounds=7
linux=$root/build/release/floveran
windows=$root/build/windows/floveran.exe
generator=$root/build/release/bench/generate_table
prefix=$root/build/windows/wine
while getopts "n:l:w:g:p:" opt; do
  case $opt in
    n) rounds=$OPTARG ;;
    l) linux=$OPTARG ;;
    w) windows=$OPTARG ;;
    g) generator=$OPTARG ;;
    p) prefix=$OPTARG ;;
    *) sed -n '2,18p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
absolute() { [[ $1 = /* ]] && echo "$1" || echo "$PWD/$1"; }
linux=$(absolute "$linux")
windows=$(absolute "$windows")
generator=$(absolute "$generator")
prefix=$(absolute "$prefix")

work=$(mktemp -d "${TMPDIR:-/tmp}/floveran_levels.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$generator" 50 10 hourly lf 1 "$work/in.txt" >/dev/null
best=$(grep -qw avx512f /proc/cpuinfo && echo avx512 || (grep -qw avx2 /proc/cpuinfo && echo avx2 || echo scalar))

now() { date +%s%N; }
# time_run BUILD LEVEL [ARGUMENTS...]: milliseconds of one run in $work.
time_run() {
  local build=$1 level=$2
  shift 2
  local start end
  # Into a fresh name: a replacement of an existing output waits for its
  # write-back on some file systems, the same for every level.
  rm -f "$work/out.txt"
  start=$(now)
  if [[ $build == linux ]]; then
    (cd "$work" && FLOVERAN_THREADS=1 FLOVERAN_VECTOR_LEVEL=$level "$linux" "$@" >/dev/null 2>&1) || true
  else
    (cd "$work" && FLOVERAN_THREADS=1 FLOVERAN_VECTOR_LEVEL=$level \
      bash "$root/cmake/run-under-wine.sh" --bytes "$prefix" "$windows" "$@" >/dev/null 2>&1) || true
  fi
  end=$(now)
  echo $(((end - start) / 1000))
}
median() { tr ' ' '\n' | grep . | sort -n | awk '{v[NR]=$1} END {m=int((NR+1)/2); if (NR%2) print v[m]/1000; else print (v[m]+v[m+1])/2000}'; }

configs=("linux scalar" "linux $best" "windows scalar" "windows $best")
declare -A times starts sums
for config in "${configs[@]}"; do
  read -r build level <<<"$config"
  time_run "$build" "$level" in.txt "out_${build}_$level.txt" >/dev/null  # untimed: page cache, Wine server
  sums[$config]=$(sha256sum "$work/out_${build}_$level.txt" | cut -c1-16)
done
for ((round = 1; round <= rounds; round++)); do
  for config in "${configs[@]}"; do
    read -r build level <<<"$config"
    times[$config]+=" $(time_run "$build" "$level" in.txt out.txt)"
    starts[$config]+=" $(time_run "$build" "$level")"
  done
done

echo "table (a): $(wc -c <"$work/in.txt") bytes; one thread; $rounds rounds; best level here: $best"
printf '%-8s %-7s %10s %12s %12s %18s\n' build level "median ms" "start ms" "less start" "output sha256"
declare -A med net
for config in "${configs[@]}"; do
  read -r build level <<<"$config"
  med[$config]=$(median <<<"${times[$config]}")
  start=$(median <<<"${starts[$config]}")
  net[$config]=$(awk -v a="${med[$config]}" -v b="$start" 'BEGIN {printf "%.1f", a - b}')
  printf '%-8s %-7s %10s %12s %12s %18s\n' "$build" "$level" "${med[$config]}" "$start" "${net[$config]}" \
    "${sums[$config]}"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
for build in linux windows; do
  echo "$build: scalar / $best = $(ratio "${med[$build scalar]}" "${med[$build $best]}")" \
    "(less the start of a process: $(ratio "${net[$build scalar]}" "${net[$build $best]}"))"
done
status=0
for config in "${configs[@]:1}"; do
  [[ ${sums[$config]} == "${sums[${configs[0]}]}" ]] || { echo "DIFFERENT output: $config"; status=1; }
done
[[ $status -eq 0 ]] && echo "the same output from all four"
exit $status
