#!/usr/bin/env bash
# Checks what scripts/package.sh handed over, read back from the archives themselves: the
# checksums, the contents, that every .exe imports only DLLs of Windows itself and carries its
# version resource and manifest, and that --version (under Wine for the .exe) gives the version
# CMake's project() has.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build_root=${GAEB_BUILD_ROOT:-build}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_root/windows/CMakeCache.txt")
[ -n "$version" ] || { echo "no project version in $build_root/windows/CMakeCache.txt"; exit 1; }
IFS=. read -r major minor patch <<<"$version"
programs=(gaeb-importer gaeb-exchange-stub gaeb2json rtf2txt)
tools=(gaeb-exchange-stub gaeb2json rtf2txt)  # the importer keeps the host's command line
# Present on every Windows from 7 on; a runtime DLL of the compiler would not be.
system_dlls=" kernel32.dll user32.dll msvcrt.dll advapi32.dll gdi32.dll shell32.dll ole32.dll
  oleaut32.dll comctl32.dll ws2_32.dll "
export WINEDEBUG=-all

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

zip=gaeb-importer-$version-windows-x64
tarball=gaeb-importer-$version-linux-x64
(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the archives"
for archive in "$zip.zip" "$tarball.tar.gz"; do
  grep -q "  $archive\$" dist/SHA256SUMS || fail "SHA256SUMS has no line for $archive"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 -m zipfile -e "dist/$zip.zip" "$work"
tar -C "$work" -xzf "dist/$tarball.tar.gz"

expected=$(printf '%s\n' "${programs[@]/%/.exe}" admin-guide.txt THIRD-PARTY-NOTICES.txt | sort)
actual=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(n.split("/", 1)[1] for n in zipfile.ZipFile(sys.argv[1]).namelist())))' "dist/$zip.zip")
[ "$actual" = "$expected" ] || fail "the zip holds: $(echo $actual)"

for name in "${programs[@]}"; do
  exe=$work/$zip/$name.exe
  [ -f "$exe" ] || continue
  for dll in $(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print tolower($3)}'); do
    [[ $system_dlls == *" $dll "* ]] || fail "$name.exe imports $dll"
  done
  rc=$(x86_64-w64-mingw32-windres -i "$exe" -O rc)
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

for name in "${tools[@]}"; do
  got=$(wine "$work/$zip/$name.exe" --version | tr -d '\r') || true
  [ "$got" = "$name $version" ] || fail "$name.exe --version says '$got'"
  got=$("$work/$tarball/bin/$name" --version) || true
  [ "$got" = "$name $version" ] || fail "linux $name --version says '$got'"
done
for name in "${programs[@]}"; do
  [ -x "$work/$tarball/bin/$name" ] || fail "the tarball has no bin/$name"
done
for doc in README.md admin-guide.txt; do
  [ -f "$work/$tarball/share/doc/gaeb-importer/$doc" ] || fail "the tarball has no $doc"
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

if [ "$failures" -gt 0 ]; then
  echo "package check: $failures failure(s)"
  exit 1
fi
echo "package check: dist/$zip.zip and dist/$tarball.tar.gz are fine (version $version)"
