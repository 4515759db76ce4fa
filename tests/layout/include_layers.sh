#!/usr/bin/env bash
# The folders of src/ are layers, and their includes point down only. Fails,
# naming each offending line, when a file includes a layer above its own or a
# sibling it must not know, when src/ holds a folder that is no layer, or when
# code outside streams/ reaches into the fields of a stream (the key of
# streams/stream_fields.h is the streams' own, and the tests').
#
#   program   everything
#   table     table, report, streams, platform, numbers, convert
#   report    report, streams, platform, numbers
#   streams   streams, platform, numbers
#   platform  platform
#   numbers   numbers
#   convert   convert
#
#   include_layers.sh SOURCE_DIR          checks SOURCE_DIR/src
#   include_layers.sh --self-test         plants each kind of fault in a copy of
#                                         a small tree and requires the check to fail
set -u

check_tree() {
  local src=$1 status=0
  check() {
    local folder=$1 allowed=$2
    [ -d "$src/$folder" ] || return 0
    while IFS= read -r hit; do
      echo "layering: $hit"
      status=1
    done < <(grep -rn '#include "' "$src/$folder" | grep -Ev "#include \"($allowed)/")
  }
  check program 'program|table|report|streams|platform|numbers|convert'
  check table 'table|report|streams|platform|numbers|convert'
  check report 'report|streams|platform|numbers'
  check streams 'streams|platform|numbers'
  check platform 'platform'
  check numbers 'numbers'
  check convert 'convert'
  local folder
  for folder in "$src"/*/; do
    case "$(basename "$folder")" in
      program | table | report | streams | platform | numbers | convert) ;;
      *)
        echo "layering: $folder is no layer of the rule"
        status=1
        ;;
    esac
  done
  while IFS= read -r hit; do
    echo "layering: a stream's fields reached from outside streams/: $hit"
    status=1
  done < <(grep -rn 'stream_fields\.h\|fields_of(' "$src" --include='*.h' --include='*.cpp' | grep -v "^$src/streams/")
  return $status
}

if [ "${1:-}" = --self-test ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  failures=0
  plant() {
    local name=$1 file=$2 line=$3
    rm -rf "$work/src"
    mkdir -p "$work/src/numbers" "$work/src/streams" "$work/src/table"
    echo '#include "numbers/scan.h"' >"$work/src/streams/fields.h"
    echo '#include "streams/fields.h"' >"$work/src/table/records.cpp"
    check_tree "$work/src" >/dev/null || {
      echo "self-test: the clean tree fails"
      failures=1
    }
    mkdir -p "$(dirname "$work/src/$file")"
    echo "$line" >>"$work/src/$file"
    if check_tree "$work/src" >/dev/null; then
      echo "self-test: not caught: $name"
      failures=1
    else
      echo "self-test: caught: $name"
    fi
  }
  plant "numbers including streams" numbers/scan.h '#include "streams/text_input.h"'
  plant "streams including table" streams/fields.h '#include "table/layout.h"'
  plant "table including program" table/records.cpp '#include "program/console.h"'
  plant "a folder that is no layer" run/old.h '#include "numbers/scan.h"'
  plant "table reaching into a stream" table/records.cpp 'auto& f = fields_of(in);'
  exit $failures
fi

src=${1:?usage: include_layers.sh SOURCE_DIR | --self-test}/src
if check_tree "$src"; then
  echo "includes point one way"
  exit 0
fi
exit 1
