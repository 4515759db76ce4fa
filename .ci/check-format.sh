#!/usr/bin/env bash
# The C++ sources are laid out as .clang-format says, by clang-format 14 (another
# version may lay out the same code otherwise). Fails naming each file that is
# not; `clang-format-14 -i FILE` lays it out.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format-14 --dry-run --Werror "${files[@]}"
echo "clang-format: ${#files[@]} files laid out as .clang-format says"
