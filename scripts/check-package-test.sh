#!/usr/bin/env bash
# The release check's own test: scripts/check-package.sh must pass the archives in dist/ and
# fail, with the FAIL line each case names, on copies of them altered in the ways a broken
# release goes wrong. Run after scripts/package.sh.   scripts/check-package-test.sh
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build_root=${GAEB_BUILD_ROOT:-build}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_root/windows/CMakeCache.txt")
[ -n "$version" ] || { echo "no project version in $build_root/windows/CMakeCache.txt"; exit 1; }
zip=gaeb-importer-$version-windows-x64
tarball=gaeb-importer-$version-linux-x64
for archive in "$zip.zip" "$tarball.tar.gz"; do
  [ -f "dist/$archive" ] || { echo "no dist/$archive: run scripts/package.sh first"; exit 1; }
done

work=$(mktemp -d)
# One Wine prefix for every run of the check: its first start is the slow part.
export GAEB_CHECK_WINEPREFIX=$work/wine
trap 'WINEPREFIX=$GAEB_CHECK_WINEPREFIX wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
export WINEDEBUG=-all
WINEPREFIX=$GAEB_CHECK_WINEPREFIX wineboot --init >/dev/null 2>&1
WINEPREFIX=$GAEB_CHECK_WINEPREFIX wineserver -w

good=$work/good
mkdir -p "$good"
python3 -m zipfile -e "dist/$zip.zip" "$good"
tar -C "$good" -xzf "dist/$tarball.tar.gz"
W=$zip             # the zip's folder, below the case's tree
L=$tarball         # the tarball's folder
doc=$L/share/doc/gaeb-importer
fixture=$root/tests/fixtures/gaeb

# Each case alters the tree in its folder (the current folder): the two archives unpacked.
case_importer_is_a_script() { printf '#!/bin/sh\nexit 0\n' >"$L/bin/gaeb-importer"; }
case_importer_is_gaeb2json() { cp "$L/bin/gaeb2json" "$L/bin/gaeb-importer"; }
case_importer_sends_another_document() {
  # The real importer, handed another file than the one dropped.
  cp "$L/bin/gaeb-importer" "$work/real-importer"
  printf '#!/bin/sh\nexec %s "$1" "$2" "$3" %s\n' "$work/real-importer" \
    "$fixture/no_mask.d83" >"$L/bin/gaeb-importer"
}
case_tarball_holds_a_library() { mkdir -p "$L/lib" && echo x >"$L/lib/libgaeb_import.a"; }
case_tarball_holds_a_core_file() { echo x >"$L/core"; }
case_tarball_lacks_rtf2txt() { rm "$L/bin/rtf2txt"; }
case_empty_readme() { : >"$doc/README.md"; }
case_empty_tarball_guide() { : >"$doc/admin-guide.txt"; }
case_tarball_guide_placeholder() { sed -i "s/$version/@PROJECT_VERSION@/" "$doc/admin-guide.txt"; }
case_empty_zip_guide() { : >"$W/admin-guide.txt"; }
case_zip_guide_only_bom() { printf '\xEF\xBB\xBF\r\n' >"$W/admin-guide.txt"; }
case_zip_guide_placeholder() { sed -i "s/$version/@PROJECT_VERSION@/" "$W/admin-guide.txt"; }
case_zip_guide_other_version() { sed -i "s/$version/0.0.1/" "$W/admin-guide.txt"; }
case_zip_guide_without_bom() { sed -i '1s/^\xEF\xBB\xBF//' "$W/admin-guide.txt"; }
case_zip_guide_with_lf() { sed -i 's/\r$//' "$W/admin-guide.txt"; }
case_zip_guide_one_bare_lf() { sed -i '3s/\r$//' "$W/admin-guide.txt"; }
case_zip_german_guide_with_lf() { sed -i 's/\r$//' "$W/admin-guide-de.txt"; }
case_tarball_lacks_german_guide() { rm "$doc/admin-guide-de.txt"; }
case_zip_lacks_notices() { rm "$W/THIRD-PARTY-NOTICES.txt"; }
case_tarball_notices_without_expat() { sed -i 's/[Ee]xpat/xxxxx/g' "$doc/THIRD-PARTY-NOTICES.txt"; }
case_zip_holds_an_extra_file() { echo x >"$W/notes.txt"; }
case_zip_lacks_rtf2txt() { rm "$W/rtf2txt.exe"; }
case_truncated_exe() { truncate -s 1000 "$W/gaeb2json.exe"; }
case_windows_importer_is_gaeb2json() { cp "$W/gaeb2json.exe" "$W/gaeb-importer.exe"; }
case_windows_stub_never_serves() { cp "$W/rtf2txt.exe" "$W/gaeb-exchange-stub.exe"; }
case_windows_tool_wrong_version() { cp "$W/gaeb2json.exe" "$W/rtf2txt.exe"; }
case_linux_tool_wrong_version() { printf '#!/bin/sh\necho "rtf2txt 0.0.1"\n' >"$L/bin/rtf2txt"; }
case_linux_gaeb2json_dynamic() {
  printf '#include <stdio.h>\nint main(void) { puts("gaeb2json %s"); return 0; }\n' "$version" |
    gcc -x c -o "$L/bin/gaeb2json" -
}
# NAME | expected FAIL line (an extended regular expression)
cases=(
  "importer_is_a_script|linux gaeb-importer (is no ELF program|.*delivered no document)"
  "importer_is_gaeb2json|linux gaeb-importer: the importer ended with status"
  "importer_sends_another_document|linux gaeb-importer: the document delivered differs"
  "tarball_holds_a_library|$L.tar.gz: extra lib/libgaeb_import.a"
  "tarball_holds_a_core_file|$L.tar.gz: extra core"
  "tarball_lacks_rtf2txt|$L.tar.gz: missing bin/rtf2txt"
  "empty_readme|README.md is empty"
  "empty_tarball_guide|$L.tar.gz: admin-guide.txt is empty"
  "tarball_guide_placeholder|$L.tar.gz: admin-guide.txt still holds @PROJECT_VERSION@"
  "empty_zip_guide|$W.zip: admin-guide.txt is empty"
  "zip_guide_only_bom|$W.zip: admin-guide.txt is empty"
  "zip_guide_placeholder|$W.zip: admin-guide.txt still holds @PROJECT_VERSION@"
  "zip_guide_other_version|$W.zip: admin-guide.txt does not name version"
  "zip_guide_without_bom|$W.zip: admin-guide.txt has no UTF-8 byte order mark"
  "zip_guide_with_lf|$W.zip: admin-guide.txt has lines that do not end in CR LF"
  "zip_guide_one_bare_lf|$W.zip: admin-guide.txt has lines that do not end in CR LF"
  "zip_german_guide_with_lf|$W.zip: admin-guide-de.txt has lines that do not end in CR LF"
  "tarball_lacks_german_guide|$L.tar.gz: missing share/doc/gaeb-importer/admin-guide-de.txt"
  "zip_lacks_notices|$W.zip: missing THIRD-PARTY-NOTICES.txt"
  "tarball_notices_without_expat|the tarball's notices do not name expat"
  "zip_holds_an_extra_file|$W.zip: extra notes.txt"
  "zip_lacks_rtf2txt|$W.zip: missing rtf2txt.exe"
  "truncated_exe|gaeb2json.exe(: its resources cannot be read| is no Windows program)"
  "windows_importer_is_gaeb2json|gaeb-importer.exe: the importer (ended|delivered no document)"
  "windows_stub_never_serves|gaeb-importer.exe: the stub of the archive did not start"
  "windows_tool_wrong_version|rtf2txt.exe --version says 'gaeb2json"
  "linux_tool_wrong_version|linux rtf2txt --version says 'rtf2txt 0.0.1'"
  "linux_gaeb2json_dynamic|linux gaeb2json is not static"
)

# Packs a case's tree as package.sh does and writes the checksums of what it packed.
pack() {  # TREE DIST
  mkdir -p "$2"
  python3 - "$1" "$2/$zip.zip" "$W" <<'PY'
import os, sys, zipfile
tree, out, top = sys.argv[1:]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for name in sorted(os.listdir(os.path.join(tree, top))):
        z.write(os.path.join(tree, top, name), f"{top}/{name}")
PY
  tar -C "$1" --sort=name --owner=0 --group=0 --numeric-owner -czf "$2/$tarball.tar.gz" "$L"
  (cd "$2" && sha256sum "$zip.zip" "$tarball.tar.gz" >SHA256SUMS)
}

failed=()
echo "== the archives in dist/ pass"
if ! bash scripts/check-package.sh dist; then
  failed+=("dist/ as built")
fi
echo "== the same archives, repacked, pass (so each case below fails for its alteration)"
pack "$good" "$work/repacked"
bash scripts/check-package.sh "$work/repacked" >"$work/repacked.log" 2>&1 ||
  { cat "$work/repacked.log"; failed+=("repacked"); }
echo "== a changed archive no longer matches SHA256SUMS"
cp -r "$work/repacked" "$work/tampered"
echo x >>"$work/tampered/$tarball.tar.gz"
out=$(bash scripts/check-package.sh "$work/tampered" 2>&1)
if [ $? = 0 ] || ! grep -q "^FAIL: SHA256SUMS does not match" <<<"$out"; then
  echo "$out"
  failed+=("tampered")
fi

for entry in "${cases[@]}"; do
  name=${entry%%|*}
  want=${entry#*|}
  tree=$work/case-$name
  cp -a "$good" "$tree"
  (cd "$tree" && "case_$name") || { failed+=("$name (the alteration failed)"); continue; }
  pack "$tree" "$tree.dist"
  out=$(bash scripts/check-package.sh "$tree.dist" 2>&1)
  status=$?
  if [ "$status" = 0 ]; then
    echo "NOT CAUGHT: $name (the check passed)"
    failed+=("$name")
  elif ! grep -qE "^FAIL: .*$want" <<<"$out"; then
    echo "WRONG REASON: $name; wanted a FAIL line matching: $want; the check said:"
    echo "$out"
    failed+=("$name")
  elif ! tail -1 <<<"$out" | grep -q "^package check: [0-9]* failure(s)$"; then
    echo "NO SUMMARY: $name; the check ended with: $(tail -1 <<<"$out")"
    failed+=("$name")
  else
    echo "caught: $name: $(grep -E "^FAIL: .*$want" <<<"$out" | head -1)"
  fi
  rm -rf "$tree" "$tree.dist"
done

echo
if [ ${#failed[@]} -gt 0 ]; then
  echo "check-package test: ${#failed[@]} failure(s): ${failed[*]}"
  exit 1
fi
echo "check-package test: the check passes the archives and catches all ${#cases[@]} alterations"
