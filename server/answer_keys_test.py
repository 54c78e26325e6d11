#!/usr/bin/env python3
"""Tests of server/answer_keys.py: the keys it refuses, the blob of a real
key against what openssl reads of it, and the header and warning the build
gets."""

import base64
import os
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import answer_keys  # noqa: E402

KEYS = os.path.join(HERE, "..", "testing", "keys")


def der(tag, content):
    n = len(content)
    if n < 0x80:
        length = bytes([n])
    else:
        raw = n.to_bytes((n.bit_length() + 7) // 8, "big")
        length = bytes([0x80 | len(raw)]) + raw
    return bytes([tag]) + length + content


def der_int(value):
    raw = value.to_bytes(value.bit_length() // 8 + 1, "big")  # sign byte kept
    return der(0x02, raw)


def spki(modulus, exponent, oid=answer_keys.RSA_ENCRYPTION_OID):
    algorithm = der(0x30, der(0x06, oid) + b"\x05\x00")
    rsa = der(0x30, der_int(modulus) + der_int(exponent))
    return der(0x30, algorithm + der(0x03, b"\x00" + rsa))


def b64(data):
    return base64.b64encode(data).decode("ascii")


def modulus_of(bits):
    return (1 << (bits - 1)) | 0xF1  # the top bit set: exactly `bits` long


def public_der(pem):
    return subprocess.run(["openssl", "pkey", "-in", pem, "-pubout", "-outform", "DER"],
                          check=True, stdout=subprocess.PIPE).stdout


class RefusedKeysTest(unittest.TestCase):
    def test_refused_values(self):
        good = b64(spki(modulus_of(2048), 65537))
        ec_oid = bytes.fromhex("2a8648ce3d0201")  # id-ecPublicKey
        cases = [
            ("not base64", "not base64!"),
            ("base64 without padding", good.rstrip("=")[:-1]),
            ("empty key between commas", good + ",," + good),
            ("three keys", ",".join([good] * 3)),
            ("not RSA", b64(spki(modulus_of(2048), 65537, oid=ec_oid))),
            ("1024 bits", b64(spki(modulus_of(1024), 65537))),
            ("2047 bits", b64(spki(modulus_of(2047), 65537))),
            ("4096 bits", b64(spki(modulus_of(4096), 65537))),
            ("exponent over 32 bits", b64(spki(modulus_of(2048), (1 << 32) + 1))),
            ("even exponent", b64(spki(modulus_of(2048), 65536))),
            ("bytes after the key", b64(spki(modulus_of(2048), 65537) + b"\x00")),
            ("truncated", b64(spki(modulus_of(2048), 65537)[:-3])),
            ("garbage DER", b64(b"\x30\x03\x02\x01\x05")),
        ]
        for name, value in cases:
            with self.subTest(name):
                with self.assertRaises(ValueError):
                    answer_keys.blobs_from_value(value)

    def test_taken_values(self):
        k2048 = b64(spki(modulus_of(2048), 3))
        k3072 = b64(spki(modulus_of(3072), 0xFFFFFFFF))
        cases = [("", []), ("  ", []), (k2048, [2048]),
                 (" %s , %s " % (k2048, k3072), [2048, 3072])]
        for value, bits in cases:
            with self.subTest(value[:20]):
                blobs = answer_keys.blobs_from_value(value)
                self.assertEqual(bits, [struct.unpack_from("<I", b, 12)[0] for b in blobs])


class BlobTest(unittest.TestCase):
    # The modulus and exponent as openssl reads them from the private key:
    # the blob must carry the same numbers, little-endian.
    def test_blob_matches_openssl(self):
        for name, bits in (("answer_test_key.pem", 2048), ("answer_test_key2.pem", 3072)):
            with self.subTest(name):
                pem = os.path.join(KEYS, name)
                out = subprocess.run(["openssl", "rsa", "-in", pem, "-pubout"],
                                     check=True, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL).stdout
                modulus = subprocess.run(["openssl", "rsa", "-pubin", "-noout", "-modulus"],
                                         input=out, check=True,
                                         stdout=subprocess.PIPE).stdout.decode()
                modulus = int(modulus.strip().split("=", 1)[1], 16)
                blob = answer_keys.publickeyblob_from_spki(public_der(pem))
                self.assertEqual(struct.pack("<BBHIIII", 6, 2, 0, 0xA400, 0x31415352,
                                             bits, 65537), blob[:20])
                self.assertEqual(modulus.to_bytes(bits // 8, "little"), blob[20:])


class MainTest(unittest.TestCase):
    def run_main(self, ini_text):
        with tempfile.TemporaryDirectory() as scratch:
            ini = os.path.join(scratch, "deployment.ini")
            out = os.path.join(scratch, "keys.h")
            with open(ini, "w") as f:
                f.write(ini_text)
            result = subprocess.run(
                [sys.executable, os.path.join(HERE, "answer_keys.py"), "--ini", ini, "--out", out],
                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            header = ""
            if os.path.exists(out):
                with open(out) as f:
                    header = f.read()
            return result, header

    def test_warning_and_header(self):
        key = b64(spki(modulus_of(2048), 65537))
        cases = [
            # ini, warns, production keys, test keys
            ("api_host = api.qiv.invalid\nweb_host = www.qiv.invalid\n", False, 0, 0),
            ("api_host = api.example.com\nweb_host = www.qiv.invalid:80\n", True, 0, 0),
            ("api_host = api.example.com\nweb_host = w.example.com\nanswer_keys = %s\n"
             % key, False, 1, 0),
            ("api_host = a.invalid\nweb_host = b.invalid\ntest_answer_keys = %s, %s\n"
             % (key, key), False, 0, 2),
        ]
        for ini, warns, production, test in cases:
            with self.subTest(ini):
                result, header = self.run_main(ini)
                self.assertEqual(0, result.returncode, result.stderr)
                warning = [l for l in result.stdout.splitlines() if l.startswith("warning:")]
                self.assertEqual(warns, bool(warning))
                if warns:
                    self.assertIn("api.example.com", warning[0])
                for name, count in (("kAnswerKeys", production), ("kTestAnswerKeys", test)):
                    line = next(l for l in header.splitlines() if " %s[]" % name in l)
                    self.assertEqual(count + 1, line.count("{") - 1, line)

    def test_refused_key_names_the_value(self):
        result, header = self.run_main("api_host = a.invalid\nweb_host = b.invalid\n"
                                       "test_answer_keys = AAAA, @@\n")
        self.assertEqual(1, result.returncode)
        self.assertIn("test_answer_keys", result.stderr)
        self.assertIn("error:", result.stderr)


if __name__ == "__main__":
    unittest.main()
