#!/usr/bin/env python3
"""Writes docs/THIRD-PARTY-NOTICES.txt from the Debian copyright files of the libraries that are
linked into the programs handed over. Run it again when the build's libraries change:

    python3 scripts/make-notices.py > docs/THIRD-PARTY-NOTICES.txt

What is linked (checked with ldd, x86_64-w64-mingw32-objdump -p and the link lines):
  Linux:   libexpat (statically where libexpat.a exists), the GNU C library, libstdc++ and libgcc
           (gaeb-importer and gaeb2json are static-pie; the stub and rtf2txt link them shared).
  Windows: every program is linked with -static: the MinGW-w64 runtime (crt), winpthreads,
           libstdc++ and libgcc; besides them only DLLs of Windows itself.
"""
import re
import sys
import textwrap

EXPAT = "/usr/share/doc/libexpat1-dev/copyright"
MINGW = "/usr/share/doc/mingw-w64-common/copyright"
GCC = "/usr/share/doc/gcc-mingw-w64-base/copyright"
LGPL = "/usr/share/common-licenses/LGPL-2.1"
# The parts of mingw-w64 that end up in a program: the C runtime and the thread library.
# Profiling (-pg) and the thread library's own tests are not linked.
MINGW_LINKED = ("mingw-w64-crt/", "mingw-w64-libraries/winpthreads/")
MINGW_NOT_LINKED = ("mingw-w64-crt/profile/", "mingw-w64-libraries/winpthreads/tests_pthread/")


def paragraphs(path):
    with open(path, encoding="utf-8") as f:
        return [p for p in re.split(r"\n\s*\n", f.read()) if p.strip()]


def fields(paragraph):
    out, key = {}, None
    for line in paragraph.splitlines():
        m = re.match(r"^([A-Za-z-]+):\s?(.*)$", line)
        if m and not line.startswith((" ", "\t")):
            key = m.group(1)
            out[key] = [m.group(2)]
        elif key:
            out[key].append(line)
    return out


def license_text(lines):
    """A DEP-5 licence body: the lines after the name, one space of indent off, '.' for empty."""
    body = []
    for line in lines[1:]:
        line = line[1:] if line.startswith(" ") else line.strip()
        body.append("" if line.strip() == "." else line)
    return "\n".join(body).strip("\n")


def mingw_notices():
    out, wanted, texts = [], [], {}
    for p in paragraphs(MINGW):
        f = fields(p)
        if "Files" in f:
            globs = " ".join(f["Files"]).split()
            linked = [g for g in globs if g == "*" or (g.startswith(MINGW_LINKED) and not g.startswith(MINGW_NOT_LINKED))]
            if not linked or len(linked) != len(globs):
                continue
            lic = f.get("License", [""])
            names = [n.strip() for n in lic[0].split(" and ")]
            out.append(textwrap.fill("Files: " + " ".join(globs), 78, subsequent_indent="       "))
            out.append("Copyright: " + "\n           ".join(x.strip() for x in f.get("Copyright", [""]) if x.strip()))
            out.append("License: " + lic[0])
            if len(lic) > 1:
                out += ["", license_text(lic)]
            else:
                wanted.extend(names)
            out.append("")
        elif "License" in f and len(f["License"]) > 1:
            texts.setdefault(f["License"][0].strip(), license_text(f["License"]))
    tail = []
    for name in dict.fromkeys(wanted):
        tail += ["License " + name + ":", "", texts[name], ""]
    return "\n".join(out + tail).rstrip() + "\n"


def expat_notice():
    f = {}
    for p in paragraphs(EXPAT):
        g = fields(p)
        if g.get("Files", [""])[0].strip() == "*":
            f["copyright"] = [x.strip() for x in g["Copyright"] if x.strip()]
        elif "License" in g and len(g["License"]) > 1 and g["License"][0].strip() == "MIT":
            f["license"] = license_text(g["License"])
    return "\n".join(f["copyright"]) + "\n\n" + f["license"] + "\n"


def gcc_exception():
    with open(GCC, encoding="utf-8") as f:
        text = f.read()
    start = text.index("GCC RUNTIME LIBRARY EXCEPTION")
    end = text.index("2. No Weakening of GCC Copyleft.", start)
    end = text.index("\n\n\n", end)
    return text[start:end].strip() + "\n"


def rule(title):
    return "\n" + "=" * 78 + "\n" + title + "\n" + "=" * 78 + "\n\n"


def main():
    with open(LGPL, encoding="utf-8") as f:
        lgpl = f.read().strip() + "\n"
    out = [
        "GAEB Importer: notices of the libraries linked into its programs\n",
        "\n",
        "The programs of GAEB Importer are under the MIT licence (LICENSE in the\n",
        "source). They contain parts of the following libraries, whose licences ask\n",
        "for these notices.\n",
        "\n",
        "Windows programs (gaeb-importer.exe, gaeb2json.exe, rtf2txt.exe,\n",
        "gaeb-exchange-stub.exe), linked statically:\n",
        "  - the MinGW-w64 runtime and winpthreads (the mingw-w64 project and others)\n",
        "  - libstdc++ and libgcc of GCC (GPL 3 with the GCC Runtime Library\n",
        "    Exception 3.1)\n",
        "Linux programs (bin/ of the tarball):\n",
        "  - Expat, the XML parser (MIT)\n",
        "  - the GNU C Library (LGPL 2.1 or later); libstdc++ and libgcc of GCC\n",
        "    (GPL 3 with the GCC Runtime Library Exception 3.1)\n",
        rule("Expat (Linux programs)"),
        expat_notice(),
        rule("MinGW-w64 runtime and winpthreads (Windows programs)"),
        mingw_notices(),
        rule("libstdc++ and libgcc: GCC Runtime Library Exception (all programs)"),
        "libstdc++ and libgcc are Copyright (C) Free Software Foundation, Inc., and are\n"
        "licensed under the GNU General Public License, version 3 or later, with the\n"
        "following exception:\n\n",
        gcc_exception(),
        rule("The GNU C Library (Linux programs)"),
        "The GNU C Library is Copyright (C) Free Software Foundation, Inc. and\n"
        "others, and is licensed under the GNU Lesser General Public License,\n"
        "version 2.1 or later:\n\n",
        lgpl,
    ]
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
