#!/usr/bin/env bash
# Replacing an existing output against writing a new one: loops of runs over a
# table whose output is about 50 MB, each run either into a fresh name (the
# output removed before the run, untimed) or over the output of the run before,
# on one thread (FLOVERAN_THREADS=1) and on the threads the tool takes, for one
# build or two compared in the same loop. See bench/README.md.
#
#   bench/replace_output.sh [-n RUNS] [-b BINARY] [-c OTHER_BINARY] [-g GENERATOR] [-d FOLDER]
#
#   -n RUNS          timed runs per case and binary (default 15); the median is kept
#   -b BINARY        the tool to measure (default build/release/floveran)
#   -c OTHER_BINARY  a second build (e.g. the one before a change), measured in the
#                    same loop, alternating; their outputs must be the same bytes
#   -g GENERATOR     the table generator (default build/release/bench/generate_table)
#   -d FOLDER        where the runs write (default a mktemp -d folder in $TMPDIR or
#                    /tmp): the file system under test
#
# Within each round every binary runs every case once (fresh and replace, one
# thread and default threads), in a shuffled order (shuf). Wall time from date +%s%N around the
# run. Prints the median of each case, the ratio replace / fresh of each binary
# and thread setting, and, with -c, the ratio of the two binaries per case.
# Exit status 1 when a run fails or the outputs differ.
set -euo pipefail

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$script_dir/.." && pwd)

runs=15
binary=$root/build/release/floveran
other=
generator=$root/build/release/bench/generate_table
folder=

usage() { sed -n '2,21p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit "${1:-2}"; }

while getopts "n:b:c:g:d:h" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    b) binary=$OPTARG ;;
    c) other=$OPTARG ;;
    g) generator=$OPTARG ;;
    d) folder=$OPTARG ;;
    h) usage 0 ;;
    *) usage 2 ;;
  esac
done
shift $((OPTIND - 1))
[[ $# -eq 0 ]] || usage 2
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "RUNS must be a positive integer" >&2; exit 2; }

absolute() { [[ $1 = /* ]] && echo "$1" || echo "$PWD/$1"; }
binary=$(absolute "$binary")
generator=$(absolute "$generator")
[[ -z $other ]] || other=$(absolute "$other")
for exe in "$binary" "$generator" ${other:+"$other"}; do
  [[ -x $exe ]] || { echo "not found or not executable: $exe" >&2; exit 2; }
done

if [[ -n $folder ]]; then
  work=$(mktemp -d "$(absolute "$folder")/floveran_replace.XXXXXX")
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/floveran_replace.XXXXXX")
fi
trap 'rm -rf "$work"' EXIT

# 50 gauges, 11 years of hourly records: about 38 MB in, 50 MB out.
"$generator" 50 11 hourly lf 24 "$work/in.txt"
binaries=("$binary")
[[ -z $other ]] || binaries+=("$other")
cases=(fresh:1 replace:1 fresh:default replace:default)

# One run of binary $1 (index $2) in case $3; appends its milliseconds to the
# case's file.
run_case() {
  local exe=$1 index=$2 mode=${3%%:*} threads=${3##*:}
  local dir=$work/b$index-${3/:/-}
  mkdir -p "$dir"
  cd "$dir"
  [[ -e in.txt ]] || ln -s "$work/in.txt" in.txt
  if [[ $mode == fresh ]]; then
    rm -f out.txt
  elif [[ ! -e out.txt ]]; then
    "$exe" in.txt out.txt > /dev/null  # the output to replace, untimed
  fi
  local start end status=0
  start=$(date +%s%N)
  if [[ $threads == 1 ]]; then
    FLOVERAN_THREADS=1 "$exe" in.txt out.txt > /dev/null || status=$?
  else
    "$exe" in.txt out.txt > /dev/null || status=$?
  fi
  end=$(date +%s%N)
  [[ $status -eq 0 ]] || { echo "run failed with status $status: $exe ($3)" >&2; exit 1; }
  echo $(((end - start) / 1000)) >> "$work/times-b$index-${3/:/-}"
  cd "$work"
}

for ((round = 0; round <= runs; ++round)); do
  # Every binary and case once, in an order of its own each round, so that no
  # run always follows the same other (whose write-back may still be going on).
  for pair in $(for index in "${!binaries[@]}"; do for c in "${cases[@]}"; do echo "$index/$c"; done; done | shuf); do
    run_case "${binaries[${pair%%/*}]}" "${pair%%/*}" "${pair#*/}"
  done
  # The first round only warms the page cache up.
  if ((round == 0)); then rm -f "$work"/times-*; fi
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1000 }'; }
reference=$(sha256sum < "$work/b0-fresh-1/out.txt")
failed=0
for index in "${!binaries[@]}"; do
  for c in "${cases[@]}"; do
    [[ $(sha256sum < "$work/b$index-${c/:/-}/out.txt") == "$reference" ]] || { echo "output differs: ${binaries[$index]} $c" >&2; failed=1; }
  done
done

printf 'output %s MB, %s runs per case (median ms)\n' "$(($(stat -c %s "$work/b0-fresh-1/out.txt") / 1000000))" "$runs"
printf '%-10s %10s %10s %10s %16s %10s %10s %16s\n' binary "fresh 1" "replace 1" "ratio" "fresh default" "replace d." "ratio" ""
for index in "${!binaries[@]}"; do
  f1=$(median "$work/times-b$index-fresh-1"); r1=$(median "$work/times-b$index-replace-1")
  fd=$(median "$work/times-b$index-fresh-default"); rd=$(median "$work/times-b$index-replace-default")
  printf '%-10s %10s %10s %10s %16s %10s %10s   %s\n' "b$index" "$f1" "$r1" "$(awk "BEGIN { printf \"%.2f\", $r1 / $f1 }")" \
    "$fd" "$rd" "$(awk "BEGIN { printf \"%.2f\", $rd / $fd }")" "${binaries[$index]}"
done
if [[ -n $other ]]; then
  for c in "${cases[@]}"; do
    printf 'b0 / b1 %-16s %s\n' "$c" "$(awk "BEGIN { printf \"%.3f\", $(median "$work/times-b0-${c/:/-}") / $(median "$work/times-b1-${c/:/-}") }")"
  done
fi
exit $failed
