#!/usr/bin/env bash
# Builds the programs of the windows and linux presets and writes the release archives:
#   dist/gaeb-importer-VERSION-windows-x64.zip     the four programs, the administrators' guides
#                                                  (English, German) and the third-party notices
#   dist/gaeb-importer-VERSION-linux-x64.tar.gz    bin/ and share/doc/gaeb-importer/ of the install
#   dist/SHA256SUMS                                one line for each
# VERSION is the one project(VERSION) gives. The build folders are those of scripts/test.sh
# (GAEB_BUILD_ROOT as there), so after the tests nothing is built again.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh test >/dev/null || { echo "setup failed"; exit 1; }
jobs=${GAEB_JOBS:-2}
build_root=${GAEB_BUILD_ROOT:-build}
programs=(gaeb-importer gaeb-exchange-stub gaeb2json rtf2txt)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
for preset in windows linux; do
  dir=$build_root/$preset
  cmake --preset "$preset" -B "$dir" >/dev/null
  cmake --build "$dir" -j "$jobs" --target "${programs[@]}"
  cmake --install "$dir" --prefix "$stage/$preset" --strip >/dev/null
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_root/windows/CMakeCache.txt")
[ -n "$version" ] || { echo "no project version in $build_root/windows/CMakeCache.txt"; exit 1; }

mkdir -p dist
zip=gaeb-importer-$version-windows-x64.zip
tarball=gaeb-importer-$version-linux-x64.tar.gz
rm -f "dist/$zip" "dist/$tarball" dist/SHA256SUMS

# Windows: one folder, the programs beside the guides; the guides with CR LF and a byte order
# mark, so that every Notepad shows their umlauts.
python3 - "$stage/windows" "dist/$zip" "${zip%.zip}" "${programs[@]}" <<'PY'
import os, sys, zipfile
stage, out, top, programs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
doc = os.path.join(stage, "share", "doc", "gaeb-importer")
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for name in programs:
        z.write(os.path.join(stage, "bin", name + ".exe"), f"{top}/{name}.exe")
    for name in ("admin-guide.txt", "admin-guide-de.txt"):
        with open(os.path.join(doc, name), encoding="utf-8") as f:
            guide = f.read().replace("\n", "\r\n")
        z.writestr(f"{top}/{name}", "\ufeff".encode() + guide.encode(), zipfile.ZIP_DEFLATED)
    # The licences' notices, as the libraries' authors wrote them (ASCII), with CR LF.
    with open(os.path.join(doc, "THIRD-PARTY-NOTICES.txt"), encoding="utf-8") as f:
        notices = f.read().replace("\n", "\r\n")
    z.writestr(f"{top}/THIRD-PARTY-NOTICES.txt", notices.encode(), zipfile.ZIP_DEFLATED)
PY

# Linux: the install tree as it is.
top=${tarball%.tar.gz}
mv "$stage/linux" "$stage/$top"
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner -czf "dist/$tarball" "$top"

(cd dist && sha256sum "$zip" "$tarball" >SHA256SUMS)
echo "dist/$zip"
echo "dist/$tarball"
echo "dist/SHA256SUMS"
