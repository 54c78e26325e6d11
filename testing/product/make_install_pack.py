#!/usr/bin/env python3
"""Makes a test install pack: the product's stand-in programs laid out as
the emulator's install tree, with bulk data shaped like a real emulator
tree, packed as the installer expects it (solid 7z, LZMA2, BCJ2 on the
executables).

    make_install_pack.py --build BUILD_DIR --out PACK.7z [--bulk-mib N]
                         [--tree DIR] [--vm-wait-ms MS] [--seed S] [--7z PATH]
                         [--level L] [--dict-mib D] [--chunk-mib C]

BUILD_DIR is one flavour's build folder (build/x64 or build/x86); its
stand-ins (BUILD_DIR/testing/product) go into the tree:

    bin/Qiv.exe           records each start in bin/qiv_launch.txt: the full
                          command line, then the token's integrity level
    bin/Stagehand.exe     record bin/Stagehand_started.txt
    bin/Qiv_unload.exe    record bin/Qiv_unload_started.txt
    bin/QivVMHandle.exe   record bin/QivVMHandle_started.txt
    bin/qiv_adb.exe       record bin/qiv_adb_started.txt
                          (one line per start: the command line; with the
                          argument -standin:stay these five keep running
                          until killed)
    bin/sound_tap.dll     DllRegisterServer appends a line to
                          bin/sound_tap_registered.txt
    bin/apk.ico           the ".apk" icon
    qivvm/QIVVMa.exe      hypervisor package installers: record
    qivvm/QIVVMx.exe      qivvm/QIVVMa_started.txt (QIVVMx_...), wait
                          (QIV_STANDIN_VM_WAIT_MS in the environment, else
                          qivvm/QIVVM_wait_ms.txt, else 2000 ms), create the
                          folder QIV_STANDIN_VM_DIR (default: the 64-bit
                          Program Files + \\Kalmor\\VirtualBox\\), copy
                          bin/QivVMHandle.exe into it and write it as
                          "InstallDir" under HKLM\\SOFTWARE\\Kalmor\\VirtualBox
                          (64-bit view)

Bulk data, N MiB in all (default 64), every byte from a fixed seed:

    config   bin/conf, bin/locale, bin/keymaps, bin/skins, bin/shaders:
             tiny text files (INI, XML, JSON, key lists), 32 B to 4 KiB,
             min(2500, max(200, 40 * N)) of them; compress about 5:1
    code     bin/lib/*.dll, bin/plugins/*/*.dll: x86-like code behind a PE
             header (so that 7-Zip gives them the BCJ2 filter too),
             16 KiB to 4 MiB each, 25 % of the rest; compress about 2.5:1
    media    bin/res/{images,sounds,fonts}: already compressed data, 4 KiB
             to 1 MiB each, 15 % of the rest; do not compress
    docs     docs/*.txt, docs/*.html: text of 16 KiB to 1 MiB, 5 % of the
             rest; compress about 5:1
    images   vms/QivVM/system.img, data.vmdk, boot.img: disk images, 60 %,
             25 % and 15 % of what remains (tens of MiB at N = 64), in
             64 KiB blocks: 40 % zero, 35 % random, 25 % file-system-like
             (compressible); the empty folder vms/QivVM/snapshots

At N = 64 that is about 2,600 files in 41 folders (67 MiB with the stand-ins);
the pack is about 42 % of that (28 MiB). With --vm-wait-ms the tree also
holds qivvm/QIVVM_wait_ms.txt.

A pack of the size of the real product's (about 300 MiB) takes N = 700
with --level 5 --dict-mib 16 (tools/install_bench): the tree is then about
700 MiB, the pack about 45 % of it, made in a few minutes.

The same input (stand-ins, N, seed, wait, script) always gives a
byte-identical tree: every file's bytes come from its own seeded generator,
every file and folder gets the modification time 2023-11-14 22:13:20 UTC and
mode 644 (folders 755). The pack is made with 7zz (by default -mx9: solid
LZMA2 with a 32 MiB dictionary, BCJ2 on the executables, 2 threads; --level
and --dict-mib change the level and the dictionary), run on sorted names;
with the same 7zz it is byte-identical too.

Pack shapes. With 2 threads 7-Zip writes each LZMA2 stream as one chunk:
every byte may refer back to any earlier one, so it decodes on one thread
only (the default here). On a machine with 4 or more threads it cuts each
stream into independent chunks of 4 times the dictionary (64 MiB at 16 MiB),
each starting with a fresh dictionary, which a multi-threaded decoder can
decode side by side. --chunk-mib C makes that shape on any machine: LZMA2
chunks of C MiB (7zz's -m0=LZMA2:c=Cm), so --dict-mib 16 --chunk-mib 64 is
the pack of a many-core machine.

--tree DIR keeps the laid-out tree in DIR (which must not exist); without
it the tree is made in a temporary folder and removed. --out may then be
left out to lay out the tree only.
"""

import argparse
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

MIB = 1 << 20
FIXED_TIME = 1700000000  # 2023-11-14 22:13:20 UTC

STANDINS = [
    ("bin/Qiv.exe", "Qiv.exe"),
    ("bin/Stagehand.exe", "Stagehand.exe"),
    ("bin/Qiv_unload.exe", "Qiv_unload.exe"),
    ("bin/QivVMHandle.exe", "QivVMHandle.exe"),
    ("bin/qiv_adb.exe", "qiv_adb.exe"),
    ("bin/sound_tap.dll", "sound_tap.dll"),
    ("bin/apk.ico", "apk.ico"),
    ("qivvm/QIVVMa.exe", "QIVVMa.exe"),
    ("qivvm/QIVVMx.exe", "QIVVMx.exe"),
]

WORDS = (
    "window display render frame buffer surface texture shader vertex pixel "
    "input keyboard mouse touch gesture keymap joystick button trigger axis "
    "audio sample volume channel stream device network adapter bridge proxy "
    "port address socket timeout retry cache memory cpu core thread priority "
    "disk image snapshot restore backup folder path profile instance manager "
    "language locale string title label message notice error warning update "
    "version build release channel stable beta theme color font size scale "
    "width height left top right bottom enabled disabled true false auto none"
).split()

CONFIG_FOLDERS = [
    ("bin/conf/core", (".ini", ".cfg")),
    ("bin/conf/display", (".ini", ".xml")),
    ("bin/conf/network", (".ini", ".json")),
    ("bin/conf/profiles", (".json", ".xml")),
    ("bin/locale/en", (".lang",)),
    ("bin/locale/zh-CN", (".lang",)),
    ("bin/locale/zh-TW", (".lang",)),
    ("bin/locale/ja", (".lang",)),
    ("bin/locale/ko", (".lang",)),
    ("bin/locale/de", (".lang",)),
    ("bin/locale/fr", (".lang",)),
    ("bin/locale/es", (".lang",)),
    ("bin/locale/pt", (".lang",)),
    ("bin/locale/ru", (".lang",)),
    ("bin/keymaps/games", (".kmp",)),
    ("bin/keymaps/apps", (".kmp",)),
    ("bin/skins/dark", (".xml", ".ini")),
    ("bin/skins/light", (".xml", ".ini")),
    ("bin/shaders", (".glsl", ".vert", ".frag")),
]

PLUGINS = ["render", "audio", "input", "network", "media"]


def file_rng(seed, path):
    """The generator of one file: its bytes depend only on the seed and its
    path, not on the order in which files are made."""
    return random.Random((seed << 32) ^ zlib.crc32(path.encode("utf-8")))


def log_uniform(rng, low, high):
    return int(math.exp(rng.uniform(math.log(low), math.log(high))))


# ---------------------------------------------------------------------------
# Contents.


def text_bytes(rng, size, style):
    """Configuration-like or prose-like text of exactly `size` bytes."""
    out = []
    length = 0
    line = 0
    while length < size:
        words = rng.choices(WORDS, k=rng.randint(3, 9))
        if style == "ini":
            text = "%s_%s = %s\r\n" % (words[0], words[1], " ".join(words[2:]))
            if line % 12 == 0:
                text = "[%s]\r\n" % words[0] + text
        elif style == "xml":
            text = '  <%s name="%s" value="%d">%s</%s>\r\n' % (
                words[0], words[1], rng.randrange(10000), " ".join(words[2:]), words[0])
        elif style == "json":
            text = '  "%s_%s": "%s",\r\n' % (words[0], words[1], " ".join(words[2:]))
        elif style == "code":
            text = "  %s = %s(%s, %d.%d);\n" % (words[0], words[1], words[2],
                                             rng.randrange(100), rng.randrange(1000))
        else:
            text = " ".join(words).capitalize() + ". "
            if rng.random() < 0.15:
                text += "\r\n\r\n"
        out.append(text)
        length += len(text)
        line += 1
    return "".join(out).encode("ascii")[:size]


def code_bytes(rng, size):
    """x86-like machine code behind a minimal PE header: snippets from a
    small pool (common instruction sequences, many E8/E9 calls and jumps)
    with every sixth byte random (addresses and immediates)."""
    header = bytearray(1024)
    struct.pack_into("<H", header, 0, 0x5A4D)            # "MZ"
    struct.pack_into("<I", header, 0x3C, 0x80)           # PE header offset
    struct.pack_into("<I", header, 0x80, 0x00004550)     # "PE\0\0"
    struct.pack_into("<HHIIIHH", header, 0x84, 0x014C, 4, FIXED_TIME, 0, 0, 0xE0, 0x2102)
    struct.pack_into("<H", header, 0x98, 0x010B)         # 32-bit optional header
    opcodes = [0xE8, 0xE9, 0x8B, 0x89, 0x55, 0x5D, 0xC3, 0x83, 0xFF, 0x0F, 0x85, 0x84,
               0x74, 0x75, 0x50, 0x51, 0x52, 0x53, 0x56, 0x57, 0x33, 0xC0, 0x90, 0x00]
    pool = [bytes(rng.choice(opcodes) if rng.random() < 0.6 else rng.getrandbits(8)
                  for _ in range(rng.randint(6, 40))) for _ in range(768)]
    body_size = max(0, size - len(header))
    body = bytearray()
    while len(body) < body_size:
        body += b"".join(rng.choices(pool, k=4096))
    del body[body_size:]
    body[3::6] = rng.randbytes(len(body[3::6]))
    return bytes(header + body)[:size]


MEDIA_MAGIC = {".png": b"\x89PNG\r\n\x1a\n", ".ogg": b"OggS\x00\x02", ".ttf": b"\x00\x01\x00\x00"}


def media_bytes(rng, size, ext):
    return (MEDIA_MAGIC.get(ext, b"") + rng.randbytes(size))[:size]


def disk_image_bytes(rng, size, out):
    """Writes a disk-image-like file in 64 KiB blocks: zero, random, or
    file-system-like (records with names and small numbers)."""
    block = 64 << 10
    written = 0
    fs_pool = [text_bytes(rng, 2048, "ini") + struct.pack("<16I", *[rng.randrange(1 << 20)
                                                                    for _ in range(16)])
               for _ in range(48)]
    zero = bytes(block)
    while written < size:
        n = min(block, size - written)
        kind = rng.random()
        if kind < 0.40:
            data = zero[:n]
        elif kind < 0.75:
            data = rng.randbytes(n)
        else:
            parts = bytearray(struct.pack("<QQ", 0x51495646534C4F47, written))
            while len(parts) < n:
                parts += rng.choice(fs_pool)
            data = bytes(parts[:n])
        out.write(data)
        written += n


# ---------------------------------------------------------------------------
# The bulk plan: (relative path, kind, size). Pure: depends on N and seed.


def fill_budget(rng, budget, low, high, name_of):
    """Sizes drawn log-uniformly until they add up to `budget` exactly."""
    items = []
    total = 0
    while total < budget:
        size = min(log_uniform(rng, low, high), budget - total)
        items.append((name_of(len(items)), size))
        total += size
    return items


def plan_bulk(bulk_mib, seed):
    rng = random.Random(seed)
    budget = bulk_mib * MIB
    plan = []

    count = min(2500, max(200, 40 * bulk_mib))
    config_bytes = 0
    for i in range(count):
        folder, exts = CONFIG_FOLDERS[i % len(CONFIG_FOLDERS)]
        ext = exts[(i // len(CONFIG_FOLDERS)) % len(exts)]
        name = "%s/%s_%s_%d%s" % (folder, rng.choice(WORDS), rng.choice(WORDS), i, ext)
        size = min(log_uniform(rng, 32, 4096), max(0, budget // 8 - config_bytes))
        plan.append((name, "config", size))
        config_bytes += size
    rest = budget - config_bytes

    def code_name(i):
        if i % 3 == 2:
            return "bin/plugins/%s/qv_%s_%d.dll" % (PLUGINS[i % len(PLUGINS)], WORDS[i % len(WORDS)], i)
        return "bin/lib/qv%s%d.dll" % (WORDS[(i * 7) % len(WORDS)], i)

    def media_name(i):
        folder, ext = [("images", ".png"), ("sounds", ".ogg"), ("fonts", ".ttf"),
                       ("images", ".png")][i % 4]
        return "bin/res/%s/%s_%d%s" % (folder, WORDS[(i * 5) % len(WORDS)], i, ext)

    def doc_name(i):
        return "docs/%s_%d%s" % (WORDS[(i * 11) % len(WORDS)], i, ".html" if i % 2 else ".txt")

    code_budget = rest * 25 // 100
    media_budget = rest * 15 // 100
    doc_budget = rest * 5 // 100
    for name, size in fill_budget(rng, code_budget, 16 << 10, 4 << 20, code_name):
        plan.append((name, "code", size))
    for name, size in fill_budget(rng, media_budget, 4 << 10, 1 << 20, media_name):
        plan.append((name, "media", size))
    for name, size in fill_budget(rng, doc_budget, 16 << 10, 1 << 20, doc_name):
        plan.append((name, "docs", size))
    images = rest - code_budget - media_budget - doc_budget
    system = images * 60 // 100
    data = images * 25 // 100
    plan.append(("vms/QivVM/system.img", "image", system))
    plan.append(("vms/QivVM/data.vmdk", "image", data))
    plan.append(("vms/QivVM/boot.img", "image", images - system - data))
    return plan


def write_bulk(root, plan, seed):
    for name, kind, size in plan:
        path = os.path.join(root, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        rng = file_rng(seed, name)
        ext = os.path.splitext(name)[1]
        with open(path, "wb") as f:
            if kind == "config":
                style = {".xml": "xml", ".json": "json", ".glsl": "code", ".vert": "code",
                         ".frag": "code"}.get(ext, "ini")
                f.write(text_bytes(rng, size, style))
            elif kind == "code":
                f.write(code_bytes(rng, size))
            elif kind == "media":
                f.write(media_bytes(rng, size, ext))
            elif kind == "docs":
                f.write(text_bytes(rng, size, "prose"))
            else:
                disk_image_bytes(rng, size, f)
    os.makedirs(os.path.join(root, "vms", "QivVM", "snapshots"), exist_ok=True)


# ---------------------------------------------------------------------------


def lay_out(root, build, bulk_mib, seed, vm_wait_ms):
    standin_dir = os.path.join(build, "testing", "product")
    missing = [f for _, f in STANDINS if not os.path.isfile(os.path.join(standin_dir, f))]
    if missing:
        raise SystemExit("make_install_pack: not built in %s: %s (build the target "
                         "qiv_standins)" % (standin_dir, ", ".join(missing)))
    for target, source in STANDINS:
        path = os.path.join(root, *target.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        shutil.copyfile(os.path.join(standin_dir, source), path)
    if vm_wait_ms is not None:
        with open(os.path.join(root, "qivvm", "QIVVM_wait_ms.txt"), "wb") as f:
            f.write(b"%d\r\n" % vm_wait_ms)
    write_bulk(root, plan_bulk(bulk_mib, seed), seed)
    # Fixed modes and times, folders last (writing into a folder changes its
    # time).
    for folder, dirs, files in os.walk(root, topdown=False):
        for name in files:
            path = os.path.join(folder, name)
            os.chmod(path, 0o644)
            os.utime(path, (FIXED_TIME, FIXED_TIME))
        os.chmod(folder, 0o755)
        os.utime(folder, (FIXED_TIME, FIXED_TIME))


def pack_switches(level=9, dict_mib=32, chunk_mib=0):
    """7zz's switches for a pack; chunk_mib 0 = one chunk per LZMA2 stream."""
    switches = ["-mx%d" % level, "-md=%dm" % dict_mib]
    if chunk_mib:
        switches.append("-m0=LZMA2:c=%dm" % chunk_mib)
    return switches + ["-ms=on", "-mmt=2", "-mtm=on", "-mtc=off", "-mta=off"]


def pack(root, out, seven, level=9, dict_mib=32, chunk_mib=0):
    out = os.path.abspath(out)
    if os.path.exists(out):
        os.remove(out)
    items = sorted(os.listdir(root))
    subprocess.run([seven, "a", "-t7z", "-bd", "-bso0", "-bsp0"] +
                   pack_switches(level, dict_mib, chunk_mib) + [out] + items,
                   cwd=root, check=True)


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="a flavour's build folder")
    parser.add_argument("--out", help="the pack to write (replaced)")
    parser.add_argument("--bulk-mib", type=int, default=64, help="bulk data in MiB (default 64)")
    parser.add_argument("--tree", help="keep the laid-out tree in this new folder")
    parser.add_argument("--vm-wait-ms", type=int, help="write qivvm/QIVVM_wait_ms.txt")
    parser.add_argument("--seed", type=int, default=1549, help="seed of the bulk data")
    parser.add_argument("--7z", dest="seven", default="7zz", help="7-Zip program (default 7zz)")
    parser.add_argument("--level", type=int, default=9, choices=range(1, 10),
                        help="7-Zip compression level (default 9)")
    parser.add_argument("--dict-mib", type=int, default=32,
                        help="LZMA2 dictionary in MiB (default 32)")
    parser.add_argument("--chunk-mib", type=int, default=0,
                        help="independent LZMA2 chunks of this many MiB, as 7-Zip makes "
                             "them with many threads (default 0: one chunk)")
    args = parser.parse_args()
    if not args.out and not args.tree:
        parser.error("give --out, --tree or both")
    if args.bulk_mib < 1:
        parser.error("--bulk-mib must be at least 1")
    if args.chunk_mib < 0:
        parser.error("--chunk-mib must be 0 or more")

    started = time.monotonic()
    if args.tree:
        if os.path.exists(args.tree):
            parser.error("--tree %s exists already" % args.tree)
        root = args.tree
        os.makedirs(root)
        temp = None
    else:
        temp = tempfile.mkdtemp(prefix="qiv-pack-tree-")
        root = temp
    try:
        lay_out(root, args.build, args.bulk_mib, args.seed, args.vm_wait_ms)
        laid_out = time.monotonic()
        files = sum(len(f) for _, _, f in os.walk(root))
        unpacked = sum(os.path.getsize(os.path.join(d, n))
                       for d, _, f in os.walk(root) for n in f)
        line = "tree: %d files, %.1f MiB (%.1f s)" % (files, unpacked / MIB, laid_out - started)
        if args.out:
            pack(root, args.out, args.seven, args.level, args.dict_mib, args.chunk_mib)
            packed = os.path.getsize(args.out)
            line += "; pack: %.1f MiB, %.1f %% of the tree (%.1f s)" % (
                packed / MIB, 100.0 * packed / unpacked, time.monotonic() - laid_out)
        print(line)
    finally:
        if temp:
            shutil.rmtree(temp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
