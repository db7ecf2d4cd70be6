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

# Ctrl+C typed into the stub's console: it stops and gives the location file back.
location=$(winepath -u 'C:\users\'"$(id -un)"'\Temp\ZVTempDir\ZVX-EXCHANGELOCALSERVICE.TXT')
location_win=$(wine "$stub" --pipe console-probe-$$ --max-seconds 0 2>&1 >/dev/null | tr -d '\r' |
  sed -n 's/^gaeb-exchange-stub: wrote \(.*ZVX-EXCHANGELOCALSERVICE.TXT\).*/\1/p')
[ -n "$location_win" ] && location=$(winepath -u "$location_win" 2>/dev/null | tr -d '\r')
for before in none 'HostPipe\r\n'; do
  rm -f "$location"
  [ "$before" = none ] || printf "$before" >"$location"
  pipe=console-ctrl-c-$$
  out=$( (for _ in $(seq 1 300); do grep -qs "^$pipe" "$location" && break; sleep 0.05; done
          printf '\003'; sleep 3) |
        script -qec "$(printf '%q ' wine "$stub" --pipe "$pipe" --max-seconds 30)" /dev/null 2>&1 |
        sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g; s/[\r ]//g')
  expect "the stub stopped by Ctrl+C" "$out" 'serving\\.\pipe\'"$pipe"
  if [ "$before" = none ]; then
    [ ! -e "$location" ] ||
      { echo "FAIL: Ctrl+C left $(cat "$location")"; failures=$((failures + 1)); }
  else
    [ "$(od -An -c "$location" 2>&1)" = "$(printf "$before" | od -An -c)" ] ||
      { echo "FAIL: Ctrl+C did not give the old location file back"; failures=$((failures + 1)); }
  fi
done
rm -f "$location"

if [ "$failures" -gt 0 ]; then
  echo "console test: $failures failure(s)"
  exit 1
fi
echo "console test: the tools' letters are right in a console"
