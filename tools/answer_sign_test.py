#!/usr/bin/env python3
"""Tests of tools/answer_sign.py as the operator runs it: keygen, then a
signature that openssl verifies with the printed public key; conf.ini's
preload digests filled in."""

import base64
import contextlib
import hashlib
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(REPO, "server"))
import answer_sign  # noqa: E402
import answer_signing  # noqa: E402

SIGN = "82924e4423b5ef51e8fb9915111cefb2"


def run(*argv):
    """(exit status, stdout) of the tool."""
    out = io.StringIO()
    with contextlib.redirect_stdout(out), \
            contextlib.redirect_stderr(io.StringIO()):
        try:
            status = answer_sign.main(list(argv))
        except SystemExit as end:
            status = end.code if isinstance(end.code, int) else 1
    return status, out.getvalue()


class AnswerSignTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="qiv-answer-sign.")

    def tearDown(self):
        shutil.rmtree(self.work)

    def path(self, name):
        return os.path.join(self.work, name)

    def test_keygen_sign_verify(self):
        key = self.path("key.pem")
        status, out = run("keygen", "--out", key, "--bits", "2048")
        self.assertEqual(0, status)
        self.assertEqual(0o600, os.stat(key).st_mode & 0o777)
        self.assertTrue(out.startswith("answer_keys = "), out)
        spki = out.split("=", 1)[1].strip()
        self.assertEqual((0, spki + "\n"), run("pubkey", key))
        # An existing key is never replaced.
        with open(key, "rb") as f:
            before = f.read()
        self.assertEqual(1, run("keygen", "--out", key)[0])
        with open(key, "rb") as f:
            self.assertEqual(before, f.read())

        body = b'{"errNo": "0", "fileSize": "1"}'
        with open(self.path("body.json"), "wb") as f:
            f.write(body)
        # (arguments, header number, message the signature must match)
        cases = [
            (["--sign", SIGN], "1", answer_signing.answer_message(SIGN, body)),
            (["--game", "1234", "--number", "2"], "2",
             answer_signing.game_message("1234", body)),
        ]
        for extra, number, message in cases:
            status, out = run("sign", "--key", key, *extra,
                              self.path("body.json"))
            self.assertEqual(0, status, extra)
            name, _, value = out.strip().partition(": ")
            self.assertEqual(answer_signing.HEADER, name)
            label, _, signature = value.partition(":")
            self.assertEqual(number, label)
            self.assertTrue(answer_signing.verify(
                message, base64.b64decode(signature), spki), extra)
            self.assertFalse(answer_signing.verify(
                message + b" ", base64.b64decode(signature), spki), extra)

    def test_keys_the_build_refuses_are_refused(self):
        small = self.path("small.pem")
        subprocess.run(["openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt",
                        "rsa_keygen_bits:1024", "-out", small], check=True,
                       stderr=subprocess.DEVNULL)
        self.assertEqual(1, run("pubkey", small)[0])
        self.assertNotEqual(0, run("keygen", "--out", self.path("k.pem"),
                                   "--bits", "1024")[0])

    def test_digest_and_preloads(self):
        packages = {"preload/a.apk": b"a" * 1000, "preload/b.apk": b"b" * 7}
        for url, data in packages.items():
            os.makedirs(os.path.dirname(self.path(url)), exist_ok=True)
            with open(self.path(url), "wb") as f:
                f.write(data)
        digest = {url: hashlib.sha256(data).hexdigest()
                  for url, data in packages.items()}
        self.assertEqual((0, digest["preload/a.apk"] + "\n"),
                         run("digest", self.path("preload/a.apk")))
        # apk1 has no digest yet, apk2 a stale one; [setting] is left alone.
        conf = (b"[setting]\r\nshortcutname=Star Quest\r\nsha256=keep\r\n"
                b"[apk1]\r\nurl=preload/a.apk\r\nname=a.apk\r\n"
                b"[apk2]\r\nurl=preload/b.apk\r\nsha256=" + b"0" * 64 +
                b"\r\nsize=7\r\n")
        with zipfile.ZipFile(self.path("rc.zip"), "w") as z:
            z.writestr("conf.ini", conf)
            z.writestr("icon.ico", b"icon")
        status, out = run("preloads", self.path("rc.zip"), "--out",
                          self.path("new.zip"))
        self.assertEqual(0, status)
        self.assertEqual(["[apk1] preload/a.apk sha256=" +
                          digest["preload/a.apk"],
                          "[apk2] preload/b.apk sha256=" +
                          digest["preload/b.apk"]], out.splitlines())
        with zipfile.ZipFile(self.path("new.zip")) as z:
            self.assertEqual(b"icon", z.read("icon.ico"))
            self.assertEqual(
                b"[setting]\r\nshortcutname=Star Quest\r\nsha256=keep\r\n"
                b"[apk1]\r\nurl=preload/a.apk\r\nname=a.apk\r\nsha256=" +
                digest["preload/a.apk"].encode() + b"\r\n"
                b"[apk2]\r\nurl=preload/b.apk\r\nsize=7\r\nsha256=" +
                digest["preload/b.apk"].encode() + b"\r\n",
                z.read("conf.ini"))
        # A package that is not there stops the tool.
        os.remove(self.path("preload/b.apk"))
        self.assertEqual(1, run("preloads", self.path("rc.zip"))[0])


if __name__ == "__main__":
    unittest.main()
