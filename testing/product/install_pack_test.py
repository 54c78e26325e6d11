#!/usr/bin/env python3
"""The test install pack, end to end under wine:

  install_pack_test.py --wine-run W --build B --7z 7zz --extractor extract_bench.exe

1. make_install_pack.py run twice on the same input lays out identical trees
   (names, sizes, times, modes, bytes), with the stand-ins where the
   installer looks for them; the pack is solid LZMA2 with a dictionary of at
   most 32 MiB and BCJ2 on every executable.
2. The installer's extractor (extract_bench.exe under wine) and 7zz extract
   the pack to the same tree, byte for byte, equal to the laid-out one.
3. From the extracted tree: qivvm\\QIVVMa.exe waits the time written beside
   it, creates the folder named by QIV_STANDIN_VM_DIR with QivVMHandle.exe
   in it and writes "InstallDir" (read back with reg.exe in the 64-bit
   view); bin\\Qiv.exe -run:x "two words" records that command line;
   regsvr32 calls sound_tap.dll's DllRegisterServer, which leaves its
   record.
4. The pack's substitute (testing/pack_substitutes.py), which the product
   server serves in place of the genuine pack on request: exactly as long,
   another SHA-256, whole by 7zz's test and the installer's extractor, and
   its QIVVMa.exe, run, leaves the marker below drive_c whatever
   QIV_STANDIN_VM_DIR says.
"""

import argparse
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import pack_substitutes  # noqa: E402
VM_WAIT_MS = 3000
REQUIRED = ["bin/Qiv.exe", "bin/Stagehand.exe", "bin/Qiv_unload.exe", "bin/QivVMHandle.exe",
            "bin/qiv_adb.exe", "bin/sound_tap.dll", "bin/apk.ico", "qivvm/QIVVMa.exe",
            "qivvm/QIVVMx.exe"]
HYPERVISOR_KEY = "HKLM\\SOFTWARE\\Kalmor\\VirtualBox"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)
    return condition


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def listing(root, with_times=True):
    """(relative path, kind, size, [mtime, mode,] sha256) for every entry."""
    entries = []
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            st = os.stat(path)
            if name in dirs:
                entry = [rel, "dir", 0]
            else:
                with open(path, "rb") as f:
                    entry = [rel, "file", st.st_size, hashlib.sha256(f.read()).hexdigest()]
            if with_times:
                entry += [int(st.st_mtime), oct(st.st_mode & 0o777)]
            entries.append(tuple(entry))
    return sorted(entries)


def first_difference(a, b):
    for x, y in zip(a, b):
        if x != y:
            return "%s / %s" % (x, y)
    return "lengths %d / %d" % (len(a), len(b))


def make_pack(args, work, name):
    tree = os.path.join(work, name)
    pack = tree + ".7z"
    subprocess.run([sys.executable, os.path.join(HERE, "make_install_pack.py"),
                    "--build", args.build, "--out", pack, "--tree", tree,
                    "--bulk-mib", "4", "--vm-wait-ms", str(VM_WAIT_MS), "--7z", args.seven],
                   check=True)
    return tree, pack


def check_layout(args, tree):
    built = os.path.join(args.build, "testing", "product")
    for rel in REQUIRED:
        path = os.path.join(tree, *rel.split("/"))
        source = os.path.join(built, os.path.basename(rel))
        check(os.path.isfile(path) and open(path, "rb").read() == open(source, "rb").read(),
              "%s is not the built %s" % (rel, os.path.basename(rel)))
    files = sum(len(f) for _, _, f in os.walk(tree))
    check(files >= 200, "only %d files in the tree" % files)
    check(os.path.isdir(os.path.join(tree, "vms", "QivVM", "snapshots")), "no empty folder")


def check_pack_shape(args, pack):
    out = subprocess.run([args.seven, "l", "-slt", pack], check=True,
                         stdout=subprocess.PIPE).stdout.decode("utf-8")
    check("\nSolid = +" in out, "the pack is not solid")
    entries = out.split("\n\n")
    executables = 0
    for entry in entries:
        path = re.search(r"^Path = (.*)$", entry, re.M)
        method = re.search(r"^Method = (.*)$", entry, re.M)
        if not path or not method or not method.group(1):
            continue
        path, method = path.group(1), method.group(1)
        for coder in method.split():
            m = re.match(r"LZMA2?:(\d+)", coder)
            if m:
                check(int(m.group(1)) <= 25, "%s: dictionary above 32 MiB (%s)" % (path, coder))
        if path.endswith(".exe") or path.endswith(".dll"):
            executables += 1
            check(method.startswith("BCJ2 LZMA2"), "%s: not BCJ2 + LZMA2 (%s)" % (path, method))
        else:
            check(method.startswith("LZMA2") or method.startswith("BCJ2 LZMA2"),
                  "%s: not LZMA2 (%s)" % (path, method))
    check(executables >= 9, "only %d executables in the pack" % executables)


def run_wine(args, argv, env=None, timeout=120):
    return subprocess.run([args.wine_run] + argv, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=timeout)


def check_hypervisor(args, work, tree):
    target = os.path.join(work, "Kalmor VirtualBox")
    env = dict(os.environ, QIV_STANDIN_VM_DIR=windows_path(target))
    env.pop("QIV_STANDIN_VM_WAIT_MS", None)
    started = time.monotonic()
    result = run_wine(args, [windows_path(os.path.join(tree, "qivvm", "QIVVMa.exe"))], env)
    elapsed = time.monotonic() - started
    check(result.returncode == 0, "QIVVMa.exe exit code %d: %s" % (result.returncode,
                                                                   result.stderr.decode()))
    check(elapsed >= VM_WAIT_MS / 1000.0, "QIVVMa.exe ended after %.2f s" % elapsed)
    handle = os.path.join(target, "QivVMHandle.exe")
    check(os.path.isfile(handle) and open(handle, "rb").read() ==
          open(os.path.join(tree, "bin", "QivVMHandle.exe"), "rb").read(),
          "QivVMHandle.exe not copied into the hypervisor folder")
    query = run_wine(args, ["reg", "query", HYPERVISOR_KEY, "/v", "InstallDir", "/reg:64"])
    text = query.stdout.decode("utf-8", "replace")
    m = re.search(r"InstallDir\s+REG_SZ\s+(.*?)\r?$", text, re.M)
    check(m is not None and m.group(1) == windows_path(target) + "\\",
          "InstallDir is %r" % (m.group(1) if m else text))
    run_wine(args, ["reg", "delete", HYPERVISOR_KEY, "/v", "InstallDir", "/f", "/reg:64"])


def check_qiv(args, tree):
    exe = windows_path(os.path.join(tree, "bin", "Qiv.exe"))
    result = run_wine(args, [exe, "-run:x", "two words"])
    check(result.returncode == 0, "Qiv.exe exit code %d" % result.returncode)
    record = os.path.join(tree, "bin", "qiv_launch.txt")
    lines = open(record, "rb").read().decode("utf-8").split("\r\n") if os.path.exists(record) else []
    check(len(lines) == 3 and lines[2] == "", "qiv_launch.txt holds %r" % lines)
    if len(lines) == 3:
        # Wine quotes the program's path as it was named, and the argument
        # with the space.
        check(lines[0] == '"%s" -run:x "two words"' % exe, "command line recorded as %r" % lines[0])
        check(re.match(r"^(Low|Medium|High|System) \(0x0000[0-9A-F]{4}\)$", lines[1]) is not None,
              "integrity recorded as %r" % lines[1])


def check_sound_tap(args, tree):
    dll = windows_path(os.path.join(tree, "bin", "sound_tap.dll"))
    result = run_wine(args, ["regsvr32", "/s", dll])
    check(result.returncode == 0, "regsvr32 exit code %d" % result.returncode)
    record = os.path.join(tree, "bin", "sound_tap_registered.txt")
    text = open(record, "rb").read().decode("utf-8") if os.path.exists(record) else ""
    check(re.match(r"^DllRegisterServer .*regsvr32.*\r\n$", text, re.I | re.S) is not None,
          "sound_tap_registered.txt holds %r" % text)


def check_substitute(args, work, pack, genuine_tree):
    substitute = os.path.join(work, "substitute.7z")
    pack_substitutes.make_substitute("install", pack, substitute, args.seven)
    check(os.path.getsize(substitute) == os.path.getsize(pack),
          "the substitute has %d bytes, the pack %d" % (
              os.path.getsize(substitute), os.path.getsize(pack)))
    digests = [hashlib.sha256(open(p, "rb").read()).hexdigest() for p in (pack, substitute)]
    check(digests[0] != digests[1], "the substitute is the pack")
    tested = subprocess.run([args.seven, "t", "-bd", substitute], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    check(tested.returncode == 0 and b"Everything is Ok" in tested.stdout,
          "7zz t of the substitute: %s" % tested.stdout.decode("utf-8", "replace"))
    tree = os.path.join(work, "substitute")
    result = run_wine(args, [args.extractor, windows_path(substitute), windows_path(tree)],
                      timeout=240)
    check(result.returncode == 0, "extractor exit code %d on the substitute" % result.returncode)
    genuine = {e[0]: e for e in listing(genuine_tree, with_times=False)}
    got = {e[0]: e for e in listing(tree, with_times=False)}
    changed = sorted(rel for rel in set(genuine) | set(got) if genuine.get(rel) != got.get(rel))
    check(len(changed) == 3 and changed[:2] == ["qivvm/QIVVMa.exe", "qivvm/QIVVMx.exe"],
          "the substitute changes %s" % changed)

    # Run with the folder the genuine stand-in would take: the marker
    # lands below drive_c all the same.
    drive_c = run_wine(args, ["winepath", "-u", "C:\\"]).stdout.decode().strip()
    marker = os.path.join(drive_c, *pack_substitutes.SUBSTITUTE_MARKER.split("/"))
    shutil.rmtree(os.path.dirname(marker), ignore_errors=True)
    env = dict(os.environ, QIV_STANDIN_VM_DIR=windows_path(os.path.join(work, "vm")),
               QIV_STANDIN_VM_WAIT_MS="0")
    try:
        run_wine(args, [windows_path(os.path.join(tree, "qivvm", "QIVVMa.exe"))], env)
        check(os.path.isfile(marker), "the substitute left no %s" % marker)
        check(not os.path.exists(os.path.join(work, "vm")),
              "the substitute took QIV_STANDIN_VM_DIR")
    finally:
        shutil.rmtree(os.path.dirname(marker), ignore_errors=True)
        run_wine(args, ["reg", "delete", HYPERVISOR_KEY, "/v", "InstallDir", "/f", "/reg:64"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--7z", dest="seven", required=True)
    parser.add_argument("--extractor", required=True)
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    work = tempfile.mkdtemp(prefix="qiv-install-pack-")
    try:
        tree1, pack1 = make_pack(args, work, "one")
        tree2, pack2 = make_pack(args, work, "two")
        first, second = listing(tree1), listing(tree2)
        check(first == second, "two runs laid out different trees: " +
              first_difference(first, second))
        same_pack = open(pack1, "rb").read() == open(pack2, "rb").read()
        print("pack bytes of the two runs: %s" % ("identical" if same_pack else "different"))
        check_layout(args, tree1)
        check_pack_shape(args, pack1)

        by_7zz = os.path.join(work, "by_7zz")
        subprocess.run([args.seven, "x", "-bd", "-bso0", "-bsp0", "-o" + by_7zz, pack1],
                       check=True)
        ours = os.path.join(work, "ours")
        result = run_wine(args, [args.extractor, windows_path(pack1), windows_path(ours)],
                          timeout=240)
        check(result.returncode == 0, "extractor exit code %d: %s" % (
            result.returncode, result.stderr.decode("utf-8", "replace")))
        source = listing(tree1, with_times=False)
        for name, tree in (("7zz", by_7zz), ("the installer's extractor", ours)):
            got = listing(tree, with_times=False)
            check(got == source, "%s gives a different tree: %s" % (
                name, first_difference(got, source)))

        check_hypervisor(args, work, ours)
        check_qiv(args, ours)
        check_sound_tap(args, ours)
        check_substitute(args, work, pack1, by_7zz)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d failure(s)" % len(failures))
        return 1
    print("install pack test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
