#!/usr/bin/env bash
# Checks what an administrator receives from scripts/package.sh, read back from the archives
# themselves: the checksums; the exact listing of each archive; the guides (not empty, the
# version filled in, in the zip with a byte order mark and CR LF); that every .exe imports only
# DLLs of Windows itself and carries its version resource and manifest; that every tool answers
# --version with the version CMake's project() has; that the Linux importer and gaeb2json are
# static; and that each archive's importer, run against the stub from the same archive (the
# .exe under Wine), delivers the expected document for the sample.
#   scripts/check-package.sh [DIST]     (default: dist/)
# Every failure is one FAIL line with its reason; the check goes on to the end and sums up.
# GAEB_CHECK_WINEPREFIX names a Wine prefix to run the .exe in (default: a fresh one of its own,
# so that no other Wine process's service-location file gets in the way).
set -uo pipefail

# What each archive holds, exactly, below its top folder: one line per file.
zip_files=(
  gaeb-importer.exe
  gaeb-exchange-stub.exe
  gaeb2json.exe
  rtf2txt.exe
  admin-guide.txt
  admin-guide-de.txt
  THIRD-PARTY-NOTICES.txt
)
tarball_files=(
  bin/gaeb-importer
  bin/gaeb-exchange-stub
  bin/gaeb2json
  bin/rtf2txt
  share/doc/gaeb-importer/README.md
  share/doc/gaeb-importer/admin-guide.txt
  share/doc/gaeb-importer/admin-guide-de.txt
  share/doc/gaeb-importer/LICENSE
  share/doc/gaeb-importer/THIRD-PARTY-NOTICES.txt
)
# The guides for administrators, in the zip's top folder and the tarball's doc folder.
guides=(admin-guide.txt admin-guide-de.txt)

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
dist=$(cd "${1:-dist}" && pwd) || { echo "FAIL: no folder ${1:-dist}"; exit 1; }
build_root=${GAEB_BUILD_ROOT:-build}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_root/windows/CMakeCache.txt")
[ -n "$version" ] || { echo "FAIL: no project version in $build_root/windows/CMakeCache.txt"; exit 1; }
IFS=. read -r major minor patch <<<"$version"
programs=(gaeb-importer gaeb-exchange-stub gaeb2json rtf2txt)
tools=(gaeb-exchange-stub gaeb2json rtf2txt)  # the importer keeps the host's command line
static_programs=(gaeb-importer gaeb2json)      # README promises these static
# Present on every Windows from 7 on; a runtime DLL of the compiler would not be.
system_dlls=" kernel32.dll user32.dll msvcrt.dll advapi32.dll gdi32.dll shell32.dll ole32.dll
  oleaut32.dll comctl32.dll ws2_32.dll "
# The sample and the document the host must receive for it on a German system with TAXH 19.
sample=$root/samples/kita_rohbau.d83
expected_document=$root/samples/kita_rohbau.json
export WINEDEBUG=-all

failures=0
fail() {  # one line, however many lines the reason quotes
  echo "FAIL: $(tr '\r\n' '  ' <<<"$*" | sed 's/ *$//')"
  failures=$((failures + 1))
}

zip=gaeb-importer-$version-windows-x64
tarball=gaeb-importer-$version-linux-x64
if [ -f "$dist/SHA256SUMS" ]; then
  (cd "$dist" && sha256sum --quiet -c SHA256SUMS) >/dev/null 2>&1 ||
    fail "SHA256SUMS does not match the archives"
  for archive in "$zip.zip" "$tarball.tar.gz"; do
    grep -q "  $archive\$" "$dist/SHA256SUMS" || fail "SHA256SUMS has no line for $archive"
  done
else
  fail "no SHA256SUMS"
fi

work=$(mktemp -d)
stub_pid=
cleanup() {
  if [ -n "$stub_pid" ]; then kill "$stub_pid" 2>/dev/null; fi
  if [ -n "${own_prefix:-}" ]; then WINEPREFIX=$own_prefix wineserver -k 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The listing: every entry below the top folder, directories apart from the files; a directory
# that holds none of the expected files is an extra entry too.
listing() {  # ARCHIVE TOP EXPECTED... : prints one line per difference
  python3 - "$@" <<'PY'
import sys, tarfile, zipfile
archive, top, expected = sys.argv[1], sys.argv[2], set(sys.argv[3:])
if archive.endswith(".zip"):
    entries = [(i.filename.rstrip("/"), i.is_dir()) for i in zipfile.ZipFile(archive).infolist()]
else:
    entries = [(m.name.rstrip("/"), m.isdir()) for m in tarfile.open(archive).getmembers()]
dirs = {top} | {top + "/" + e.rsplit("/", 1)[0] for e in expected if "/" in e}
for d in list(dirs):
    while "/" in d:
        d = d.rsplit("/", 1)[0]
        dirs.add(d)
files = set()
for name, is_dir in entries:
    if is_dir:
        if name not in dirs:
            print("extra " + name + "/")
    elif not name.startswith(top + "/"):
        print("extra " + name)
    else:
        files.add(name[len(top) + 1:])
for name in sorted(files - expected):
    print("extra " + name)
for name in sorted(expected - files):
    print("missing " + name)
PY
}

check_listing() {  # ARCHIVE TOP EXPECTED...
  local name out line
  name=$(basename "$1")
  if ! out=$(listing "$@" 2>/dev/null); then
    fail "$name cannot be read"
    return
  fi
  while read -r line; do
    if [ -n "$line" ]; then fail "$name: $line"; fi
  done <<<"$out"
}

unpacked=1
for archive in "$zip.zip" "$tarball.tar.gz"; do
  [ -f "$dist/$archive" ] || { fail "no $archive"; unpacked=0; }
done
if [ "$unpacked" = 1 ]; then
  check_listing "$dist/$zip.zip" "$zip" "${zip_files[@]}"
  check_listing "$dist/$tarball.tar.gz" "$tarball" "${tarball_files[@]}"
  python3 -m zipfile -e "$dist/$zip.zip" "$work" 2>/dev/null || fail "$zip.zip cannot be unpacked"
  tar -C "$work" -xzf "$dist/$tarball.tar.gz" 2>/dev/null || fail "$tarball.tar.gz cannot be unpacked"
fi
winbin=$work/$zip
linbin=$work/$tarball/bin
doc=$work/$tarball/share/doc/gaeb-importer

# The guides: text, not empty, the version in, no placeholder left; the zip's for Notepad.
check_guide() {  # FILE LABEL WINDOWS(0|1)
  local file=$1 label=$2 windows=$3
  [ -f "$file" ] || return 0  # the listing has said so
  if ! grep -q '[^[:space:]]' <(sed '1s/^\xEF\xBB\xBF//' "$file"); then
    fail "$label is empty"
    return
  fi
  grep -qF "$version" "$file" || fail "$label does not name version $version"
  ! grep -qE '@[A-Z_]+@' "$file" || fail "$label still holds $(grep -oE '@[A-Z_]+@' "$file" | head -1)"
  if [ "$windows" = 1 ]; then
    [ "$(head -c 3 "$file" | od -An -tx1 | tr -d ' \n')" = efbbbf ] ||
      fail "$label has no UTF-8 byte order mark"
    # Every line ends in CR LF: no LF without its CR, no CR without its LF.
    python3 -c 'import sys; b = open(sys.argv[1], "rb").read(); sys.exit(0 if b"\r\n" in b and b.count(b"\n") == b.count(b"\r\n") == b.count(b"\r") else 1)' "$file" ||
      fail "$label has lines that do not end in CR LF"
  fi
}
for guide in "${guides[@]}"; do
  check_guide "$winbin/$guide" "$zip.zip: $guide" 1
  check_guide "$doc/$guide" "$tarball.tar.gz: $guide" 0
done
if [ -f "$doc/README.md" ] && ! grep -q '[^[:space:]]' "$doc/README.md"; then
  fail "$tarball.tar.gz: README.md is empty"
fi

# The Windows programs: system DLLs only, version resource and manifest.
for name in "${programs[@]}"; do
  exe=$winbin/$name.exe
  [ -f "$exe" ] || continue
  if ! dump=$(x86_64-w64-mingw32-objdump -p "$exe" 2>&1); then
    fail "$name.exe is no Windows program objdump can read"
    continue
  fi
  for dll in $(awk '/DLL Name:/ {print tolower($3)}' <<<"$dump"); do
    [[ $system_dlls == *" $dll "* ]] || fail "$name.exe imports $dll"
  done
  if ! rc=$(x86_64-w64-mingw32-windres -i "$exe" -O rc 2>&1); then
    fail "$name.exe: its resources cannot be read"
    continue
  fi
  for want in "FILEVERSION $major, $minor, $patch, 0" "PRODUCTVERSION $major, $minor, $patch, 0" \
      "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
      "VALUE \"ProductName\", \"GAEB Importer\"" "VALUE \"OriginalFilename\", \"$name.exe\"" \
      "VALUE \"FileDescription\"" "VALUE \"LegalCopyright\"" "RT_MANIFEST" \
      '>true</longPathAware>' '>true/pm</dpiAware>' '>PerMonitorV2' \
      'requestedExecutionLevel level=""asInvoker""' \
      '35138b9a-5d96-4fbd-8e2d-a2440225f93a' '4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38' \
      '1f676c76-80e1-4239-95bb-83d0f6d0da78' '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a'; do
    [[ $rc == *"$want"* ]] || fail "$name.exe: no $want in its resources"
  done
  [[ $rc != *activeCodePage* ]] || fail "$name.exe: its manifest changes the ANSI code page"
done

# The Linux programs: what README says is static is static (no interpreter, no library needed).
for name in "${static_programs[@]}"; do
  bin=$linbin/$name
  [ -f "$bin" ] || continue
  if ! headers=$(readelf -ldW "$bin" 2>&1) || [[ $headers != *"Program Headers"* ]]; then
    fail "linux $name is no ELF program"
  elif [[ $headers == *INTERP* || $headers == *"(NEEDED)"* ]]; then
    fail "linux $name is not static: $(grep -oE 'interpreter: [^]]*|Shared library: \[[^]]*\]' <<<"$headers" | tr '\n' ' ')"
  fi
done

# Wine: a prefix of the check's own unless one is named; its first start takes a while.
own_prefix=
if [ -n "${GAEB_CHECK_WINEPREFIX:-}" ]; then
  export WINEPREFIX=$GAEB_CHECK_WINEPREFIX
else
  own_prefix=$work/wine
  export WINEPREFIX=$own_prefix
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init >/dev/null 2>&1
  wineserver -w
fi
wine_path() { local p=$1; echo "Z:${p//\//\\}"; }
wine_temp=$(find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -type d -name Temp 2>/dev/null | head -1)

for name in "${tools[@]}"; do
  if [ -f "$winbin/$name.exe" ]; then
    got=$(timeout 60 wine "$winbin/$name.exe" --version 2>/dev/null | tr -d '\r')
    [ "$got" = "$name $version" ] || fail "$name.exe --version says '$got'"
  fi
  if [ -f "$linbin/$name" ]; then
    got=$(timeout 60 "$linbin/$name" --version 2>/dev/null)
    [ "$got" = "$name $version" ] || fail "linux $name --version says '$got'"
  fi
done

# --- third-party notices: in both archives, the zip's with CR LF, each naming the libraries
# linked into the programs of that archive.
notices_zip=$work/$zip/THIRD-PARTY-NOTICES.txt
notices_tar=$work/$tarball/share/doc/gaeb-importer/THIRD-PARTY-NOTICES.txt
for notices in "$notices_zip" "$notices_tar"; do
  [ -s "$notices" ] || fail "no or an empty ${notices#"$work/"}"
done
if [ -s "$notices_zip" ]; then
  grep -qi 'mingw-w64' "$notices_zip" || fail "the zip's notices do not name mingw-w64"
  grep -qi 'winpthreads' "$notices_zip" || fail "the zip's notices do not name winpthreads"
  [ "$(tr -cd '\n' <"$notices_zip" | wc -c)" = "$(grep -c $'\r$' "$notices_zip")" ] ||
    fail "the zip's notices do not end every line in CR LF"
fi
if [ -s "$notices_tar" ]; then
  grep -qi 'expat' "$notices_tar" || fail "the tarball's notices do not name expat"
fi
[ -s "$work/$tarball/share/doc/gaeb-importer/LICENSE" ] || fail "the tarball has no LICENSE"
# --- end of the third-party notices

# The main job: the sample dropped on an order in state 2 reaches the stub as the expected
# document. RUN is "" (Linux) or "wine"; LOCATION the service-location file the stub writes.
import_sample() {  # LABEL RUN IMPORTER STUB LOCATION SAMPLE SAVE_DIR SAVE_DIR_AS_THE_PROGRAM_SEES_IT
  local label=$1 run=$2 importer=$3 stub=$4 location=$5 sample_arg=$6 save=$7 save_arg=$8 received
  mkdir -p "$save"
  rm -f "$location"
  $run "$stub" --pipe "gaeb-check-$$" --setting TAXH=19 --setting DEFAULTFONT=Arial \
    --save-dir "$save_arg" --requests 3 --max-seconds 60 >"$save.stub.log" 2>&1 &
  stub_pid=$!
  for _ in $(seq 1 600); do
    [ -s "$location" ] && break
    kill -0 "$stub_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -s "$location" ]; then
    fail "$label: the stub of the archive did not start ($(head -c 200 "$save.stub.log"))"
    kill "$stub_pid" 2>/dev/null
    wait "$stub_pid" 2>/dev/null
    stub_pid=
    return
  fi
  LC_ALL=de_DE.UTF-8 GAEB_IMPORTER_MESSAGES=stderr timeout 120 $run "$importer" 2 x x "$sample_arg" \
    >"$save.importer.log" 2>&1
  local status=$?
  # An importer that sent nothing leaves the stub waiting for its requests.
  for _ in $(seq 1 100); do
    kill -0 "$stub_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$stub_pid" 2>/dev/null
  wait "$stub_pid" 2>/dev/null
  stub_pid=
  received=$(find "$save" -name '*-OUTDATA.txt')
  if [ "$status" != 0 ]; then
    fail "$label: the importer ended with status $status ($(head -c 200 "$save.importer.log"))"
  elif [ -z "$received" ]; then
    fail "$label: the importer delivered no document"
  elif ! cmp -s "$received" "$expected_document"; then
    fail "$label: the document delivered differs from samples/$(basename "$expected_document")"
  fi
}
if [ -f "$linbin/gaeb-importer" ] && [ -f "$linbin/gaeb-exchange-stub" ]; then
  # A temp folder of its own: the service-location file and the pipe live there.
  mkdir -p "$work/linux-temp"
  outer_tmpdir=${TMPDIR-}
  export TMPDIR=$work/linux-temp
  import_sample "linux gaeb-importer" "" "$linbin/gaeb-importer" "$linbin/gaeb-exchange-stub" \
    "$TMPDIR/ZVTempDir/ZVX-EXCHANGELOCALSERVICE.TXT" "$sample" "$work/linux-received" \
    "$work/linux-received"
  if [ -n "$outer_tmpdir" ]; then export TMPDIR=$outer_tmpdir; else unset TMPDIR; fi
fi
if [ -f "$winbin/gaeb-importer.exe" ] && [ -f "$winbin/gaeb-exchange-stub.exe" ]; then
  if [ -z "$wine_temp" ]; then
    fail "gaeb-importer.exe: no temporary folder in the Wine prefix $WINEPREFIX"
  else
    import_sample "gaeb-importer.exe" wine "$winbin/gaeb-importer.exe" \
      "$winbin/gaeb-exchange-stub.exe" "$wine_temp/ZVTempDir/ZVX-EXCHANGELOCALSERVICE.TXT" \
      "$(wine_path "$sample")" "$work/windows-received" "$(wine_path "$work/windows-received")"
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "package check: $failures failure(s)"
  exit 1
fi
echo "package check: $dist/$zip.zip and $dist/$tarball.tar.gz are fine (version $version)"
