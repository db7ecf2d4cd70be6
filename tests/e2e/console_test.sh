#!/usr/bin/env bash
# The Windows tools in a real console: Wine's console on a pseudo-terminal (script(1)) shows
# what the program wrote in the console's code page (850 on a German system) and hands it to the
# terminal in UTF-8. Letters written as ANSI bytes come out as "T³r÷ffnung"; written through the
# console's wide-character API they are right.
#   console_test.sh GAEB2JSON.EXE RTF2TXT.EXE STUB.EXE FIXTURES
set -uo pipefail
gaeb2json=$1 rtf2txt=$2 stub=$3 fixtures=$4
export WINEDEBUG=-all LC_ALL=de_DE.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Runs the program in a console; prints what the terminal received, without control codes and
# without blanks (the console moves the cursor over them instead of writing them).
console() {
  local command
  printf -v command '%q ' wine "$@"
  script -qec "$command" /dev/null </dev/null 2>&1 | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g; s/[\r ]//g'
}

expect() {  # what the output is about, the output, the text that must be in it
  if [[ $2 != *"$3"* ]]; then
    echo "FAIL: $1: no '$3' in:"
    echo "$2" | head -c 2000
    echo
    failures=$((failures + 1))
  fi
}
refuse() {  # what, output, text that must not be in it
  if [[ $2 == *"$3"* ]]; then
    echo "FAIL: $1: '$3' shown"
    failures=$((failures + 1))
  fi
}

out=$(console "$gaeb2json" "$fixtures/gaeb/twin.p83" --taxh 19)
expect "gaeb2json document" "$out" 'Türöffnung'
refuse "gaeb2json document" "$out" 'T³r÷ffnung'

printf '%s' '{\rtf1 \'"'"'dcbersicht T\'"'"'fcr\'"'"'f6ffnung}' >"$work/text.rtf"
out=$(console "$rtf2txt" "Z:$work/text.rtf")
expect "rtf2txt text" "$out" 'ÜbersichtTüröffnung'

out=$(console "$gaeb2json" "Z:$work/fehlt.x83")
expect "gaeb2json message on standard error" "$out" 'nosuchfile:Z:'

for program in "$gaeb2json" "$rtf2txt" "$stub"; do
  out=$(console "$program" '/?')
  expect "$(basename "$program") /?" "$out" '--version'
done

if [ "$failures" -gt 0 ]; then
  echo "console test: $failures failure(s)"
  exit 1
fi
echo "console test: the tools' letters are right in a console"
