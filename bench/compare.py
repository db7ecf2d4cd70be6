#!/usr/bin/env python3
"""Side by side: the programs of two builds on the same inputs, runs alternating, each figure
as a ratio new/base. Called by bench/compare.sh, which builds both sides and makes the inputs.

Time is wall time of the whole process (start to exit); memory is the process's peak resident
set, taken from wait4 so that each run is measured alone.
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(argv, env):
    """Wall seconds and peak RSS (KiB) of one process, its output thrown away."""
    t0 = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - t0
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"failed ({proc.returncode}): {' '.join(argv)}")
    return elapsed, usage.ru_maxrss


class Figures:
    def __init__(self):
        self.times = []
        self.peaks = []

    def add(self, elapsed, peak):
        self.times.append(elapsed)
        self.peaks.append(peak)

    def median(self):
        return statistics.median(self.times)

    def peak(self):
        return max(self.peaks)


def alternate(sides, argv_of, runs, env, warmup=1):
    """Runs each side's command in turn, `runs` rounds; the first rounds warm the page cache."""
    figures = {side: Figures() for side in sides}
    for round_ in range(warmup + runs):
        order = sides if round_ % 2 == 0 else list(reversed(sides))
        for side in order:
            elapsed, peak = run_once(argv_of(side), env)
            if round_ >= warmup:
                figures[side].add(elapsed, peak)
    return figures


def ms(seconds):
    return f"{seconds * 1000:9.1f} ms"


def mib(kib):
    return f"{kib / 1024:8.1f} MiB"


def report(label, figures, size, base="base", new="new", memory=True):
    """memory=False for small processes: the kernel counts the peak of the process that forked
    the child (this script) into the child's, which hides a few MiB either way."""
    b, n = figures[base], figures[new]
    print(f"{label}")
    for side in (base, new):
        f = figures[side]
        line = (f"  {side:5} median {ms(f.median())}  (min {min(f.times) * 1000:.1f}, "
                f"max {max(f.times) * 1000:.1f})")
        if memory:
            line += f"  peak {mib(f.peak())}"
            if size:
                line += f" = {f.peak() * 1024 / size:.2f}x the file"
        print(line)
    ratios = f"  new/base: time {n.median() / b.median():.2f}x"
    if memory:
        ratios += f"   peak memory {n.peak() / b.peak():.2f}x"
    print(ratios)


def with_stub(stub, env, settings, body):
    """Runs body while an exchange stub serves the location file of env's TMPDIR."""
    pipe = f"gaeb-compare-{os.getpid()}"
    args = [stub, "--pipe", pipe, "--max-seconds", "3600"]
    for s in settings:
        args += ["--setting", s]
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    location = os.path.join(env["TMPDIR"], "ZVTempDir", "ZVX-EXCHANGELOCALSERVICE.TXT")
    for _ in range(500):
        if os.path.exists(location):
            break
        time.sleep(0.01)
    else:
        proc.kill()
        sys.exit("the exchange stub did not start")
    time.sleep(0.1)
    try:
        return body()
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()


def busy_loop(seconds):
    """One core kept busy for at most `seconds`: a shell loop in a process group of its own, so
    that ending the group ends the loop too (killing only `timeout` would leave it spinning)."""
    return subprocess.Popen(["timeout", str(seconds), "sh", "-c", "while :; do :; done"],
                            start_new_session=True)


def end_busy_loop(busy):
    os.killpg(busy.pid, signal.SIGKILL)
    busy.wait()


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--base", required=True, help="build folder of the base commit")
    ap.add_argument("--new", required=True, help="build folder of the working tree")
    ap.add_argument("--gaeb90", required=True)
    ap.add_argument("--tagged-rtf", required=True)
    ap.add_argument("--xml", required=True)
    ap.add_argument("--small", required=True, help="the 1 MB GAEB 90 file for the delivery")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--busy", action="store_true", help="also run GAEB 90 beside a busy core")
    args = ap.parse_args()

    env = dict(os.environ, LC_ALL="de_DE.UTF-8", GAEB_IMPORTER_MESSAGES="stderr")
    env.pop("GLIBC_TUNABLES", None)  # as the host starts the programs
    sides = ["base", "new"]
    build = {"base": args.base, "new": args.new}

    def gaeb2json(side, path, *extra):
        return [os.path.join(build[side], "tools/gaeb2json/gaeb2json"), path, "--taxh", "19",
                *extra]

    print(f"runs alternate base/new, {args.runs} measured rounds after one warm-up round")
    for label, path, extra in (("GAEB 90", args.gaeb90, ()),
                               ("tagged with RTF", args.tagged_rtf, ()),
                               ("GAEB DA XML", args.xml, ("--xml",))):
        size = os.path.getsize(path)
        figures = alternate(sides, lambda s: gaeb2json(s, path, *extra), args.runs, env)
        report(f"gaeb2json, {label}, {size / 1e6:.0f} MB", figures, size)

    # The anchors: one pass of a system tool over the same bytes.
    anchors = {"iconv": ["iconv", "-f", "cp850", "-t", "cp1252", args.gaeb90],
               "xmlwf": ["xmlwf", args.xml]}
    fig = alternate(["new", "iconv"], lambda s: gaeb2json("new", args.gaeb90) if s == "new"
                    else anchors["iconv"], args.runs, env)
    print(f"anchor: gaeb2json GAEB 90 at {fig['new'].median() / fig['iconv'].median():.2f}x "
          f"the time of iconv -f cp850 -t cp1252 ({ms(fig['iconv'].median()).strip()})")
    fig = alternate(["new", "xmlwf"], lambda s: gaeb2json("new", args.xml, "--xml")
                    if s == "new" else anchors["xmlwf"], args.runs, env)
    print(f"anchor: gaeb2json --xml at {fig['new'].median() / fig['xmlwf'].median():.2f}x "
          f"the time of xmlwf ({ms(fig['xmlwf'].median()).strip()})")

    # Start to delivered: the importer against the stub, 1 MB GAEB 90.
    with tempfile.TemporaryDirectory(prefix="gaeb-compare-") as tmp:
        stub_env = dict(env, TMPDIR=tmp)
        stub = os.path.join(args.new, "tools/exchange-stub/gaeb-exchange-stub")
        importer = {s: os.path.join(build[s], "launcher/gaeb-importer") for s in sides}
        if not os.path.exists(importer["new"]):
            importer = {s: os.path.join(build[s], "src/launcher/gaeb-importer") for s in sides}

        def delivery():
            return alternate(sides, lambda s: [importer[s], "2", "x", "x", args.small],
                             max(args.runs, 31), stub_env, warmup=3)

        figures = with_stub(stub, stub_env, ["DEFAULTFONT=Arial", "TAXH=19"], delivery)
        report(f"gaeb-importer, 1 MB GAEB 90, start to delivered", figures,
               os.path.getsize(args.small), memory=False)

    if args.busy:
        # Each side's runs in a block of their own, after two warm-up runs: run by run in turn,
        # every run would start while the kernel still tidies up after the other side's (the
        # base's heap churns some 300 MB of huge pages), which is not this side's steadiness.
        busy = busy_loop(1800)
        try:
            figures = {side: alternate([side], lambda s: gaeb2json(s, args.gaeb90), 7, env,
                                       warmup=2)[side]
                       for side in sides}
        finally:
            end_busy_loop(busy)
        print("gaeb2json, GAEB 90, one other core busy")
        for side in sides:
            f = figures[side]
            print(f"  {side:5} median {ms(f.median())}  slowest {ms(max(f.times))}  "
                  f"slowest/median {max(f.times) / f.median():.2f}")


if __name__ == "__main__":
    main()
