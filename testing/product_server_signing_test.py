#!/usr/bin/env python3
"""Tests of the product server's signed answers, digests, signature faults
and substitute packs (rc, preload; the install pack's substitute is tested
with a real pack in testing/product/install_pack_test.py). Signatures are
checked with the openssl command against deployment.ini's public keys."""

import base64
import configparser
import hashlib
import io
import json
import os
import sys
import unittest
import urllib.error
import urllib.request
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "server"))
import answer_signing  # noqa: E402
import product_server  # noqa: E402
from product_server_test import SIGN, SIGNED, PacksServerTest  # noqa: E402

INSTALL = bytes(range(256)) * 64


def test_keys():
    """{number: base64 SPKI} of deployment.ini's test_answer_keys."""
    settings, _ = product_server.read_deployment()
    keys = [k.strip() for k in settings["test_answer_keys"].split(",")]
    return dict(enumerate(keys, 1))


class SignedServerTest(PacksServerTest):
    INSTALL = INSTALL
    WORK_PREFIX = "qiv-signing-test."
    keys = test_keys()

    def get(self, path, headers=None):
        """(status, headers, body)."""
        request = urllib.request.Request(self.base + path,
                                         headers=headers or {})
        try:
            with urllib.request.urlopen(request, timeout=30) as answer:
                return answer.status, answer.headers, answer.read()
        except urllib.error.HTTPError as error:
            return error.code, error.headers, error.read()

    def infor(self, signed=SIGNED):
        status, headers, body = self.get("/api/token/file/v1_0/infor?" +
                                         signed + "&version=3.5.1.0")
        self.assertEqual(200, status)
        return headers.get(answer_signing.HEADER), body

    def verifies(self, header, message):
        number, _, signature = header.partition(":")
        return int(number) in self.keys and answer_signing.verify(
            message, base64.b64decode(signature), self.keys[int(number)])

    def records(self):
        with open(self.record) as f:
            return [json.loads(line) for line in f]

    def test_answers_verify_with_the_deployed_key_that_they_name(self):
        for number in (1, 2):
            server = self.start(signing_key=number)
            header, body = self.infor()
            self.assertTrue(header.startswith("%d:" % number), header)
            self.assertTrue(self.verifies(
                header, answer_signing.answer_message(SIGN, body)), number)
            # Bound to the request: another sign value does not verify.
            self.assertFalse(self.verifies(
                header, answer_signing.answer_message(SIGN[::-1], body)))
            status, headers, game = self.get("/games/simulator/1234")
            self.assertEqual(200, status)
            game_header = headers.get(answer_signing.HEADER)
            self.assertTrue(self.verifies(
                game_header, answer_signing.game_message("1234", game)))
            # The two kinds of answer are not interchangeable.
            self.assertFalse(self.verifies(
                game_header, answer_signing.answer_message("1234", game)))
            server.stop()

    def test_each_signature_fault_fails_verification_its_own_way(self):
        good_header, good_body = None, None
        # fault: (header number or None, does the signature verify with
        # key 1 over the received body, with key 2)
        cases = {
            None: ("1", True, False),
            "no-header": (None, False, False),
            "unknown-key": ("9", True, False),
            "wrong-key": ("1", False, True),
            "body-changed": ("1", False, False),
            "other-request": ("1", False, False),
        }
        server = self.start()
        for fault, (number, by_key1, by_key2) in cases.items():
            server.signature_fault = fault
            header, body = self.infor()
            message = answer_signing.answer_message(SIGN, body)
            if fault is None:
                good_header, good_body = header, body
            if number is None:
                self.assertIsNone(header)
                continue
            label, _, signature = header.partition(":")
            self.assertEqual(number, label, fault)
            for key, expected in ((1, by_key1), (2, by_key2)):
                self.assertEqual(expected, answer_signing.verify(
                    message, base64.b64decode(signature), self.keys[key]),
                    (fault, key))
            # What the installer checks: the key the header names.
            self.assertEqual(fault is None, self.verifies(header, message),
                             fault)
            json.loads(body)
        # body-changed: one byte of the good body, and the signature is the
        # good one's.
        server.signature_fault = "body-changed"
        header, body = self.infor()
        self.assertEqual(good_header, header)
        self.assertEqual(len(good_body), len(body))
        self.assertEqual(1, sum(a != b for a, b in zip(good_body, body)))
        # other-request: a good signature of this body for another request.
        server.signature_fault = "other-request"
        header, body = self.infor()
        self.assertEqual(good_body, body)
        self.assertNotEqual(good_header, header)

    def test_unsigned_answers(self):
        server = self.start()
        server.set_scenario("captive-portal")
        self.assertIsNone(self.infor()[0])
        server.set_scenario("good")
        server.query_failures = ["empty"]
        self.assertEqual((None, b""), self.infor())
        # An empty answer of the "empty" scenario is signed all the same.
        server.set_scenario("empty")
        header, body = self.infor()
        self.assertEqual(b"", body)
        self.assertTrue(self.verifies(
            header, answer_signing.answer_message(SIGN, body)))

    def test_digests_name_the_files_served(self):
        server = self.start(resource_pack=True)
        answer = json.loads(self.infor()[1])
        for url, digest in (("downloadUrl", "fileSha256"),
                            ("rcDownloadUrl", "rcFileSha256")):
            _, _, pack = self.get(answer[url][len(self.base):])
            self.assertEqual(hashlib.sha256(pack).hexdigest(), answer[digest])
        conf = self.conf_ini(self.get("/files/rc_game.zip")[2])
        for section in ("apk1", "apk2"):
            _, _, package = self.get("/files/" + conf[section]["url"])
            self.assertEqual(hashlib.sha256(package).hexdigest(),
                             conf[section]["sha256"], section)
        # A scenario that spoils the size keeps the digest.
        server.set_scenario("filesize-wrong")
        self.assertEqual(answer["fileSha256"],
                         json.loads(self.infor()[1])["fileSha256"])
        # A pack replaced under the same name gets its own digest.
        with open(os.path.join(self.packs, "install.7z"), "wb") as f:
            f.write(INSTALL[::-1])
        os.utime(os.path.join(self.packs, "install.7z"), (1, 1))
        server.set_scenario("good")
        self.assertEqual(hashlib.sha256(INSTALL[::-1]).hexdigest(),
                         json.loads(self.infor()[1])["fileSha256"])

    @staticmethod
    def conf_ini(pack):
        conf = configparser.ConfigParser(interpolation=None)
        with zipfile.ZipFile(io.BytesIO(pack)) as z:
            conf.read_string(z.read("conf.ini").decode("utf-8"))
        return conf

    def test_substitutes_are_valid_and_only_the_digest_tells(self):
        for kind in ("rc", "preload"):
            self.start(resource_pack=True, substitute=kind)
            answer = json.loads(self.infor()[1])
            with open(os.path.join(self.packs, "rc_game.zip"), "rb") as f:
                genuine_conf = self.conf_ini(f.read())
            if kind == "rc":
                path = "/files/rc_game.zip"
                size, digest = answer["rcFileSize"], answer["rcFileSha256"]
            else:
                path = "/files/" + genuine_conf["apk1"]["url"]
                size = genuine_conf["apk1"]["size"]
                digest = genuine_conf["apk1"]["sha256"]
            # Served whole and by ranges, as the installer asks.
            _, _, served = self.get(path)
            status, _, tail = self.get(path, {"Range": "bytes=100-"})
            self.assertEqual((206, served[100:]), (status, tail), kind)
            self.assertEqual(int(size), len(served), kind)
            self.assertNotEqual(digest, hashlib.sha256(served).hexdigest())
            if kind == "rc":
                with zipfile.ZipFile(io.BytesIO(served)) as z:
                    self.assertIsNone(z.testzip())
                conf = self.conf_ini(served)
                self.assertNotEqual(
                    genuine_conf["setting"]["shortcutname"],
                    conf["setting"]["shortcutname"])
                self.assertEqual(genuine_conf["apk1"]["sha256"],
                                 conf["apk1"]["sha256"])
            served_records = [r["substituted"] for r in self.records()
                              if r["target"] == path]
            self.assertEqual([True, True], served_records, kind)
            # The other packs are the genuine ones.
            _, _, install = self.get("/files/install.7z")
            self.assertEqual(INSTALL, install)
            self.assertFalse(self.records()[-1]["substituted"])
            os.remove(self.record)
            self.servers.pop().stop()


if __name__ == "__main__":
    unittest.main()
