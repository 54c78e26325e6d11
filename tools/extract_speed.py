#!/usr/bin/env python3
"""Extraction speed against the native 7-Zip, on the same packs in one run.

    tools/extract_speed.py [--build build/x64] [--runs 5] [--bulk-mib 64]
                           [--packs many,single,zip] [--keep DIR]
                           [--bench EXE] [--compare-bench EXE]
                           [--bench-args ARGS] [--verbose]

Makes the packs, then extracts each one --runs times with the installer's
extractor (build/x64/tools/extract_bench.exe under wine, its own timing:
the extraction without wine's start-up) and with `7zz x -mmt1` (wall time),
in rotation, so that a change of load on the machine hits each alike, and
prints both medians and their ratio (7zz's time / the extractor's time: 1.0
is as fast as 7zz, 0.5 half as fast). --compare-bench adds another build of
extract_bench (an earlier one, say) to the same rotation. The packs:

    many    the stand-in install pack of testing/product/make_install_pack.py
            (thousands of small files: configuration, libraries, media,
            documents, disk images; solid LZMA2, BCJ2 on the executables)
    single  one 64 MiB file shaped like a disk image, solid LZMA2 with an
            8 MiB dictionary
    zip     the tree of `many` as a ZIP archive (deflate), extracted with
            extract_bench --zip (the resource pack's extractor)

Every extraction goes to a new, empty folder; each result is checked
against the first extraction by 7zz (file count and bytes). Needs 7zz and a
built x64 flavour (extract_bench and the stand-ins).
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "testing", "product"))
import make_install_pack  # noqa: E402

MIB = 1 << 20


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def tree_size(root):
    files = 0
    size = 0
    for folder, _, names in os.walk(root):
        for name in names:
            files += 1
            size += os.path.getsize(os.path.join(folder, name))
    return files, size


def make_many(work, args):
    pack = os.path.join(work, "many.7z")
    tree = os.path.join(work, "many_tree")
    subprocess.run([sys.executable, os.path.join(ROOT, "testing", "product", "make_install_pack.py"),
                    "--build", args.build, "--out", pack, "--tree", tree,
                    "--bulk-mib", str(args.bulk_mib), "--7z", args.seven], check=True)
    return pack, tree


def make_single(work, args):
    folder = os.path.join(work, "single_src")
    os.makedirs(folder)
    with open(os.path.join(folder, "disk.img"), "wb") as f:
        make_install_pack.disk_image_bytes(random.Random(64), 64 * MIB, f)
    pack = os.path.join(work, "single.7z")
    subprocess.run([args.seven, "a", "-t7z", "-bd", "-bso0", "-bsp0", "-m0=LZMA2:d=8m",
                    "-mx5", "-ms=on", "-mmt=2", pack, "disk.img"], cwd=folder, check=True)
    shutil.rmtree(folder)
    return pack


def make_zip(work, tree, args):
    pack = os.path.join(work, "many.zip")
    subprocess.run([args.seven, "a", "-tzip", "-bd", "-bso0", "-bsp0", "-mx5", "-mmt=2",
                    pack] + sorted(os.listdir(tree)), cwd=tree, check=True)
    return pack


def run_bench(args, exe, pack, out, zip_mode):
    cmd = [os.path.join(args.build, "wine-run"), exe, windows_path(pack), windows_path(out)]
    if zip_mode:
        cmd.append("--zip")
    cmd += args.bench_args.split()
    result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    lines = result.stdout.decode("utf-8", "replace").splitlines()
    fields = dict(item.split("=", 1) for item in (lines[-1].split() if lines else [])
                  if "=" in item)
    if fields.get("code") != "0":
        raise SystemExit("%s failed on %s:\n%s%s" % (
            exe, pack, result.stdout.decode("utf-8", "replace"),
            result.stderr.decode("utf-8", "replace")))
    return float(fields["seconds"]), int(fields["files"]), int(fields["bytes"]), \
        result.stderr.decode("utf-8", "replace")


def run_7zz(args, pack, out):
    started = time.monotonic()
    subprocess.run([args.seven, "x", "-mmt1", "-bd", "-bso0", "-bsp0", "-o" + out, pack],
                   check=True)
    return time.monotonic() - started


def measure(args, work, name, pack, zip_mode=False):
    """Runs 7zz and each extract_bench --runs times, rotating their order."""
    benches = [("extract_bench", args.bench)]
    if args.compare_bench:
        benches.append(("compared", args.compare_bench))
    tools = ["7zz"] + [label for label, _ in benches]
    times = {tool: [] for tool in tools}
    expected = None
    phases = ""
    for run in range(args.runs):
        for tool in tools[run % len(tools):] + tools[:run % len(tools)]:
            out = os.path.join(work, "out")
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            if tool == "7zz":
                times[tool].append(run_7zz(args, pack, out))
                got = tree_size(out)
                if expected is None:
                    expected = got
            else:
                seconds, files, size, detail = run_bench(args, dict(benches)[tool], pack, out,
                                                         zip_mode)
                got = tree_size(out)
                if got != (files, size):
                    raise SystemExit("%s: %s reports %s, the folder holds %s"
                                     % (name, tool, (files, size), got))
                times[tool].append(seconds)
                if tool == "extract_bench":
                    phases = detail
            if expected is not None and got != expected:
                raise SystemExit("%s: %s gave %s, 7zz %s" % (name, tool, got, expected))
            shutil.rmtree(out, ignore_errors=True)
    native_median = statistics.median(times["7zz"])
    files, size = expected
    print("%-6s %5d files %7.1f MiB  7zz x -mmt1 %s median %.3f s" % (
        name, files, size / MIB, " ".join("%.2f" % s for s in times["7zz"]), native_median))
    for label, _ in benches:
        median = statistics.median(times[label])
        print("       %-13s %s median %.3f s | ratio %.2f (7zz time / its time)" % (
            label, " ".join("%.2f" % s for s in times[label]), median, native_median / median))
    if args.verbose:
        print("  last extract_bench run:\n  " + phases.strip().replace("\n", "\n  "))
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "x64"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--bulk-mib", type=int, default=64)
    parser.add_argument("--packs", default="many,single",
                        help="comma-separated: many, single, zip (default many,single)")
    parser.add_argument("--7z", dest="seven", default="7zz")
    parser.add_argument("--keep", help="make the packs in this folder and keep them (reused "
                                       "when they are there)")
    parser.add_argument("--bench", help="the extract_bench.exe to measure (default: the "
                                         "build's)")
    parser.add_argument("--compare-bench", help="another extract_bench.exe (an earlier "
                                                "build) measured in the same run")
    parser.add_argument("--bench-args", default="",
                        help="more arguments for extract_bench (e.g. --inline-writes)")
    parser.add_argument("--verbose", action="store_true",
                        help="also print extract_bench's phase times")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.bench = os.path.abspath(args.bench or os.path.join(args.build, "tools",
                                                            "extract_bench.exe"))
    if args.compare_bench:
        args.compare_bench = os.path.abspath(args.compare_bench)
    packs = args.packs.split(",")
    work = os.path.abspath(args.keep) if args.keep else tempfile.mkdtemp(prefix="qiv-speed-")
    os.makedirs(work, exist_ok=True)
    try:
        many = os.path.join(work, "many.7z")
        tree = os.path.join(work, "many_tree")
        if ("many" in packs or "zip" in packs) and not (os.path.exists(many) and
                                                         os.path.isdir(tree)):
            shutil.rmtree(tree, ignore_errors=True)
            many, tree = make_many(work, args)
        single = os.path.join(work, "single.7z")
        if "single" in packs and not os.path.exists(single):
            single = make_single(work, args)
        zipped = os.path.join(work, "many.zip")
        if "zip" in packs and not os.path.exists(zipped):
            zipped = make_zip(work, tree, args)
        print("%d runs each, alternating; load average %.1f" % (args.runs, os.getloadavg()[0]))
        for name in packs:
            if name == "many":
                measure(args, work, "many", many)
            elif name == "single":
                measure(args, work, "single", single)
            elif name == "zip":
                measure(args, work, "zip", zipped, zip_mode=True)
            else:
                raise SystemExit("unknown pack %s" % name)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
