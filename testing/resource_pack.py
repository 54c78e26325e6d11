#!/usr/bin/env python3
"""A resource pack for the local product server, and the hold that makes the
installer take the preload road every time.

The pack is a ZIP archive whose root holds "conf.ini" and the files the
installer unpacks into the emulator's bin folder: the shortcut icon named by
"iconame" and the launch target named by "rccpathname". Its "setting"
section names every key the installer reads; sections apk1 and apk2 name two
preload packages whose "url" is relative to the package answer's basePath
("<server>/files/"), so they are served from the packs folder too, with
their "name", "size" and "sha256" (lower-case hex, which the installer
checks before it keeps a package):

  <packs>/rc_game.zip
  <packs>/preload/star_quest.apk
  <packs>/preload/star_tools.apk

Every byte is made from fixed seeds: the same call always writes the same
files.

The installer fetches the preload packages only when the resource pack's
list was read before the install pack completed. InstallPackHold makes that
order certain: it holds back every request for the install pack's ranges
that starts past byte 0 (parts 1 to 3 of the four-part download; the range
probe and part 0 start at 0 and pass) until the resource pack has been sent
to its last byte, or until released by hand. Sent is not yet read: parts 1
to 3 then still have to arrive, which in practice takes longer than the
installer needs to unpack the pack and read its list. A test that wants no
race at all holds by hand and releases when the installer's log says the
list was read.

    resource_pack.py PACKS_FOLDER      writes the pack and its preloads
"""

import hashlib
import io
import os
import struct
import sys
import threading
import zipfile

RC_PACK_NAME = "rc_game.zip"
SETTINGS = (
    ("apkfrompath", "preload"),
    ("shortcutname", "Star Quest"),
    ("rccpathname", "games/star_quest.rcc"),
    ("iconame", "star_quest.ico"),
    ("apkcount", "2"),
)
# (url relative to basePath, file name, size in bytes)
PRELOADS = (
    ("preload/star_quest.apk", "star_quest.apk", 180000),
    ("preload/star_tools.apk", "star_tools.apk", 70001),
)


def seeded_bytes(seed, size):
    """`size` bytes of a SHA-256 chain started from `seed`."""
    out = bytearray()
    block = seed.encode("utf-8")
    while len(out) < size:
        block = hashlib.sha256(block).digest()
        out += block
    return bytes(out[:size])


def preload_bytes(name, size):
    """The bytes of the preload package `name` of `size` bytes."""
    return seeded_bytes(name, size)


def conf_ini(settings=SETTINGS, preloads=PRELOADS):
    """The text of conf.ini (UTF-8, CRLF lines)."""
    lines = ["[setting]"] + ["%s=%s" % pair for pair in settings]
    for number, (url, name, size) in enumerate(preloads, 1):
        digest = hashlib.sha256(preload_bytes(name, size)).hexdigest()
        lines += ["[apk%d]" % number, "url=" + url, "name=" + name,
                  "size=%d" % size, "sha256=" + digest]
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


def icon_bytes():
    """A 16x16 32-bit .ico (one BMP image): a green square."""
    width = height = 16
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                         width * height * 4, 0, 0, 0, 0)
    pixels = bytes((0x50, 0xB3, 0x2F, 0xFF)) * (width * height)
    mask = bytes(4 * height)  # 1-bit AND mask, rows padded to 32 bits
    image = header + pixels + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack(
        "<BBBBHHII", width, height, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + image


def make_resource_pack(packs, settings=SETTINGS, preloads=PRELOADS,
                       name=RC_PACK_NAME, launch_file=True):
    """Writes the pack and its preload packages below `packs`; the pack
    holds the file its "rccpathname" names unless `launch_file` is false.
    Returns {"name": pack file name, "size": its size, "preloads": [{"url",
    "name", "size", "md5", "sha256"}]}."""
    values = dict(settings)
    archive = io.BytesIO()
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("conf.ini", conf_ini(settings, preloads))
        if values.get("iconame"):
            z.writestr(values["iconame"], icon_bytes())
        if values.get("rccpathname") and launch_file:
            z.writestr(values["rccpathname"],
                       seeded_bytes(values["rccpathname"], 4096))
    data = archive.getvalue()
    with open(os.path.join(packs, name), "wb") as f:
        f.write(data)
    listed = []
    for url, file_name, size in preloads:
        body = preload_bytes(file_name, size)
        path = os.path.join(packs, *url.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(body)
        listed.append({"url": url, "name": file_name, "size": size,
                       "md5": hashlib.md5(body).hexdigest(),
                       "sha256": hashlib.sha256(body).hexdigest()})
    return {"name": name, "size": len(data), "preloads": listed}


def _range_begin(range_header):
    """First byte of a "bytes=N-..." header; 0 without one or for a suffix
    range."""
    if not range_header:
        return 0
    wanted = range_header.strip()
    if not wanted.startswith("bytes="):
        return 0
    first = wanted[len("bytes="):].split(",")[0].split("-")[0].strip()
    return int(first) if first.isdigit() else 0


class InstallPackHold:
    """Holds the install pack's ranges past byte 0 until the resource pack
    has been served whole (or release() is called; only that with
    `by_hand`). Inactive unless `enabled`. Any thread."""

    def __init__(self, enabled, stopping, by_hand=False):
        self._released = threading.Event()
        self._served = threading.Event()  # the resource pack went out whole
        self._stopping = stopping
        self._changed = threading.Condition()
        self._held = 0  # requests waiting now
        self._by_hand = by_hand
        if not enabled:
            self._released.set()

    def release(self):
        self._released.set()

    @property
    def released(self):
        return self._released.is_set()

    def before_pack(self, path, range_header, install_pack):
        """Called before a pack request is answered: waits while it is held.
        Returns whether it waited."""
        if self._released.is_set() or not install_pack:
            return False
        if path != "/files/" + install_pack or _range_begin(range_header) == 0:
            return False
        self.enter()
        try:
            while not self._released.wait(0.1):
                if self._stopping.is_set():
                    break
        finally:
            self.leave()
        return True

    def holds(self, path, range_header, install_pack):
        """Whether a request would be held now (before_pack's test)."""
        return not self._released.is_set() and bool(install_pack) and \
            path == "/files/" + install_pack and \
            _range_begin(range_header) != 0

    def enter(self):
        """Counts a request as held (wait_held), until leave()."""
        with self._changed:
            self._held += 1
            self._changed.notify_all()

    def leave(self):
        with self._changed:
            self._held -= 1
            self._changed.notify_all()

    def wait_released(self, timeout):
        return self._released.wait(timeout)

    def wait_held(self, count, timeout):
        """Waits until `count` requests are held; whether they are."""
        with self._changed:
            return self._changed.wait_for(lambda: self._held == count,
                                          timeout)

    def after_pack(self, path, sent_to, rc_pack, packs):
        """Called after a pack request was answered; `sent_to` is the first
        byte not sent (None when no body went out). The resource pack sent to
        its end releases the hold."""
        if not rc_pack or sent_to is None or path != "/files/" + rc_pack:
            return
        if sent_to >= os.path.getsize(os.path.join(packs, rc_pack)):
            self._served.set()
            if not self._by_hand:
                self._released.set()

    def wait_served(self, timeout):
        """Waits until the resource pack was served whole; whether it was."""
        return self._served.wait(timeout)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    os.makedirs(argv[1], exist_ok=True)
    made = make_resource_pack(argv[1])
    print("%s: %d bytes, %d preload packages" % (
        made["name"], made["size"], len(made["preloads"])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
