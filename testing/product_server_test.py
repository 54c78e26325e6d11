#!/usr/bin/env python3
"""Tests of the local product server: signature checks against fixed
vectors, the package-answer scenarios, refusals and the record file."""

import configparser
import http.client
import io
import json
import os
import shutil
import sys
import tempfile
import threading
import unittest
import zipfile
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import product_server  # noqa: E402
import resource_pack  # noqa: E402

TOKEN = "5ff20233adc2fa4e9bc123fa37be3013"
MAC = "00:1A:2B:3C:4D:5E"
# MD5 of the signature input for TOKEN, its secret, MAC and 1700000000.
SIGN = "82924e4423b5ef51e8fb9915111cefb2"
SIGNED = ("accessToken=%s&macAddress=%s&playerVersion=0.2&platform=Windows7"
          "&timestamp=1700000000&reservedField=[]&sign=%s" % (TOKEN, MAC, SIGN))


class VerifyTest(unittest.TestCase):
    def setUp(self):
        _, self.credentials = product_server.read_deployment()

    def test_deployment_has_six_pairs(self):
        self.assertEqual(6, len(self.credentials))
        self.assertEqual("0f4427b1d56bafa3b0e86f4bb833d564",
                         self.credentials[TOKEN])

    def test_signed_string_verifies_with_trailing_fields(self):
        self.assertEqual((True, ""), product_server.verify_signed(
            SIGNED, self.credentials))
        self.assertEqual((True, ""), product_server.verify_signed(
            SIGNED + "&version=3.5.1.0", self.credentials))

    def test_tampering_is_refused(self):
        cases = {
            "sign mismatch": SIGNED.replace("1700000000", "1700000001"),
            "sign mismatch ": SIGNED.replace(MAC, "00:1A:2B:3C:4D:5F"),
            "unknown accessToken": SIGNED.replace(TOKEN, TOKEN.upper()),
            "playerVersion": SIGNED.replace("0.2", "3.5"),
            "reservedField": SIGNED.replace("[]", "%5B%5D"),
            "field 'platform' where 'playerVersion' belongs":
                SIGNED.replace("&playerVersion=0.2", "")
                + "&playerVersion=0.2",
            "secret transmitted": SIGNED + "&accessSecret=x",
            "too few fields": "accessToken=%s&sign=%s" % (TOKEN, SIGN),
        }
        for reason, text in cases.items():
            ok, why = product_server.verify_signed(text, self.credentials)
            self.assertFalse(ok, text)
            self.assertEqual(reason.strip(), why, text)


class ServerTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="qiv-product-test.")
        self.packs = os.path.join(self.work, "packs")
        os.makedirs(self.packs)
        with open(os.path.join(self.packs, "install.7z"), "wb") as f:
            f.write(bytes(range(256)) * 100)
        with open(os.path.join(self.packs, "rc.zip"), "wb") as f:
            f.write(b"rc" * 10)
        self.record = os.path.join(self.work, "record.jsonl")
        self.server = product_server.ProductServer(self.packs, self.record)
        self.port = self.server.start()
        self.base = "http://127.0.0.1:%d" % self.port

    def tearDown(self):
        self.server.stop()
        shutil.rmtree(self.work)

    def get(self, path, headers=None):
        request = urllib.request.Request(self.base + path,
                                         headers=headers or {})
        try:
            with urllib.request.urlopen(request, timeout=10) as answer:
                return answer.status, answer.read()
        except urllib.error.HTTPError as error:
            return error.code, error.read()

    def records(self):
        with open(self.record) as f:
            return [json.loads(line) for line in f]

    def infor(self):
        return self.get("/api/token/file/v1_0/infor?" + SIGNED +
                        "&version=3.5.1.0")

    def test_good_answer_names_the_packs(self):
        status, body = self.infor()
        self.assertEqual(200, status)
        answer = json.loads(body)
        self.assertEqual("0", answer["errNo"])
        self.assertEqual("25600", answer["fileSize"])
        self.assertEqual(self.base + "/files/install.7z", answer["downloadUrl"])
        self.assertEqual(self.base + "/files/rc.zip", answer["rcDownloadUrl"])
        self.assertEqual("20", answer["rcFileSize"])
        self.assertEqual("accepted", self.records()[0]["verdict"])

    def test_pack_url_base_names_another_server(self):
        # The install pack elsewhere (a CDN); the resource pack, its base
        # path and the size stay the server's own.
        self.server.pack_url_base = "http://127.0.0.1:1/cdn/"
        answer = json.loads(self.infor()[1])
        self.assertEqual("http://127.0.0.1:1/cdn/install.7z",
                         answer["downloadUrl"])
        self.assertEqual("25600", answer["fileSize"])
        self.assertEqual(self.base + "/files/rc.zip", answer["rcDownloadUrl"])
        self.assertEqual(self.base + "/files/", answer["basePath"])

    def test_scenarios(self):
        expected = {
            "good-errno2": lambda a: a["errNo"] == "2" and "retMsg" not in a,
            "retmsg": lambda a: a["errNo"] == "2" and "retMsg" in a,
            "errno-number": lambda a: a["errNo"] == 0,
            "errno-other": lambda a: a["errNo"] == "1",
            "errno-missing": lambda a: "errNo" not in a,
            "filesize-short": lambda a: a["fileSize"] == "9999",
            "filesize-number": lambda a: a["fileSize"] == 25600,
            "url-no-http": lambda a: "http" not in a["downloadUrl"],
            "url-empty": lambda a: a["downloadUrl"] == "",
            "not-object": lambda a: isinstance(a, list),
        }
        for name, check in expected.items():
            self.assertEqual(200, self.get("/control/scenario?name=" + name)[0])
            status, body = self.infor()
            self.assertEqual(200, status, name)
            self.assertTrue(check(json.loads(body)), name)
        for name, body in (("empty", b""), ("not-json", None)):
            self.get("/control/scenario?name=" + name)
            status, answer = self.infor()
            self.assertEqual(200, status)
            if body is not None:
                self.assertEqual(body, answer)
            else:
                self.assertRaises(ValueError, json.loads, answer)
        # Deeper than Python's own reader goes: judged by its brackets.
        self.get("/control/scenario?name=nested")
        status, answer = self.infor()
        self.assertEqual(200, status)
        self.assertTrue(answer.startswith(b'{"errNo": "0", "extra": ['))
        self.assertEqual(product_server.NESTED_LEVELS, answer.count(b"["))
        self.assertGreater(len(answer), 2048)
        self.assertEqual(400, self.get("/control/scenario?name=bogus")[0])

    def test_empty_first_then_good(self):
        self.get("/control/scenario?name=empty-first")
        self.assertEqual(b"", self.infor()[1])
        self.assertEqual("0", json.loads(self.infor()[1])["errNo"])

    def test_fault_answers(self):
        for name, check in (
                ("no-fields", lambda a: json.loads(a) == {"errNo": "0"}),
                ("captive-portal", lambda a: a.startswith(b"<!DOCTYPE html>")),
                ("filesize-wrong", lambda a: json.loads(a)["fileSize"] ==
                 str(25600 + 4096))):
            self.get("/control/scenario?name=" + name)
            status, answer = self.infor()
            self.assertEqual(200, status, name)
            self.assertTrue(check(answer), name)
        # The first queries fail as listed, then the scenario answers.
        self.get("/control/scenario?name=good")
        self.server.query_failures = ["500", "empty"]
        self.assertEqual((500, b"internal server error"), self.infor())
        self.assertEqual((200, b""), self.infor())
        self.assertEqual("0", json.loads(self.infor()[1])["errNo"])
        self.assertEqual([500, 200, 200],
                         [r["status"] for r in self.records()[-3:]])
        self.assertEqual(["failure 500", "failure empty", ""],
                         [r["reason"] for r in self.records()[-3:]])

    def read_pack(self, range_header=None):
        """(status, bytes received) of one install-pack request; a body
        cut short is returned as far as it came."""
        headers = {"Range": range_header} if range_header else {}
        request = urllib.request.Request(self.base + "/files/install.7z",
                                         headers=headers)
        with urllib.request.urlopen(request, timeout=10) as answer:
            try:
                return answer.status, answer.read()
            except http.client.IncompleteRead as short:
                return answer.status, short.partial

    def test_pack_faults(self):
        data = bytes(range(256)) * 100
        part1 = "bytes=6400-12799"  # the second of four parts
        self.server.pack_faults = {"drop_parts": 2, "drop_after": 1000,
                                   "ranges_off": 1, "short_gets": 1,
                                   "short_after": 300}
        # The probe is never touched; the next ranged request gets the
        # whole pack.
        self.assertEqual((206, data[:1]), self.read_pack("bytes=0-0"))
        self.assertEqual((200, data), self.read_pack(part1))
        # Two drops of the part, wherever it resumes, then all of it.
        self.assertEqual((206, data[6400:7400]), self.read_pack(part1))
        self.assertEqual((206, data[7400:8400]),
                         self.read_pack("bytes=7400-12799"))
        self.assertEqual((206, data[8400:12800]),
                         self.read_pack("bytes=8400-12799"))
        # Another part has drops of its own; the last part ends at the end.
        self.assertEqual((206, data[19200:20200]),
                         self.read_pack("bytes=19200-25599"))
        self.assertEqual(3, product_server.part_of_range_end(25600, 25600))
        # A whole-pack request ends short once.
        self.assertEqual((200, data[:300]), self.read_pack())
        self.assertEqual((200, data), self.read_pack())

    def test_stalled_part_goes_on(self):
        data = bytes(range(256)) * 2048  # parts of 128 KiB, over 64 KiB
        with open(os.path.join(self.packs, "install.7z"), "wb") as f:
            f.write(data)
        self.server.pack_faults = {"stall_part": 0, "stall_seconds": 30}
        got = {}
        reader = threading.Thread(target=lambda: got.setdefault(
            "answer", self.read_pack("bytes=0-131071")))
        reader.start()
        reader.join(1.0)
        self.assertTrue(reader.is_alive())  # held after its first bytes
        self.server.release_stalls()
        reader.join(10)
        self.assertEqual((206, data[:131072]), got["answer"])

    def test_bad_signature_is_refused_and_recorded(self):
        status, _ = self.get("/api/token/file/v1_0/loaded?" +
                             SIGNED.replace(MAC, "11:11:11:11:11:11"))
        self.assertEqual(403, status)
        status, _ = self.get("/api/token/file/v1_0/infor?version=1")
        self.assertEqual(403, status)
        verdicts = [(r["verdict"], r["reason"]) for r in self.records()]
        self.assertEqual([("refused", "sign mismatch"),
                          ("refused", "too few fields")], verdicts)

    def test_reports_and_log_post_are_recorded(self):
        self.assertEqual(200, self.get(
            "/api/token/file/v1_0/diagnose?" + SIGNED + "&failMsg=CPU")[0])
        body = (SIGNED + "&clientType=1&logType=1"
                "&logBody=25minutes downed20percent.").encode()
        request = urllib.request.Request(
            self.base + "/api/token/file/v1_0/log", data=body, method="POST")
        with urllib.request.urlopen(request, timeout=10) as answer:
            self.assertEqual(200, answer.status)
        records = self.records()
        self.assertEqual("accepted", records[0]["verdict"])
        self.assertTrue(records[0]["target"].endswith("&failMsg=CPU"))
        self.assertEqual(("accepted", "POST", body.decode()),
                         (records[1]["verdict"], records[1]["method"],
                          records[1]["body"]))

    def test_packs_are_served_with_ranges(self):
        status, body = self.get("/files/install.7z",
                                {"Range": "bytes=25000-"})
        self.assertEqual(206, status)
        self.assertEqual((bytes(range(256)) * 100)[25000:], body)
        # A pack URL with a query must carry a valid signature.
        self.assertEqual(200, self.get("/files/install.7z?" + SIGNED)[0])
        self.assertEqual(403, self.get("/files/install.7z?x=1")[0])
        self.assertEqual(["unsigned", "accepted", "refused"],
                         [r["verdict"] for r in self.records()])

    def test_game_center_answer(self):
        status, body = self.get("/games/simulator/1234")
        self.assertEqual(200, status)
        data = json.loads(body)["data"]
        self.assertEqual("com.qiv.game1234", data["packageUrl"])
        status, body = self.get("/games/simulator/nested")
        self.assertEqual(200, status)
        self.assertTrue(body.startswith(b'{"error_message": "", "data": ['))
        self.assertEqual(product_server.NESTED_LEVELS, body.count(b"]"))


class PacksServerTest(unittest.TestCase):
    """A product server (or several) on a packs folder of the test's own,
    which holds INSTALL as its install pack; no test of its own."""

    INSTALL = bytes(range(256)) * 160  # 40960 bytes
    WORK_PREFIX = "qiv-product-packs."

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix=self.WORK_PREFIX)
        self.packs = os.path.join(self.work, "packs")
        os.makedirs(self.packs)
        with open(os.path.join(self.packs, "install.7z"), "wb") as f:
            f.write(self.INSTALL)
        self.record = os.path.join(self.work, "record.jsonl")
        self.servers = []

    def tearDown(self):
        for server in self.servers:
            server.stop()
        shutil.rmtree(self.work)

    def start(self, **switches):
        server = product_server.ProductServer(self.packs, self.record,
                                              **switches)
        self.servers.append(server)
        self.base = "http://127.0.0.1:%d" % server.start()
        return server


class ResourcePackTest(PacksServerTest):
    """The resource pack and the install-pack hold, switched on."""

    WORK_PREFIX = "qiv-product-rc."

    get = ServerTest.get

    def answer(self):
        status, body = self.get("/api/token/file/v1_0/infor?" + SIGNED +
                                "&version=3.5.1.0")
        self.assertEqual(200, status)
        return json.loads(body)

    def get_in_thread(self, path, headers):
        result = {}
        thread = threading.Thread(
            target=lambda: result.update(answer=self.get(path, headers)))
        thread.start()
        return thread, result

    def test_off_by_default(self):
        self.start()
        answer = self.answer()
        self.assertNotIn("rcDownloadUrl", answer)
        self.assertNotIn("rcFileSize", answer)
        self.assertEqual(["install.7z"], os.listdir(self.packs))
        # Without the hold every range is served at once.
        self.assertEqual((206, self.INSTALL[30000:]), self.get(
            "/files/install.7z", {"Range": "bytes=30000-"}))

    def test_answer_names_the_pack_and_its_preloads_are_served(self):
        self.start(resource_pack=True)
        answer = self.answer()
        self.assertEqual(self.base + "/files/install.7z",
                         answer["downloadUrl"])
        self.assertEqual(self.base + "/files/rc_game.zip",
                         answer["rcDownloadUrl"])
        self.assertEqual(self.base + "/files/", answer["basePath"])
        status, pack = self.get("/files/rc_game.zip", {"Range": "bytes=0-"})
        self.assertEqual(206, status)
        self.assertEqual(str(len(pack)), answer["rcFileSize"])

        archive = zipfile.ZipFile(io.BytesIO(pack))
        conf = configparser.ConfigParser()
        conf.read_string(archive.read("conf.ini").decode("utf-8"))
        setting = conf["setting"]
        for key in ("apkfrompath", "shortcutname", "rccpathname", "iconame"):
            self.assertTrue(setting[key], key)
        self.assertEqual("2", setting["apkcount"])
        self.assertNotIn("needmulti", setting)
        # The icon and the launch target travel in the pack for bin\.
        self.assertEqual(b"\0\0\1\0\1\0", archive.read(setting["iconame"])[:6])
        self.assertIn(setting["rccpathname"], archive.namelist())

        names = set()
        for section in ("apk1", "apk2"):
            status, body = self.get(
                "/files/" + conf[section]["url"],
                {"Range": "bytes=0-"})
            self.assertEqual(206, status, section)
            self.assertEqual(int(conf[section]["size"]), len(body), section)
            names.add(conf[section]["name"])
        self.assertEqual(2, len(names))
        bodies = [resource_pack.seeded_bytes(n, s)
                  for _, n, s in resource_pack.PRELOADS]
        self.assertNotEqual(bodies[0][:1000], bodies[1][:1000])

    def test_install_pack_ranges_wait_for_the_whole_resource_pack(self):
        server = self.start(resource_pack=True, hold_install_pack=True)
        hold = server.install_hold
        held, result = self.get_in_thread("/files/install.7z",
                                          {"Range": "bytes=20480-"})
        self.assertTrue(hold.wait_held(1, 30))
        # The range probe and part 0 start at 0 and pass.
        self.assertEqual((206, self.INSTALL), self.get(
            "/files/install.7z", {"Range": "bytes=0-"}))
        # A piece of the resource pack is not the whole of it.
        self.assertEqual(206, self.get("/files/rc_game.zip",
                                       {"Range": "bytes=0-99"})[0])
        self.assertFalse(hold.released)
        self.assertTrue(hold.wait_held(1, 0))
        self.assertEqual(206, self.get("/files/rc_game.zip",
                                       {"Range": "bytes=100-"})[0])
        held.join(30)
        self.assertFalse(held.is_alive())
        self.assertTrue(hold.released)
        self.assertEqual((206, self.INSTALL[20480:]), result["answer"])
        # The resource pack's requests were recorded before the held one.
        with open(self.record) as f:
            targets = [(r["target"], r["range"])
                       for r in (json.loads(line) for line in f)]
        self.assertEqual(("/files/install.7z", "bytes=20480-"), targets[-1])

    def test_hold_ends_by_hand(self):
        server = self.start(resource_pack=True, hold_install_pack="by-hand")
        held, result = self.get_in_thread("/files/install.7z",
                                          {"Range": "bytes=1-"})
        self.assertTrue(server.install_hold.wait_held(1, 30))
        # The whole resource pack does not end this hold.
        self.assertEqual(206, self.get("/files/rc_game.zip",
                                       {"Range": "bytes=0-"})[0])
        self.assertTrue(server.install_hold.wait_served(30))
        self.assertTrue(server.install_hold.wait_held(1, 0))
        self.assertFalse(server.install_hold.released)
        self.assertEqual(200, self.get("/control/release-install-pack")[0])
        held.join(30)
        self.assertEqual((206, self.INSTALL[1:]), result["answer"])

    def test_command_line_switches(self):
        # The command run beside the server reads the answer, fetches the
        # resource pack whole, and only then gets a range of the install
        # pack.
        script = (
            "import json, os, urllib.request as u\n"
            "b = 'http://127.0.0.1:' + os.environ['QIV_PRODUCT_PORT']\n"
            "a = json.load(u.urlopen(b + '/api/token/file/v1_0/infor?%s'))\n"
            "u.urlopen(a['rcDownloadUrl']).read()\n"
            "r = u.Request(a['downloadUrl'], headers={'Range': 'bytes=5-'})\n"
            "raise SystemExit(0 if u.urlopen(r).status == 206 else 1)\n"
            % SIGNED)
        argv = ["--port", "0", "--packs", self.packs, "--record", self.record,
                "--resource-pack", "--hold-install-pack",
                "--run", sys.executable, "-c", script]
        self.assertEqual(0, product_server.main(argv))
        self.assertTrue(os.path.isfile(os.path.join(self.packs,
                                                    "rc_game.zip")))
        self.assertTrue(os.path.isfile(os.path.join(
            self.packs, "preload", "star_tools.apk")))


if __name__ == "__main__":
    unittest.main()
