#!/usr/bin/env bash
# The Windows build must hold no aligned 32- or 64-byte vector move with a memory
# operand. 64-bit Windows keeps its stacks aligned to 16 bytes only, and GCC for
# MinGW-w64 may place 32- and 64-byte vector values there (GCC bug 54412), where
# an aligned move (vmovdqa and its kin) faults whenever the address is not a
# multiple of 32 or 64. The build assembles every such move in its unaligned
# form (-Wa,-muse-unaligned-vector-move); this check reads the program itself,
# whatever compiler built it, since a run under Wine, whose stacks start
# aligned, cannot show the fault. Any base register counts: a copy of the stack
# pointer in another register escapes a filter on rsp and rbp.
#
#   aligned_vector_moves.sh PROGRAM.exe [OBJDUMP]   disassembles and checks it
#   aligned_vector_moves.sh --listing FILE          checks a disassembly listing
#   aligned_vector_moves.sh --self-test DIR         the check must fail on the
#                                                   planted listing of DIR and
#                                                   pass on the clean one
# Prints each offending instruction and the count, and ends with status 1 when
# there is any.
set -uo pipefail

# vmovdqa, vmovdqa32, vmovdqa64, vmovaps, vmovapd and the non-temporal moves
# (which have no unaligned form), with a ymm or zmm register and an operand in
# memory (AT&T syntax: a parenthesis, as in 0x20(%rsp) or (%rax,%rcx,8)).
aligned_moves() {
  grep -E '\bvmov(dqa|dqa32|dqa64|aps|apd|ntdq|ntdqa|ntps|ntpd)\b' "$1" | grep -E '%[yz]mm[0-9]+' | grep -E '\('
}

check_listing() {
  local listing=$1 hits count
  hits=$(aligned_moves "$listing")
  count=$(printf '%s' "$hits" | grep -c . || true)
  if [ "$count" -gt 0 ]; then
    printf '%s\n' "$hits" | head -20
    echo "aligned 32- or 64-byte vector moves with a memory operand: $count"
    return 1
  fi
  echo "aligned 32- or 64-byte vector moves with a memory operand: 0"
  return 0
}

case "${1:-}" in
  --listing)
    check_listing "${2:?usage: aligned_vector_moves.sh --listing FILE}"
    exit $?
    ;;
  --self-test)
    fixtures=${2:?usage: aligned_vector_moves.sh --self-test DIR}
    status=0
    if check_listing "$fixtures/planted_aligned_moves.txt" >/dev/null; then
      echo "self-test: the planted aligned moves were not caught"
      status=1
    else
      echo "self-test: caught the planted aligned moves ($(aligned_moves "$fixtures/planted_aligned_moves.txt" | wc -l) of them)"
    fi
    if ! check_listing "$fixtures/unaligned_moves.txt" >/dev/null; then
      echo "self-test: the unaligned and register moves were taken for aligned ones"
      status=1
    else
      echo "self-test: the unaligned and register moves pass"
    fi
    exit $status
    ;;
  "" | -*)
    echo "usage: aligned_vector_moves.sh PROGRAM.exe [OBJDUMP] | --listing FILE | --self-test DIR" >&2
    exit 2
    ;;
esac

program=$1
objdump=${2:-x86_64-w64-mingw32-objdump}
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
if ! "$objdump" -d --no-show-raw-insn "$program" >"$listing"; then
  echo "cannot disassemble $program with $objdump"
  exit 1
fi
# A listing without a single vector instruction would pass for the wrong reason
# (a build without the kernels, or a disassembler that read nothing).
vector=$(grep -cE '%[yz]mm[0-9]+' "$listing" || true)
echo "$program: $vector instructions on ymm or zmm registers"
if [ "$vector" -eq 0 ]; then
  echo "no 32- or 64-byte vector instruction at all: the kernels are not in this build"
  exit 1
fi
check_listing "$listing"
