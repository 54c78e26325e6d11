#!/usr/bin/env python3
"""Substitute packs: valid archives that someone between the product server
and the installer could put in place of the genuine packs. The product
server serves them on request (ProductServer.substitute) while its answer
still names the genuine packs' sizes and SHA-256 digests, so only the
digest check tells them apart:

  install   the install pack made again from its own tree (7zz x, then
            make_install_pack.pack: solid 7z, every CRC right) with two
            changes. The hypervisor package stand-ins qivvm/QIVVMa.exe and
            QIVVMx.exe have four UTF-16 strings rewritten in place, so that,
            run, they create <system drive>\\qiv_substitute\\ and copy
            QivVMHandle.exe into it (SUBSTITUTE_MARKER, below drive_c), and
            QIV_STANDIN_VM_DIR no longer steers them. The tree's largest
            file becomes random filler whose length makes the pack exactly
            as long as the genuine one (found by packing again: a few runs
            of 7zz).
  rc        the resource pack (a ZIP) with conf.ini's shortcutname changed
            to another name, padded to the genuine pack's length with the
            ZIP comment.
  preload   other bytes of the preload package's length.

    pack_substitutes.py install|rc|preload GENUINE OUT [--7z PATH]
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "product"))
import make_install_pack  # noqa: E402
from resource_pack import seeded_bytes  # noqa: E402

KINDS = ("install", "rc", "preload")
# Below the Wine prefix's drive_c (the system drive's root on Windows).
SUBSTITUTE_MARKER = "qiv_substitute/QivVMHandle.exe"
HYPERVISOR_STANDINS = ("qivvm/QIVVMa.exe", "qivvm/QIVVMx.exe")
# (found, put in its place): NUL-terminated UTF-16, each once in the
# program; the new text is not longer and is padded with NULs.
STANDIN_REWRITES = (
    ("QIV_STANDIN_VM_DIR", "QIV_SUBSTITUTE_DIR"),  # an unset variable
    ("ProgramW6432", "SystemDrive"),
    ("ProgramFiles", "SystemDrive"),
    ("Kalmor\\VirtualBox\\", "qiv_substitute\\"),
)
FILLER_SEED = 2903
# Packs made while looking for the filler's length.
MAX_PACKS = 40
SHORTCUT_NAMES = ("Substitute", "Subst", "Sub")


def rewrite_standin(program):
    """The bytes of a hypervisor stand-in rewritten as described above;
    ValueError when a string is not there exactly once."""
    data = bytearray(program)
    for old, new in STANDIN_REWRITES:
        found = (old + "\0").encode("utf-16-le")
        put = (new + "\0").encode("utf-16-le").ljust(len(found), b"\0")
        at = data.find(found)
        if at < 0 or data.find(found, at + 1) >= 0 or len(put) > len(found):
            raise ValueError("not the hypervisor stand-in: %r" % old)
        data[at:at + len(found)] = put
    return bytes(data)


def make_install_substitute(genuine, out, seven="7zz"):
    """Writes the install pack's substitute to `out`: as long as `genuine`,
    another SHA-256. Raises ValueError when no length of filler gives the
    genuine length."""
    target = os.path.getsize(genuine)
    with tempfile.TemporaryDirectory(prefix="qiv-substitute.") as work:
        tree = os.path.join(work, "tree")
        subprocess.run([seven, "x", "-bd", "-bso0", "-bsp0", "-o" + tree,
                        genuine], check=True)
        for rel in HYPERVISOR_STANDINS:
            path = os.path.join(tree, *rel.split("/"))
            with open(path, "rb") as f:
                program = rewrite_standin(f.read())
            _write_keeping_time(path, program)
        files = [os.path.join(d, n) for d, _, names in os.walk(tree)
                 for n in names]
        filler = max(files, key=lambda p: (os.path.getsize(p), p))
        packed = os.path.join(work, "pack.7z")

        def size_with(length):
            _write_keeping_time(
                filler, random.Random(FILLER_SEED).randbytes(length))
            make_install_pack.pack(tree, packed, seven)
            return os.path.getsize(packed)

        # Random filler packs to about its own length, so each step
        # corrects by the difference; the compressed header adds a byte or
        # two of noise, so near the end untried neighbours are taken.
        tried = {0: size_with(0)}
        length = target - tried[0]
        for _ in range(MAX_PACKS):
            if length < 0:
                break
            tried[length] = size_with(length)
            if tried[length] == target:
                os.replace(packed, out)
                return
            length = _nearest_untried(length + target - tried[length],
                                      tried)
    raise ValueError("no substitute of %d bytes for %s" % (target, genuine))


def _nearest_untried(wanted, tried):
    """`wanted`, or the nearest length not packed yet (-1: none near)."""
    for distance in range(64):
        for length in (wanted + distance, wanted - distance):
            if length >= 0 and length not in tried:
                return length
    return -1


def make_rc_substitute(genuine, out):
    """Writes the resource pack's substitute: conf.ini's shortcutname
    changed, padded to the genuine length with the ZIP comment."""
    target = os.path.getsize(genuine)
    with zipfile.ZipFile(genuine) as source:
        entries = [(info, source.read(info)) for info in source.infolist()]
    for name in SHORTCUT_NAMES:
        changed = [(info, _renamed_shortcut(data, name)
                    if info.filename.lower() == "conf.ini" else data)
                   for info, data in entries]
        temp = out + ".tmp"
        with zipfile.ZipFile(temp, "w") as z:
            for info, data in changed:
                z.writestr(info, data)
        short = target - os.path.getsize(temp)
        if 0 <= short <= 0xFFFF:
            with zipfile.ZipFile(temp, "a") as z:
                z.comment = b"s" * short
            os.replace(temp, out)
            return
        os.remove(temp)
    raise ValueError("no substitute of %d bytes for %s" % (target, genuine))


def _renamed_shortcut(conf, name):
    lines = conf.split(b"\n")
    for i, line in enumerate(lines):
        key, eq, value = line.partition(b"=")
        if eq and key.strip().lower() == b"shortcutname":
            ending = b"\r" if value.endswith(b"\r") else b""
            lines[i] = key + b"=" + name.encode("utf-8") + ending
            return b"\n".join(lines)
    raise ValueError("conf.ini names no shortcut")


def make_preload_substitute(genuine, out):
    """Writes other bytes of the preload package's length."""
    size = os.path.getsize(genuine)
    with open(out, "wb") as f:
        f.write(seeded_bytes("qiv-substitute:" + os.path.basename(genuine),
                             size))


def make_substitute(kind, genuine, out, seven="7zz"):
    """One of KINDS, written to `out` (through a temporary file beside
    it, so that `out` is whole or missing)."""
    temp = out + ".part"
    if kind == "install":
        make_install_substitute(genuine, temp, seven)
    elif kind == "rc":
        make_rc_substitute(genuine, temp)
    elif kind == "preload":
        make_preload_substitute(genuine, temp)
    else:
        raise ValueError("unknown substitute %r" % kind)
    os.replace(temp, out)


def _write_keeping_time(path, data):
    times = os.stat(path)
    with open(path, "wb") as f:
        f.write(data)
    os.utime(path, ns=(times.st_atime_ns, times.st_mtime_ns))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("kind", choices=KINDS)
    parser.add_argument("genuine")
    parser.add_argument("out")
    parser.add_argument("--7z", dest="seven", default="7zz")
    args = parser.parse_args(argv)
    make_substitute(args.kind, args.genuine, args.out, args.seven)
    return 0


if __name__ == "__main__":
    sys.exit(main())
