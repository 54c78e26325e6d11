#!/usr/bin/env python3
"""Local product server: the package query, the reports, the slow-download
log, the game-center query and the packs, on a loopback address.

It plays the product side of the installer's protocol for tests and for
manual runs of the installer started with "-unExternalQiv:":

  GET  /api/token/file/v1_0/infor?<signed>&version=V   package answer (JSON)
  GET  /api/token/file/v1_0/{loadstart,loaded,installed,loadcancel,diagnose}?
                                                      reports: "ok"
  POST /api/token/file/v1_0/log                       slow-download log: "ok"
  GET  /games/simulator/<game id>                     game-center answer (JSON;
                                                      the id "nested": 2.2 KB of
                                                      nested arrays; the id
                                                      "replayed": signed for
                                                      game "1234", as an answer
                                                      recorded for another game)
  GET  /files/<name>                                  packs, with byte ranges
  GET  /control/scenario?name=N                       switch the scenario
  GET  /control/release-install-pack                  end the install-pack
                                                      hold (below)

Every request of the API (and every pack request that carries a query) must
carry the signed parameter string: the seven fields accessToken, macAddress,
playerVersion ("0.2"), platform, timestamp, reservedField ("[]") and sign, in
this order, where sign is the MD5 of
"accessToken=T_accessSecret=S_macAddress=M_timestamp=N" and S is the secret
of the pair that T names in server/deployment.ini. A request that does not
verify is answered 403 and recorded as refused.

Every request is recorded as one JSON object per line in the record file:
  {"verdict": "accepted"|"refused"|"unsigned"|"control", "reason": ...,
   "method": ..., "target": "<path?query>", "range": <Range header or null>,
   "status": n, "body": ..., "time": <seconds since 1970, when answered>,
   "substituted": true when a substitute pack went out in place of the
   genuine one (below), else false}

Signed answers (server/answer_signing.py): the package answer and the
game-center answer carry "X-Qiv-Signature: N:BASE64", the RSA (PKCS#1
v1.5, SHA-256) signature by test key N (testing/keys: key 1
answer_test_key.pem, key 2 answer_test_key2.pem; their public halves are
deployment.ini's test_answer_keys) of "qiv-answer-1\n" + the request's
sign value + "\n" + body, or of "qiv-game-1\n" + game id + "\n" + body.
Every package answer of the scenarios below is signed, good or wrong, but
"captive-portal" (a stranger answers); the failed queries of
--query-failures are not. --signing-key 2 (ProductServer.signing_key = 2)
signs both answers with key 2, labelled "2:". --signature-fault F
(ProductServer.signature_fault = F; None: a good signature) spoils the
package answer's:
  no-header        no X-Qiv-Signature
  unknown-key      a good signature labelled with key 9, which no build knows
  wrong-key        signed with key 2's private key, labelled key 1
  body-changed     signed, then the body's last decimal digit changed (a
                   digest's, in a good answer): still JSON
  other-request    signed for another sign value than the request carried

Digests: a package answer that names the packs also gives the SHA-256 of
the install pack ("fileSha256") and of the resource pack ("rcFileSha256"),
lower-case hex, of the files in the packs folder (kept by path, size and
time); conf.ini of --resource-pack gives each preload package's ("sha256").

Substitutes (--substitute K, ProductServer.substitute = K; None: off): a
valid archive served in place of a genuine file, while the answer and
conf.ini still name the genuine size and digest (testing/pack_substitutes.py
makes them; kept in <packs>/substitute/ and made when the server starts,
or by prepare_substitute() after the attribute was set):
  install          the install pack made again, exactly as long, whose
                   hypervisor stand-ins, run, create the file
                   ProductServer.SUBSTITUTE_MARKER below the system drive
                   (Wine's drive_c): "qiv_substitute/QivVMHandle.exe"
                   (7zz needed; seconds for the test pack; not served from
                   --pack-url-base)
  rc               the resource pack with another shortcut name, exactly as
                   long
  preload          the first preload package (conf.ini's apk1) with other
                   bytes of its length

Package-answer scenarios (--scenario, or /control/scenario):
  good             errNo "0" and every member (pack, resource pack, basePath)
  good-errno2      errNo "2" without retMsg
  errno-number     errNo 0 as a JSON number
  errno-other      errNo "1"
  errno-missing    no errNo
  retmsg           errNo "2" with retMsg
  filesize-short   fileSize "9999"
  filesize-number  fileSize as a JSON number
  url-no-http      downloadUrl with the ftp scheme
  url-empty        downloadUrl ""
  empty            status 200 with an empty body
  empty-first      an empty body for the first query, then as "good"
  not-json         an HTML page
  not-object       a JSON array
  nested           an object whose member nests 1100 arrays (2.2 KB), beyond
                   what the installer's JSON reader takes
  no-fields        {"errNo": "0"} and nothing else
  captive-portal   a Wi-Fi login page (text/html) with status 200, as a
                   captive portal answers every address
  filesize-wrong   fileSize 4096 more than the install pack really has
                   (the range probe then finds another length)

Failed queries before the scenario's answer (--query-failures, or
ProductServer.query_failures): a list of "500" (status 500), "empty"
(status 200, empty body), "503:N" or "429:N" (that status with
"Retry-After: N", seconds) and "503:date:N" or "429:date:N" (Retry-After as
the HTTP date N seconds after the answer's own Date header), one per query,
in order; later queries get the scenario's answer.

Install-pack faults (--drop-parts and the options after it, or
ProductServer.pack_faults as a dict with the same names); the four parts
are told apart by the end of their range:
  drop_parts=K, drop_after=N   the first K requests of each part send N
                               body bytes, then the connection closes
  stall_part=I, stall_seconds=S
                               part I's next request after its drops
                               sends 64 KiB, sends nothing for S seconds,
                               then the rest
  ranges_off=N                 the N ranged requests after the probe are
                               answered 200 with the whole pack (ranges not
                               honoured); later ones 206 again
  short_gets=K, short_after=N  the first K requests for the whole pack
                               (without Range) announce the whole length
                               but end after N body bytes
  busy_parts=K, busy_retry_after=N
                               the first K requests of each part are
                               answered 503 with "Retry-After: N" (before
                               any drop_parts)

Packs: the install pack is --install-pack (default: the largest *.7z of the
packs folder), the resource pack --rc-pack (default: rc*.zip, if any).
--pack-url-base URL names another server for the install pack: the answer's
downloadUrl is URL + the pack's name (a benchmark serves the pack from a
loopback CDN stand-in, tools/install_bench); its fileSize is still the size
of the pack in the packs folder.

Resource pack (testing/resource_pack.py), off unless asked for:
  --resource-pack      writes rc_game.zip (conf.ini with every "setting" key,
                       "apkcount" 2) and its two preload packages under
                       preload/ into the packs folder and names the pack in
                       the answer (rcDownloadUrl, rcFileSize; basePath is
                       always "<server>/files/")
  --hold-install-pack  holds the install pack's ranges past byte 0 until
                       the resource pack was served whole (or
                       /control/release-install-pack), so the installer has
                       read the preload list before the install pack is done
  --hold-install-pack-by-hand
                       the same hold, ended only by
                       /control/release-install-pack
  --pace-held-parts    with either hold: a held range is answered at once
                       and trickles (PACE_BYTES every PACE_SECONDS, never
                       its last byte) until the hold ends, then goes on at
                       full speed; the transfer is under way meanwhile,
                       like a slow download, instead of waiting for its
                       answer
  --rc-pack-status N   answers every request for the resource pack with
                       the status N (404, 410, 403, ...) and no pack
As ProductServer(..., resource_pack=True, hold_install_pack=True or "by-hand",
pace_held_parts=True, rc_pack_status=N). A test may also set
ProductServer.before_pack to a callable(path, range header), called on the
serving thread before each pack request is answered (to look at the machine
at that moment), and ProductServer.preload_status to {"/files/preload/NAME":
status}: every request for that preload package is answered with the status
and no package.

Holding the package query (tests only): ProductServer.query_release is an
Event, set at the start; while it is clear, each "infor?" request waits
(query_arrived is set once one waits) and is answered when it is set again,
with the scenario in force then (set_scenario before releasing answers it
with another one).

ProductServer.arrivals lists (time, path) of every request as it arrives,
before any hold or answer (the record file has the time of the answer).

Command line:
  product_server.py --host 127.0.0.1 --port 9090 --packs DIR --scenario NAME
                    --record FILE [--web-port 8888] [--port-file FILE]
                    [--no-ranges] [--pack-url-base URL]
                    [--query-failures 500,empty,...]
                    [--drop-parts K --drop-after N] [--stall-part I
                    --stall-seconds S] [--ranges-off N]
                    [--short-gets K --short-after N]
                    [--signature-fault F] [--signing-key N]
                    [--substitute install|rc|preload]
                    [--run -- command args...]
With --port 0 a free port is taken (written to --port-file). With --run the
server runs the command beside it and ends with the command's exit code; the
command finds QIV_PRODUCT_PORT, QIV_PRODUCT_RECORD and QIV_PRODUCT_PACKS (and
their Unix forms ..._UNIX) in its environment; missing --packs and --record
are then made in a temporary folder that is removed afterwards.
"""

import argparse
import configparser
import email.utils
import fcntl
import glob
import hashlib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zipfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(REPO, "server"))
import answer_signing  # noqa: E402  (server/: the answers' signatures)
import http_test_server  # noqa: E402  (the range-serving test server)
import pack_substitutes  # noqa: E402
from resource_pack import InstallPackHold, make_resource_pack  # noqa: E402

DEFAULT_DEPLOYMENT = os.path.join(REPO, "server", "deployment.ini")
# The test keys' private halves: key 1 and key 2 of test_answer_keys.
SIGNING_KEYS = {
    1: os.path.join(REPO, "testing", "keys", "answer_test_key.pem"),
    2: os.path.join(REPO, "testing", "keys", "answer_test_key2.pem"),
}
SIGNATURE_FAULTS = ("no-header", "unknown-key", "wrong-key", "body-changed",
                    "other-request")
# The key number of "unknown-key": no build knows a key 9.
UNKNOWN_KEY_NUMBER = 9
SUBSTITUTES = pack_substitutes.KINDS
SUBSTITUTE_FOLDER = "substitute"  # below the packs folder
API_PREFIX = "/api/token/file/v1_0/"
REPORTS = ("loadstart", "loaded", "installed", "loadcancel", "diagnose")
SIGNED_FIELDS = ("accessToken", "macAddress", "playerVersion", "platform",
                 "timestamp", "reservedField", "sign")
SCENARIOS = ("good", "good-errno2", "errno-number", "errno-other",
             "errno-missing", "retmsg", "filesize-short", "filesize-number",
             "url-no-http", "url-empty", "empty", "empty-first", "not-json",
             "not-object", "nested", "no-fields", "captive-portal",
             "filesize-wrong")
QUERY_FAILURES = ("500", "empty", "503:N", "429:N", "503:date:N",
                  "429:date:N")


def query_failure_valid(failure):
    """Whether `failure` is one of QUERY_FAILURES (N: a whole number)."""
    if failure in ("500", "empty"):
        return True
    fields = failure.split(":")
    if fields[0] not in ("503", "429") or len(fields) not in (2, 3):
        return False
    if len(fields) == 3 and fields[1] != "date":
        return False
    return fields[-1].isdigit()


def retry_after_failure(failure, answered):
    """(status, Retry-After value) of a "503:..." or "429:..." failure;
    `answered`: the answer's Date, seconds since 1970."""
    fields = failure.split(":")
    seconds = int(fields[-1])
    if len(fields) == 3:
        return int(fields[0]), email.utils.formatdate(answered + seconds,
                                                      usegmt=True)
    return int(fields[0]), str(seconds)
PACK_FAULTS = ("drop_parts", "drop_after", "stall_part", "stall_seconds",
               "ranges_off", "short_gets", "short_after", "busy_parts",
               "busy_retry_after")
CAPTIVE_PORTAL = (
    b"<!DOCTYPE html>\n<html><head><title>Guest Wi-Fi</title></head>\n"
    b"<body><h1>Welcome to Guest Wi-Fi</h1>\n"
    b"<form method=\"post\" action=\"/login\">Room number: "
    b"<input name=\"room\"> <input type=\"submit\" value=\"Connect\">"
    b"</form></body></html>\n")
# The trickle of a paced held range (--pace-held-parts).
PACE_BYTES = 512
PACE_SECONDS = 0.25
# Deeper than the 1000 levels the installer's JSON reader takes.
NESTED_LEVELS = 1100


# -- deployment data and signatures ------------------------------------------

def read_deployment(path=DEFAULT_DEPLOYMENT):
    """Returns (settings dict, {token: secret}) from the deployment file."""
    settings, credentials = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            key, _, value = line.partition("=")
            key, value = key.strip(), value.strip()
            settings[key] = value
            if key.startswith("credential_"):
                token, _, secret = value.partition(",")
                credentials[token.strip()] = secret.strip()
    return settings, credentials


def signature_input(token, secret, mac, timestamp):
    return "accessToken=%s_accessSecret=%s_macAddress=%s_timestamp=%s" % (
        token, secret, mac, timestamp)


def verify_signed(text, credentials):
    """Checks the signed parameter string at the start of |text| (a query
    or a form body, fields joined by "&", values not encoded). Returns
    (True, "") or (False, reason)."""
    fields = text.split("&")
    if len(fields) < len(SIGNED_FIELDS):
        return False, "too few fields"
    values = {}
    for expected, field in zip(SIGNED_FIELDS, fields):
        name, eq, value = field.partition("=")
        if name != expected or not eq:
            return False, "field %r where %r belongs" % (name, expected)
        values[name] = value
    if "accessSecret" in text:
        return False, "secret transmitted"
    if values["playerVersion"] != "0.2":
        return False, "playerVersion"
    if values["reservedField"] != "[]":
        return False, "reservedField"
    if not re.fullmatch(r"[0-9]+", values["timestamp"]):
        return False, "timestamp"
    secret = credentials.get(values["accessToken"])
    if secret is None:
        return False, "unknown accessToken"
    expected = hashlib.md5(signature_input(
        values["accessToken"], secret, values["macAddress"],
        values["timestamp"]).encode("latin-1")).hexdigest()
    if values["sign"] != expected:
        return False, "sign mismatch"
    return True, ""


# -- answers -----------------------------------------------------------------

def package_answer(scenario, base_url, packs, install_pack, rc_pack,
                   pack_url_base=None):
    """Body bytes of the package answer for a scenario; pack_url_base: the
    install pack's URL without its name (default base_url + "/files/")."""
    if scenario == "empty":
        return b""
    if scenario == "not-json":
        return b"<html><body>Service unavailable</body></html>"
    if scenario == "not-object":
        return b'["errNo", "0"]'
    if scenario == "nested":
        return b'{"errNo": "0", "extra": ' + nested_arrays() + b"}"
    if scenario == "no-fields":
        return b'{"errNo": "0"}'
    if scenario == "captive-portal":
        return CAPTIVE_PORTAL
    size = os.path.getsize(os.path.join(packs, install_pack)) \
        if install_pack else 0
    answer = {
        "errNo": "0",
        "fileSize": str(size),
        "downloadUrl": (pack_url_base or base_url + "/files/") + install_pack,
        "fileVersion": "3.5.1.0",
        "dirName": "Qiv",
        "basePath": base_url + "/files/",
    }
    if install_pack:
        answer["fileSha256"] = pack_sha256(os.path.join(packs, install_pack))
    if rc_pack:
        answer["rcDownloadUrl"] = base_url + "/files/" + rc_pack
        answer["rcFileSize"] = str(
            os.path.getsize(os.path.join(packs, rc_pack)))
        answer["rcFileSha256"] = pack_sha256(os.path.join(packs, rc_pack))
    if scenario == "good-errno2":
        answer["errNo"] = "2"
    elif scenario == "errno-number":
        answer["errNo"] = 0
    elif scenario == "errno-other":
        answer["errNo"] = "1"
    elif scenario == "errno-missing":
        del answer["errNo"]
    elif scenario == "retmsg":
        answer["errNo"] = "2"
        answer["retMsg"] = "please update"
    elif scenario == "filesize-short":
        answer["fileSize"] = "9999"
    elif scenario == "filesize-number":
        answer["fileSize"] = size
    elif scenario == "filesize-wrong":
        answer["fileSize"] = str(size + 4096)
    elif scenario == "url-no-http":
        answer["downloadUrl"] = "ftp://127.0.0.1/" + install_pack
    elif scenario == "url-empty":
        answer["downloadUrl"] = ""
    return json.dumps(answer).encode("utf-8")


_digests = {}
_digests_lock = threading.Lock()


def pack_sha256(path):
    """Lower-case hex SHA-256 of a pack, kept by path, size and modification
    time (the benchmark's pack is 300 MiB). Any thread."""
    st = os.stat(path)
    key = (os.path.abspath(path), st.st_size, st.st_mtime_ns)
    with _digests_lock:
        if key in _digests:
            return _digests[key]
    digest = answer_signing.file_sha256(path)
    with _digests_lock:
        _digests[key] = digest
    return digest


def changed_body(body):
    """`body` with one byte changed: its last decimal digit (a digest's
    or a size's), so that JSON stays JSON; a body without a digit gets a
    space more."""
    at = max(body.rfind(b"%d" % d) for d in range(10))
    if at < 0:
        return body + b" "
    digit = body[at] - ord("0")
    return body[:at] + b"%d" % (digit + 1 if digit < 9 else 8) + \
        body[at + 1:]


def query_value(query, name):
    """The raw value of the first field `name` of a query ("" when it is
    missing): values of the signed parameter string are not encoded."""
    for field in query.split("&"):
        key, eq, value = field.partition("=")
        if key == name and eq:
            return value
    return ""


def nested_arrays():
    return b"[" * NESTED_LEVELS + b"]" * NESTED_LEVELS


def game_center_answer(base_url, game_id, override_path=None):
    """The game center's answer for a game id; the id "nested" gets an
    answer nested beyond the installer's JSON reader."""
    if override_path:
        with open(override_path, "rb") as f:
            return f.read()
    if game_id == "nested":
        return b'{"error_message": "", "data": ' + nested_arrays() + b"}"
    return json.dumps({
        "error_message": "",
        "data": {
            "activityName": "com.qiv.game%s.MainActivity" % game_id,
            "installApkUrl": base_url + "/files/game%s.apk" % game_id,
            "packageUrl": "com.qiv.game%s" % game_id,
        },
    }).encode("utf-8")


def default_install_pack(packs):
    found = sorted(glob.glob(os.path.join(packs, "*.7z")),
                   key=lambda p: (-os.path.getsize(p), p))
    return os.path.basename(found[0]) if found else ""


def default_rc_pack(packs):
    found = sorted(glob.glob(os.path.join(packs, "rc*.zip")))
    return os.path.basename(found[0]) if found else ""


def first_preload(packs, rc_pack):
    """The "url" of the resource pack's section apk1 (relative to the packs
    folder), or "" when there is none."""
    try:
        with zipfile.ZipFile(os.path.join(packs, rc_pack)) as z:
            text = z.read("conf.ini").decode("utf-8", "replace")
        conf = configparser.ConfigParser(interpolation=None, strict=False)
        conf.read_string(text)
        return conf.get("apk1", "url", fallback="")
    except (OSError, KeyError, zipfile.BadZipFile, configparser.Error):
        return ""


# -- the server --------------------------------------------------------------

class _ProductHandler(http_test_server._Handler):
    """API and game-center requests are answered here; packs go to the
    range-serving handler of http_test_server."""

    def do_GET(self):
        self._product(send_body=True)

    def do_HEAD(self):
        self._product(send_body=False)

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        owner = self.server.owner
        url = urllib.parse.urlsplit(self.path)
        if url.path != API_PREFIX + "log":
            owner.note("unsigned", "", self, 404, body)
            return self._answer_simple(404, b"not found")
        ok, reason = verify_signed(body.decode("latin-1"), owner.credentials)
        status = 200 if ok else 403
        owner.note("accepted" if ok else "refused", reason, self, status, body)
        self._answer_simple(status, b"ok" if ok else b"forbidden")

    def _product(self, send_body):
        owner = self.server.owner
        url = urllib.parse.urlsplit(self.path)
        self._substituted = False  # a connection serves several requests
        with owner._lock:
            owner.arrivals.append((time.time(), url.path))
        base_url = "http://%s" % (self.headers.get("Host") or
                                  "%s:%d" % (owner.host, owner.port))
        if url.path == "/control/release-install-pack":
            owner.install_hold.release()
            owner.note("control", "release-install-pack", self, 200)
            return self._answer_simple(200, b"released", None, send_body)
        if url.path == "/control/scenario":
            name = urllib.parse.parse_qs(url.query).get("name", [""])[0]
            status = 200 if owner.set_scenario(name) else 400
            owner.note("control", name, self, status)
            return self._answer_simple(status, name.encode(), None, send_body)
        if url.path.startswith("/games/simulator/"):
            game_id = url.path[len("/games/simulator/"):]
            owner.note("unsigned", "", self, 200)
            payload = game_center_answer(base_url, game_id,
                                         owner.game_center_file)
            return self._answer_simple(
                200, payload, {"Content-Type": "application/json",
                               answer_signing.HEADER:
                               owner.game_signature(game_id, payload)},
                send_body)
        signed = url.path.startswith(API_PREFIX) or (
            url.path.startswith("/files/") and url.query)
        if signed:
            ok, reason = verify_signed(url.query, owner.credentials)
            if not ok:
                owner.note("refused", reason, self, 403)
                return self._answer_simple(403, b"forbidden", None, send_body)
        if url.path == API_PREFIX + "infor":
            if not owner.query_release.is_set():
                owner.query_arrived.set()
                while not owner.query_release.wait(0.1):
                    if owner.stopping.is_set():
                        break
            failure = owner.next_query_failure()
            if failure == "500":
                owner.note("accepted", "failure 500", self, 500)
                return self._answer_simple(500, b"internal server error",
                                           None, send_body)
            if failure == "empty":
                owner.note("accepted", "failure empty", self, 200)
                return self._answer_simple(200, b"", None, send_body)
            if failure:
                self.pinned_now = int(time.time())
                status, value = retry_after_failure(failure, self.pinned_now)
                owner.note("accepted", "failure " + failure, self, status)
                self._answer_simple(status, b"busy", {"Retry-After": value},
                                    send_body)
                self.pinned_now = None
                return None
            payload = owner.package_answer(base_url)
            owner.note("accepted", "", self, 200)
            headers = {"Content-Type": "application/json"}
            if owner.scenario == "captive-portal":
                # Not the product server answering: nothing is signed.
                headers = {"Content-Type": "text/html"}
            else:
                signature, payload = owner.sign_package_answer(
                    query_value(url.query, "sign"), payload)
                if signature:
                    headers[answer_signing.HEADER] = signature
            return self._answer_simple(200, payload, headers, send_body)
        if url.path.startswith(API_PREFIX):
            name = url.path[len(API_PREFIX):]
            status = 200 if name in REPORTS else 404
            owner.note("accepted" if status == 200 else "unsigned", "",
                       self, status)
            return self._answer_simple(status, b"ok" if status == 200
                                       else b"not found", None, send_body)
        # Packs: the base handler serves them with ranges and calls
        # record(), which notes the request with this verdict.
        self._pack_verdict = "accepted" if signed else "unsigned"
        install_pack, rc_pack = owner.pack_names()
        self._paced = owner.pace_held_parts and owner.install_hold.holds(
            url.path, self.headers.get("Range"), install_pack)
        if not self._paced:
            owner.install_hold.before_pack(url.path,
                                           self.headers.get("Range"),
                                           install_pack)
        if owner.before_pack is not None:
            owner.before_pack(url.path, self.headers.get("Range"))
        if url.path in owner.preload_status:
            status = owner.preload_status[url.path]
            owner.note(self._pack_verdict, "preload-status", self, status)
            return self._answer_simple(status, b"refused", None, send_body)
        if rc_pack and url.path == "/files/" + rc_pack:
            while not owner.rc_pack_release.wait(0.1):
                if owner.stopping.is_set():
                    break
            if owner.rc_pack_status:
                status = owner.rc_pack_status
                owner.note(self._pack_verdict, "rc-pack-status", self, status)
                return self._answer_simple(status, b"gone", None, send_body)
        self._sent_to = None
        http_test_server._Handler._serve(self, send_body)
        owner.install_hold.after_pack(url.path, self._sent_to, rc_pack,
                                      owner.root)

    def _resource(self, url):
        substitute = self.server.owner.substitute_for(url.path)
        if substitute is None:
            return http_test_server._Handler._resource(self, url)
        self._substituted = True
        return http_test_server._FileBody(substitute)

    def _send_range(self, body, begin, end, stall_at, params):
        offset = begin
        if getattr(self, "_paced", False):
            hold = self.server.owner.install_hold
            hold.enter()
            try:
                while not hold.released and offset + PACE_BYTES < end and \
                        not self.server.owner.stopping.is_set():
                    self.wfile.write(body[offset:offset + PACE_BYTES])
                    self.wfile.flush()
                    offset += PACE_BYTES
                    self._sent_to = offset
                    hold.wait_released(PACE_SECONDS)
            finally:
                hold.leave()
        sent = http_test_server._Handler._send_range(self, body, offset, end,
                                                     stall_at, params)
        self._sent_to = offset + sent
        return offset - begin + sent

    def _record(self, status, body=b""):
        self.server.owner.note(getattr(self, "_pack_verdict", "unsigned"), "",
                               self, status, body)


class ProductServer(http_test_server.HttpTestServer):
    """The product server as an object; start() returns the API port."""

    # Relative to the system drive's root (drive_c of a Wine prefix).
    SUBSTITUTE_MARKER = pack_substitutes.SUBSTITUTE_MARKER

    def __init__(self, packs, record_path, scenario="good", host="127.0.0.1",
                 port=0, web_port=None, install_pack=None, rc_pack=None,
                 deployment=DEFAULT_DEPLOYMENT, game_center_file=None,
                 resource_pack=False, hold_install_pack=False,
                 pace_held_parts=False, rc_pack_status=None,
                 pack_url_base=None, signature_fault=None, signing_key=1,
                 substitute=None):
        super().__init__(packs, None, host=host, port=port)
        self.pace_held_parts = pace_held_parts
        if scenario not in SCENARIOS:
            raise ValueError("unknown scenario %r" % scenario)
        self.scenario = scenario
        self.product_record = record_path
        self.web_port = web_port
        # None: looked up in the packs folder at each answer, so that a test
        # may put its packs there after the server started.
        self.install_pack = install_pack
        self.rc_pack = rc_pack
        self.game_center_file = game_center_file
        self.pack_url_base = pack_url_base
        self.resource_pack = None  # what make_resource_pack made
        if resource_pack:
            self.resource_pack = make_resource_pack(packs)
            self.rc_pack = self.resource_pack["name"]
        # Set: the resource pack is served at once. A test that wants it
        # later than the install clears it and sets it again when the
        # installer waits for the pack.
        self.rc_pack_release = threading.Event()
        self.rc_pack_release.set()
        self.install_hold = InstallPackHold(
            bool(hold_install_pack), self.stopping,
            by_hand=hold_install_pack == "by-hand")
        # A status that answers every resource-pack request (None: served).
        self.rc_pack_status = rc_pack_status
        self.before_pack = None
        # {"/files/preload/NAME": status}: that package is never served.
        self.preload_status = {}
        # Set: package queries are answered at once (module docstring).
        self.query_release = threading.Event()
        self.query_release.set()
        self.query_arrived = threading.Event()
        self.arrivals = []
        _, self.credentials = read_deployment(deployment)
        self._queries = 0
        self._servers = []
        # Answers for the first queries ("500", "empty"), then the scenario.
        self.query_failures = []
        # Install-pack faults (module docstring); {} serves the pack as it is.
        self.pack_faults = {}
        self._fault_counts = {}
        # Signatures and substitutes (module docstring). Checked here; a
        # test may change them between requests.
        if signature_fault not in (None,) + SIGNATURE_FAULTS:
            raise ValueError("unknown signature fault %r" % signature_fault)
        if signing_key not in SIGNING_KEYS:
            raise ValueError("no signing key %r" % signing_key)
        if substitute not in (None,) + SUBSTITUTES:
            raise ValueError("unknown substitute %r" % substitute)
        self.signature_fault = signature_fault
        self.signing_key = signing_key
        self.substitute = substitute
        self.seven = shutil.which("7zz") or shutil.which("7z") or "7zz"
        self._substitutes = {}  # (kind, genuine path, size, mtime): path
        self._substitute_lock = threading.Lock()

    def sign_package_answer(self, sign, body):
        """(X-Qiv-Signature value or None, body to send) of a package
        answer to a request whose "sign" was `sign`, with signature_fault
        applied."""
        fault = self.signature_fault
        if fault == "no-header":
            return None, body
        number = self.signing_key
        key = SIGNING_KEYS[number]
        if fault == "wrong-key":
            number, key = 1, SIGNING_KEYS[2]
        if fault == "other-request":
            sign = hashlib.md5(("other:" + sign).encode()).hexdigest()
        signature = answer_signing.sign(
            answer_signing.answer_message(sign, body), key)
        if fault == "unknown-key":
            number = UNKNOWN_KEY_NUMBER
        if fault == "body-changed":
            body = changed_body(body)
        return answer_signing.header_value(number, signature), body

    def game_signature(self, game_id, body):
        """The X-Qiv-Signature value of a game-center answer (signing_key;
        signature_fault does not touch it; the id "replayed" gets a
        signature made for game "1234")."""
        signed_id = "1234" if game_id == "replayed" else game_id
        return answer_signing.header_value(
            self.signing_key, answer_signing.sign(
                answer_signing.game_message(signed_id, body),
                SIGNING_KEYS[self.signing_key]))

    def substitute_for(self, path):
        """The file served in place of the pack at the request path `path`
        ("/files/..."), or None for the genuine one. Makes the substitute
        when it is missing (prepare_substitute)."""
        if not self.substitute or not path.startswith("/files/"):
            return None
        name = self._substituted_name()
        if not name or urllib.parse.unquote(path) != "/files/" + name:
            return None
        return self._substitute_file(name)

    def prepare_substitute(self):
        """Makes the substitute that `substitute` names now, unless it was
        made before (it is kept in <packs>/substitute/, named after the
        genuine pack's digest, for every server on that folder): an install
        pack's takes seconds, which a request should not wait. start()
        calls it. Returns its path (None: nothing to substitute)."""
        name = self._substituted_name()
        return self._substitute_file(name) if name else None

    def _substituted_name(self):
        """The packs folder's file that `substitute` replaces ("": none)."""
        install_pack, rc_pack = self.pack_names()
        if self.substitute == "install":
            return install_pack
        if self.substitute == "rc":
            return rc_pack
        if self.substitute == "preload":
            return first_preload(self.root, rc_pack)
        return ""

    def _substitute_file(self, name):
        kind = self.substitute
        genuine = os.path.join(self.root, *name.split("/"))
        if not os.path.isfile(genuine):
            return None
        st = os.stat(genuine)
        key = (kind, genuine, st.st_size, st.st_mtime_ns)
        with self._substitute_lock:
            if key not in self._substitutes:
                folder = os.path.join(self.root, SUBSTITUTE_FOLDER)
                os.makedirs(folder, exist_ok=True)
                path = os.path.join(folder, "%s-%s" % (
                    pack_sha256(genuine)[:16], os.path.basename(genuine)))
                # Servers of other processes may share the packs folder.
                with open(os.path.join(folder, ".lock"), "w") as lock:
                    fcntl.flock(lock, fcntl.LOCK_EX)
                    if not os.path.exists(path):
                        pack_substitutes.make_substitute(kind, genuine, path,
                                                         self.seven)
                self._substitutes[key] = path
            return self._substitutes[key]

    def next_query_failure(self):
        """The failure the next package query gets, or None."""
        with self._lock:
            if self.query_failures:
                return self.query_failures.pop(0)
        return None

    def faults_for(self, handler, path):
        """Misbehaviour (http_test_server parameters) for one request of
        the install pack, from pack_faults and what was asked before."""
        faults = self.pack_faults
        install_pack, _ = self.pack_names()
        if not faults or handler.command != "GET" or \
                path != "/files/" + install_pack:
            return {}
        size = os.path.getsize(os.path.join(self.root, install_pack))
        header = handler.headers.get("Range")
        with self._lock:
            counts = self._fault_counts
            if not header:
                counts["whole"] = counts.get("whole", 0) + 1
                if counts["whole"] <= faults.get("short_gets", 0):
                    return {"drop": str(faults["short_after"])}
                return {}
            span = http_test_server._parse_range(header, size)
            if span is None or span == (0, 1):
                return {}  # the range probe
            if counts.get("ranges_off", 0) < faults.get("ranges_off", 0):
                counts["ranges_off"] = counts.get("ranges_off", 0) + 1
                return {"ranges": "ignore"}
            part = part_of_range_end(span[1], size)
            busy = "busy%d" % part
            if counts.get(busy, 0) < faults.get("busy_parts", 0):
                counts[busy] = counts.get(busy, 0) + 1
                return {"status": "503",
                        "retry_after": str(faults["busy_retry_after"])}
            key = "part%d" % part
            counts[key] = counts.get(key, 0) + 1
            drops = faults.get("drop_parts", 0)
            if counts[key] <= drops:
                return {"drop": str(faults["drop_after"])}
            if counts[key] == drops + 1 and part == faults.get("stall_part"):
                return {"pause": str(faults["stall_seconds"]),
                        "stall_after": str(64 * 1024)}
        return {}

    def set_scenario(self, name):
        if name not in SCENARIOS:
            return False
        with self._lock:
            self.scenario = name
            self._queries = 0
        return True

    def pack_names(self):
        """(install pack, resource pack) file names; "" for none."""
        install_pack = self.install_pack
        if install_pack is None:
            install_pack = default_install_pack(self.root)
        rc_pack = self.rc_pack
        if rc_pack is None:
            rc_pack = default_rc_pack(self.root)
        return install_pack, rc_pack

    def package_answer(self, base_url):
        with self._lock:
            self._queries += 1
            scenario = self.scenario
            if scenario == "empty-first":
                scenario = "empty" if self._queries == 1 else "good"
        install_pack, rc_pack = self.pack_names()
        return package_answer(scenario, base_url, self.root, install_pack,
                              rc_pack, self.pack_url_base)

    def note(self, verdict, reason, handler, status, body=b""):
        entry = {"verdict": verdict, "reason": reason,
                 "method": handler.command, "target": handler.path,
                 "range": handler.headers.get("Range"), "status": status,
                 "body": body.decode("latin-1"), "time": round(time.time(), 3),
                 "substituted": getattr(handler, "_substituted", False)}
        line = json.dumps(entry, ensure_ascii=True)
        with self._lock:
            self.requests.append(entry)
            if self.product_record:
                with open(self.product_record, "a", encoding="ascii") as f:
                    f.write(line + "\n")

    def _listen(self, port):
        httpd = http_test_server.ThreadingHTTPServer((self.host, port),
                                                     _ProductHandler)
        httpd.daemon_threads = True
        httpd.owner = self
        thread = threading.Thread(target=httpd.serve_forever,
                                  kwargs={"poll_interval": 0.1}, daemon=True)
        thread.start()
        self._servers.append((httpd, thread))
        return httpd.server_address[1]

    def start(self):
        self.prepare_substitute()
        self.port = self._listen(self.port)
        if self.web_port is not None:
            self.web_port = self._listen(self.web_port)
        return self.port

    def stop(self):
        self.stopping.set()
        for httpd, thread in self._servers:
            httpd.shutdown()
            thread.join()
            httpd.server_close()
        self._servers = []


def part_of_range_end(end, size):
    """Which of the installer's four parts (0 to 3) a range ending before
    byte `end` belongs to: a part keeps its end when it resumes."""
    quarter = size // 4
    for k in range(3):
        if end == (k + 1) * quarter:
            return k
    return 3


def _windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def main(argv=None):
    argv = list(sys.argv[1:] if argv is None else argv)
    command = []
    if "--run" in argv:
        at = argv.index("--run")
        command = argv[at + 1:]
        if command[:1] == ["--"]:
            command = command[1:]
        argv = argv[:at]
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=9090)
    parser.add_argument("--web-port", type=int)
    parser.add_argument("--packs")
    parser.add_argument("--scenario", default="good", choices=SCENARIOS)
    parser.add_argument("--record")
    parser.add_argument("--port-file")
    parser.add_argument("--install-pack")
    parser.add_argument("--rc-pack")
    parser.add_argument("--game-center-json")
    parser.add_argument("--deployment", default=DEFAULT_DEPLOYMENT)
    parser.add_argument("--resource-pack", action="store_true")
    parser.add_argument("--hold-install-pack", action="store_true")
    parser.add_argument("--hold-install-pack-by-hand", action="store_true")
    parser.add_argument("--pace-held-parts", action="store_true")
    parser.add_argument("--rc-pack-status", type=int,
                        help="answer the resource pack with this status")
    parser.add_argument("--query-failures", default="",
                        help="answers of the first queries, e.g. 500,empty")
    for name in PACK_FAULTS:
        parser.add_argument("--" + name.replace("_", "-"), type=float
                            if name == "stall_seconds" else int)
    parser.add_argument("--pack-url-base",
                        help="the install pack's URL without its name")
    parser.add_argument("--signature-fault", choices=SIGNATURE_FAULTS,
                        help="sign the package answer wrongly this way")
    parser.add_argument("--signing-key", type=int, default=1,
                        choices=sorted(SIGNING_KEYS),
                        help="the test key that signs the answers")
    parser.add_argument("--substitute", choices=SUBSTITUTES,
                        help="serve another valid pack in place of this one")
    parser.add_argument("--no-ranges", action="store_true",
                        help="answer every pack request 200 with the whole "
                        "file (the installer then downloads one stream)")
    args = parser.parse_args(argv)
    if args.host != "127.0.0.1" and not args.host.startswith("127."):
        parser.error("the product server listens on loopback addresses only")
    if not command and (not args.packs or not args.record):
        parser.error("--packs and --record are required without --run")

    work = tempfile.mkdtemp(prefix="qiv-product.") if command else None
    packs = args.packs or os.path.join(work, "packs")
    record = args.record or os.path.join(work, "record.jsonl")
    os.makedirs(packs, exist_ok=True)
    open(record, "a").close()

    server = ProductServer(packs, record, args.scenario, args.host, args.port,
                           args.web_port, args.install_pack, args.rc_pack,
                           args.deployment, args.game_center_json,
                           args.resource_pack,
                           "by-hand" if args.hold_install_pack_by_hand
                           else args.hold_install_pack, args.pace_held_parts,
                           args.rc_pack_status, args.pack_url_base,
                           args.signature_fault, args.signing_key,
                           args.substitute)
    server.ignore_ranges = args.no_ranges
    server.query_failures = [f for f in args.query_failures.split(",") if f]
    if not all(query_failure_valid(f) for f in server.query_failures):
        parser.error("--query-failures takes %s" % ", ".join(QUERY_FAILURES))
    server.pack_faults = {name: getattr(args, name) for name in PACK_FAULTS
                          if getattr(args, name) is not None}
    port = server.start()
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write("%d\n" % port)
        os.replace(args.port_file + ".tmp", args.port_file)
    try:
        if command:
            env = dict(os.environ)
            env.update({
                "QIV_PRODUCT_PORT": str(port),
                "QIV_PRODUCT_RECORD": _windows_path(record),
                "QIV_PRODUCT_RECORD_UNIX": os.path.abspath(record),
                "QIV_PRODUCT_PACKS": _windows_path(packs),
                "QIV_PRODUCT_PACKS_UNIX": os.path.abspath(packs),
            })
            return subprocess.call(command, env=env, stdin=subprocess.DEVNULL)
        print("product server on %s:%d%s" % (
            args.host, port, "" if args.web_port is None
            else " and :%d" % server.web_port), flush=True)
        done = threading.Event()
        signal.signal(signal.SIGTERM, lambda *_: done.set())
        signal.signal(signal.SIGINT, lambda *_: done.set())
        while not done.wait(0.5):
            pass
        return 0
    finally:
        server.stop()
        if work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
