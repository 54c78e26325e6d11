#!/usr/bin/env python3
"""Extraction speed against the native 7-Zip, on the same packs in one run.

    tools/extract_speed.py [--build build/x64] [--runs 5] [--bulk-mib 64]
                           [--packs many,single,bench,zip] [--chunk-mib C]
                           [--mt] [--keep DIR] [--bench EXE]
                           [--compare-bench EXE] [--bench-args ARGS]
                           [--verbose]

Makes the packs, then extracts each one --runs times with the installer's
extractor (build/x64/tools/extract_bench.exe under wine, its own timing:
the extraction without wine's start-up) and with `7zz x -mmt1` (wall time),
in rotation, so that a change of load on the machine hits each alike, and
prints both medians and their ratio (7zz's time / the extractor's time: 1.0
is as fast as 7zz, 0.5 half as fast). --mt adds `7zz x` with its default
threads (as many as the machine has cores) to the rotation, and
--compare-bench another build of extract_bench (an earlier one, say). The
packs:

    many    the stand-in install pack of testing/product/make_install_pack.py
            (thousands of small files: configuration, libraries, media,
            documents, disk images; solid LZMA2, BCJ2 on the executables)
            with --bulk-mib of bulk data (default 64)
    single  one 64 MiB file shaped like a disk image, solid LZMA2 with an
            8 MiB dictionary
    bench   the pack of tools/install_bench: the stand-in install pack with
            700 MiB of bulk data, -mx5, 16 MiB dictionary (about 320 MiB,
            3,500 files, 707 MiB unpacked; takes minutes to make)
    zip     the tree of `many` as a ZIP archive (deflate), extracted with
            extract_bench --zip (the resource pack's extractor)

Two shapes of 7z pack: by default each LZMA2 stream is one chunk (7-Zip
with up to 2 threads; decodes on one thread only); --chunk-mib C makes the
7z packs with independent LZMA2 chunks of C MiB, as 7-Zip makes them with
4 or more threads (4 times the dictionary: --chunk-mib 64 for `bench`).
Packs of each shape keep their own names in the --keep folder (many.7z,
many_c64.7z, ...), so both shapes can be kept side by side.

Every extraction goes to a new, empty folder; each result is checked
against the first extraction by 7zz (file count and bytes). Needs 7zz and a
built x64 flavour (extract_bench and the stand-ins).
"""

import argparse
import os
import random
import resource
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


# The install packs: (bulk MiB or None for --bulk-mib, level, dictionary MiB).
INSTALL_PACKS = {"many": (None, 9, 32), "bench": (700, 5, 16)}


def pack_name(work, name, args, ext="7z"):
    """many.7z for one chunk, many_c64.7z for chunks of 64 MiB."""
    shape = "_c%d" % args.chunk_mib if args.chunk_mib and ext == "7z" else ""
    return os.path.join(work, "%s%s.%s" % (name, shape, ext))


def make_install(work, name, args):
    """An install pack of `name`'s shape; its tree is laid out once and kept
    beside it for the other shapes (and the ZIP pack)."""
    bulk, level, dict_mib = INSTALL_PACKS[name]
    bulk = bulk or args.bulk_mib
    pack = pack_name(work, name, args)
    tree = os.path.join(work, name + "_tree")
    if os.path.isdir(tree):
        make_install_pack.pack(tree, pack, args.seven, level, dict_mib, args.chunk_mib)
    else:
        subprocess.run([sys.executable,
                        os.path.join(ROOT, "testing", "product", "make_install_pack.py"),
                        "--build", args.build, "--out", pack, "--tree", tree,
                        "--bulk-mib", str(bulk), "--level", str(level),
                        "--dict-mib", str(dict_mib), "--chunk-mib", str(args.chunk_mib),
                        "--7z", args.seven], check=True)
    return pack, tree


def make_single(work, args):
    folder = os.path.join(work, "single_src")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "disk.img"), "wb") as f:
        make_install_pack.disk_image_bytes(random.Random(64), 64 * MIB, f)
    pack = pack_name(work, "single", args)
    method = "-m0=LZMA2:d=8m" + (":c=%dm" % args.chunk_mib if args.chunk_mib else "")
    subprocess.run([args.seven, "a", "-t7z", "-bd", "-bso0", "-bsp0", method,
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
    return float(fields["seconds"]), float(fields.get("cpu", "nan")), int(fields["files"]), \
        int(fields["bytes"]), result.stderr.decode("utf-8", "replace")


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_7zz(args, pack, out, threads):
    """Wall and processor seconds of one `7zz x`."""
    cpu = children_cpu()
    started = time.monotonic()
    subprocess.run([args.seven, "x"] + (["-mmt1"] if threads == 1 else []) +
                   ["-bd", "-bso0", "-bsp0", "-o" + out, pack], check=True)
    return time.monotonic() - started, children_cpu() - cpu


def measure(args, work, name, pack, zip_mode=False):
    """Runs 7zz and each extract_bench --runs times, rotating their order."""
    benches = [("extract_bench", args.bench)]
    if args.compare_bench:
        benches.append(("compared", args.compare_bench))
    natives = {"7zz": 1}
    if args.mt:
        natives["7zz-mt"] = 0
    tools = list(natives) + [label for label, _ in benches]
    times = {tool: [] for tool in tools}
    cpus = {tool: [] for tool in tools}
    expected = None
    phases = ""
    for run in range(args.runs):
        for tool in tools[run % len(tools):] + tools[:run % len(tools)]:
            out = os.path.join(work, "out")
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            if tool in natives:
                seconds, cpu = run_7zz(args, pack, out, natives[tool])
                times[tool].append(seconds)
                cpus[tool].append(cpu)
                got = tree_size(out)
                if expected is None:
                    expected = got
            else:
                seconds, cpu, files, size, detail = run_bench(args, dict(benches)[tool], pack,
                                                              out, zip_mode)
                got = tree_size(out)
                if got != (files, size):
                    raise SystemExit("%s: %s reports %s, the folder holds %s"
                                     % (name, tool, (files, size), got))
                times[tool].append(seconds)
                cpus[tool].append(cpu)
                if tool == "extract_bench":
                    phases = detail
            if expected is not None and got != expected:
                raise SystemExit("%s: %s gave %s, 7zz %s" % (name, tool, got, expected))
            shutil.rmtree(out, ignore_errors=True)
    native_median = statistics.median(times["7zz"])
    files, size = expected
    print("%-6s %5d files %7.1f MiB  7zz x -mmt1 %s median %.3f s" % (
        name, files, size / MIB, " ".join("%.2f" % s for s in times["7zz"]), native_median))
    if args.mt:
        mt_median = statistics.median(times["7zz-mt"])
        print("       %-13s %s median %.3f s" % (
            "7zz x (mt)", " ".join("%.2f" % s for s in times["7zz-mt"]), mt_median))
    for label, _ in benches:
        median = statistics.median(times[label])
        line = "       %-13s %s median %.3f s | ratio %.2f (7zz time / its time)" % (
            label, " ".join("%.2f" % s for s in times[label]), median, native_median / median)
        if args.mt:
            line += ", %.2f against 7zz x (mt)" % (mt_median / median)
        print(line)
    print("       processor seconds (median; extract_bench's without Wine's server): " +
          ", ".join("%s %.2f" % (tool, statistics.median(cpus[tool])) for tool in tools))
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
                        help="comma-separated: many, single, bench, zip (default many,single)")
    parser.add_argument("--chunk-mib", type=int, default=0,
                        help="make the 7z packs with independent LZMA2 chunks of this many "
                             "MiB (default 0: one chunk per stream)")
    parser.add_argument("--mt", action="store_true",
                        help="also time `7zz x` with its default threads")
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
    unknown = set(packs) - {"many", "single", "bench", "zip"}
    if unknown:
        parser.error("unknown pack %s" % ", ".join(sorted(unknown)))
    try:
        paths = {}
        for name in INSTALL_PACKS:
            if name in packs or (name == "many" and "zip" in packs):
                paths[name] = pack_name(work, name, args)
                if not (os.path.exists(paths[name]) and
                        os.path.isdir(os.path.join(work, name + "_tree"))):
                    make_install(work, name, args)
        if "single" in packs:
            paths["single"] = pack_name(work, "single", args)
            if not os.path.exists(paths["single"]):
                make_single(work, args)
        if "zip" in packs:
            paths["zip"] = pack_name(work, "many", args, "zip")
            if not os.path.exists(paths["zip"]):
                make_zip(work, os.path.join(work, "many_tree"), args)
        print("%d runs each, alternating; 7z packs: %s; load average %s" % (
            args.runs, "LZMA2 chunks of %d MiB" % args.chunk_mib if args.chunk_mib
            else "one LZMA2 chunk a stream", " ".join("%.1f" % v for v in os.getloadavg())))
        for name in packs:
            measure(args, work, name, paths[name], zip_mode=(name == "zip"))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
