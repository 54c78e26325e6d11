#!/usr/bin/env python3
"""The installer under faults: the real QivInstaller.exe under wine, driven
like a user against a product server that misbehaves (the server's options
are in product_server.py's docstring), in a fresh prefix per case
(testing/installer_harness.py has the pieces).

  installer_faults_test.py --build BUILD_DIR --case NAME [--keep]

Each case checks what the user sees (the complete page, or the notice's
message compared pixel for pixel with the same text drawn by uikit_gallery
in the same prefix, and the log's "notice shown:" line) and what the disk,
the registry and the server's record hold afterwards.

Network faults (the install completes; the tree byte for byte, the
registry's install values, the downloaded packs gone after the close):
  drops_stall     every part's connection closes after 128 KiB three times
                  and part 2 then stalls for 8 s: each part resumes where
                  it stopped (the ranges asked for), one "loadstart"
  ranges_off      the probe is answered 206, then eight ranged requests
                  200 with the whole pack: the parts are asked again until
                  the server honours ranges, and finish with 206
  short_get       no ranges (one stream) and the first stream ends half
                  way with the whole length announced: counted as failed,
                  the pack fetched again whole into a "QivPackZip" file;
                  the extraction reads only that one
  busy_parts      each part's first two requests are answered 503 with
                  "Retry-After: 3": every part waits at least the 3 s each
                  time (not the retry rule's shorter first delays), then
                  finishes with 206

Package answers (PACKAGE_ANSWERS, one table):
  answer_retry    500, an empty body, 500, then a good answer: asked again
                  after each, never sooner than the retry rule's shortest
                  delay of that attempt (0.5, 1, 2 s), the install completes
  answer_busy     503 with "Retry-After: 2", then 429 with a Retry-After
                  HTTP date 3 s after the answer's Date, then a good answer:
                  each retry waits at least what was asked
  answer_not_json / answer_no_fields / answer_retmsg / answer_captive
                  an HTML page, {"errNo": "0"}, "errNo" "2" with "retMsg", a
                  captive portal's login page with status 200: the notice
                  (MsgServerError, MsgLatestInstaller for "retMsg"), asked
                  once, nothing downloaded, no install values, the download
                  folder gone after the close
  probe_size      "fileSize" differs from the probe's length: MsgServerError,
                  no "loadstart", no pack beyond the probe
  probe_size_fileurl
                  the same started with "-fileurl:": the install completes
                  and records the probe's size as the backup pack's size

Signed answers (SIGNED_ANSWERS): the package answer's signature is
missing, names a key the build does not have, or no longer fits the body
(changed after signing) or the request (signed for another "sign"): the
notice (MsgServerError), the reason logged ("package answer refused: no
header" ...), the query asked once, no pack request at all, nothing
installed.

Bad packs (BAD_PACKS; the notice is the one the extraction's code maps to:
MsgUncompressFailed for 1, MsgCouldNotInstall for 11, MsgUncompressFailed
+ "errNo:" + code otherwise; no file outside the install folder; the packs
gone after the close):
  pack_lzma       the install pack with a damaged LZMA stream
  pack_crc        a stored (Copy) pack with one flipped byte: CRC error (3)
  pack_truncated  the install pack cut in half
  pack_parent     a pack with a "..\\evil.txt" entry (16): nothing escapes
  pack_swapped    the server serves another valid pack of the same size in
                  place of the one whose digest the answer names (its
                  hypervisor stand-in would write a marker): errNo 20,
                  nothing in the install folder, no marker, the pack gone,
                  no "installed"
  locked_file     a previous installation (registry and folder) whose
                  bin\\apk.ico a program outside the emulator's list holds
                  open: code 11, MsgCouldNotInstall, the held file intact,
                  the files before it extracted into the previous folder
  install_link    the install folder is a link (planted by a normal user)
                  to a victim folder: MsgCouldNotInstall before anything is
                  written, the victim untouched, nothing recorded

Left out, the install goes on:
  no_hypervisor   the pack without the hypervisor package: "install vbox
                  failed" logged, the complete page, the rest of the tree
  rc_not_zip      the resource pack is not a ZIP: logged, the complete page,
                  nothing of it installed
(A preload package that answers 404 is installer_e2e_rc_pack_missing.)

The resource pack beside the extraction:
  rc_pack_extracting  the resource pack holds a large bin file that the
                  install pack holds too (other bytes), and a copy of every
                  other bin file of the pack; the server lets it go at the
                  extraction's first log line, so that it comes while the
                  install pack is extracted into bin: the install
                  completes, and the shared file holds the resource pack's
                  bytes (its unpacking comes after the extraction)

Screenshots and the installer's output go to BUILD_DIR/testing/faults/<case>/.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import archive_fixtures  # noqa: E402
import installer_harness as h  # noqa: E402
from installer_harness import Failure, check, log  # noqa: E402

# The English texts of the messages the cases meet.
MESSAGES = {
    "MsgServerError": "Server error, please try again later!",
    "MsgLatestInstaller": "Please download the latest installer from our "
                          "official website.",
    "MsgUncompressFailed": "Fail to uncompress Qiv installer, please get the "
                           "full installer from our official website and try "
                           "again.",
    "MsgCouldNotInstall": "Couldn't install Qiv App Player. This can occur if "
                          "the previous version is still in progress or the "
                          "installer is falsely blocked by antivirus. Please "
                          "end any Qiv progress in Task Manager or quit "
                          "antivirus and try install again.",
}
DIR_NAME = "Qiv"
SEVEN = shutil.which("7zz") or "7zz"
# The extraction's result line: its Chinese words become "?" in the log's
# code page, the code follows them.
EXTRACT_CODE_LINE = re.compile(r"\?{6}(-?\d+)\tmain_window_install\.cpp")

# name: (scenario, failed answers first, installer arguments, message
#        shown; None: the install completes)
PACKAGE_ANSWERS = {
    "answer_retry": ("good", ["500", "empty", "500"], (), None),
    "answer_busy": ("good", ["503:2", "429:date:3"], (), None),
    "answer_not_json": ("not-json", [], (), "MsgServerError"),
    "answer_no_fields": ("no-fields", [], (), "MsgServerError"),
    "answer_retmsg": ("retmsg", [], (), "MsgLatestInstaller"),
    "answer_captive": ("captive-portal", [], (), "MsgServerError"),
    "probe_size": ("filesize-wrong", [], (), "MsgServerError"),
    "probe_size_fileurl": ("filesize-wrong", [], ("-fileurl:",), None),
}

# name: (the server's signature fault, the reason logged)
SIGNED_ANSWERS = {
    "answer_unsigned": ("no-header", "no header"),
    "answer_unknown_key": ("unknown-key", "unknown key"),
    "answer_body_changed": ("body-changed", "bad signature"),
    "answer_other_request": ("other-request", "bad signature"),
}

NETWORK_FAULTS = {
    "drops_stall": dict(drop_parts=3, drop_after=128 * 1024, stall_part=2,
                        stall_seconds=8),
    "ranges_off": dict(ranges_off=8),
    "short_get": dict(short_gets=1),  # short_after: half the pack
    "busy_parts": dict(busy_parts=2, busy_retry_after=3),
}

# The shortest delay of each retry attempt (1, 2, ...) while nothing comes
# back, in seconds (net/retry_rule.h); from the sixth on, 15 s.
RETRY_MIN_S = (0.5, 1.0, 2.0, 4.0, 8.0, 15.0)
# A request's "time" is taken when the server answers; the installer's
# timer and the server's clock may differ by about a clock's tick.
CLOCK_SLACK_S = 0.1


def retry_lower_bound(attempt, retry_after_s=0):
    """The soonest the retry after the `attempt`th failure in a row may
    come: the rule's shortest delay, or the server's Retry-After (capped
    at 30 s) when that is longer."""
    rule = RETRY_MIN_S[min(attempt, len(RETRY_MIN_S)) - 1]
    return max(rule, min(retry_after_s, 30.0)) - CLOCK_SLACK_S


def query_failure_status(failure):
    """The status the server answers a --query-failures entry with."""
    return 200 if failure == "empty" else int(failure.split(":")[0])


def query_failure_wait(failure):
    """The seconds a --query-failures entry's Retry-After asks for."""
    return int(failure.split(":")[-1]) if ":" in failure else 0


# -- packs of the cases --------------------------------------------------------

def damaged_lzma(shared_pack, out):
    """The install pack with 64 bytes in the middle of its packed
    streams inverted."""
    data = bytearray(open(shared_pack, "rb").read())
    header_offset = int.from_bytes(data[12:20], "little")
    middle = 32 + header_offset // 2
    for i in range(middle, middle + 64):
        data[i] ^= 0xFF
    open(out, "wb").write(data)


def truncated(shared_pack, out):
    data = open(shared_pack, "rb").read()
    open(out, "wb").write(data[:len(data) // 2])


def _stage(work, files):
    stage = os.path.join(work, "stage")
    shutil.rmtree(stage, ignore_errors=True)
    os.makedirs(stage)
    for name, content in files:
        with open(os.path.join(stage, name), "wb") as f:
            f.write(content)
    return stage


# Over 10000 bytes, so that the answer's "fileSize" passes.
PAD = ("a_pad.bin", random.Random(20).randbytes(12000))


def stored_crc(shared_pack, out):
    """A Copy pack whose "good.txt" has one flipped byte."""
    files = [PAD] + archive_fixtures.CRC_FILES
    stage = _stage(os.path.dirname(out), files)
    archive_fixtures.run_7z(SEVEN, out, ["-mx0", "-mhc=off"], stage,
                            [n for n, _ in files])
    data = bytearray(open(out, "rb").read())
    at = data.find(dict(files)["good.txt"])
    check(at > 0, "good.txt not stored as it is")
    data[at + 100] ^= 0x55
    open(out, "wb").write(data)


def parent_entry(shared_pack, out):
    """A pack of "a_pad.bin", "first.txt" and "..\\evil.txt"."""
    placeholder = "xx_evil.txt"
    files = [PAD, ("first.txt", b"first\n"), (placeholder, b"evil\n")]
    stage = _stage(os.path.dirname(out), files)
    archive_fixtures.run_7z(SEVEN, out, ["-mhc=off"], stage,
                            [n for n, _ in files])
    archive_fixtures.crc_patch_7z(out, placeholder, "..\\evil.txt")


def without_hypervisor(shared_pack, out, name):
    shutil.copyfile(shared_pack, out)
    subprocess.run([SEVEN, "d", "-bd", "-bso0", "-bsp0", out, "qivvm/" + name],
                   check=True)


# The large file that both packs of rc_pack_extracting hold, below bin.
SHARED_BIG = "shared_big.bin"
SHARED_BIG_MIB = 32
SHARED_BIG_RC_MIB = 32


def with_shared_big_file(shared_pack, out):
    """The install pack plus bin/SHARED_BIG (incompressible bytes)."""
    shutil.copyfile(shared_pack, out)
    stage = os.path.join(os.path.dirname(out), "stage_big")
    shutil.rmtree(stage, ignore_errors=True)
    os.makedirs(os.path.join(stage, "bin"))
    with open(os.path.join(stage, "bin", SHARED_BIG), "wb") as f:
        f.write(random.Random(31).randbytes(SHARED_BIG_MIB << 20))
    archive_fixtures.run_7z(SEVEN, out, [], stage, ["bin/" + SHARED_BIG])
    shutil.rmtree(stage)


def shared_bin_rc_pack(tree, packs):
    """A resource pack (ZIP) with conf.ini, SHARED_BIG in other bytes than
    the install pack's, and every other file of the pack's bin folder as
    it is there; returns (name, SHARED_BIG's bytes in it, its extra paths
    in the installed tree)."""
    import zipfile
    big = random.Random(32).randbytes(SHARED_BIG_RC_MIB << 20)
    conf = b"[setting]\r\nshortcutname=Shared Bin\r\napkcount=0\r\n"
    name = "rc_shared.zip"
    with zipfile.ZipFile(os.path.join(packs, name), "w",
                         zipfile.ZIP_STORED) as z:
        z.writestr("conf.ini", conf)
        z.writestr(SHARED_BIG, big)
        bin_dir = os.path.join(tree, "bin")
        for folder, _, files in os.walk(bin_dir):
            for file_name in files:
                path = os.path.join(folder, file_name)
                z.write(path, os.path.relpath(path, bin_dir).replace(
                    os.sep, "/"))
    return name, big, ("bin/conf.ini", "bin/" + SHARED_BIG)


# name: (pack maker, extraction codes the damage may give)
BAD_PACKS = {
    "pack_lzma": (damaged_lzma, {1, 3}),
    "pack_crc": (stored_crc, {3}),
    "pack_truncated": (truncated, None),  # any failure
    "pack_parent": (parent_entry, {16}),
    # In a packs folder of its own: the server makes its substitute there.
    "pack_swapped": (lambda shared, out: os.link(shared, out), {20}),
}


# -- one case's prefix, server and installer ---------------------------------

def mark(run, what):
    log("%5.1f s  %s" % (time.time() - run.started, what))


class Run:
    def __init__(self, args, case, scenario="good", query_failures=(),
                 pack_faults=None, no_ranges=False, pack_maker=None,
                 rc_junk=False, rc_maker=None, signature_fault=None,
                 substitute=None):
        self.started = time.time()
        self.build = os.path.abspath(args.build)
        self.case = case
        self.skin = os.path.join(self.build, "resources", "skin")
        self.work = os.path.join(self.build, "testing", "faults", case)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.keep = args.keep
        self.shared_pack, self.tree = h.ensure_pack(self.build)
        self.wow64 = h.runs_under_wow64(os.path.join(self.build, "app",
                                                     "QivInstaller.exe"))
        packs = os.path.dirname(self.shared_pack)
        self.pack = self.shared_pack
        self.rc_name = None
        self.rc_extra = ()
        if pack_maker or rc_junk or rc_maker:
            packs = os.path.join(self.work, "packs")
            os.makedirs(packs)
            self.pack = os.path.join(packs, "QivPack.7z")
            if pack_maker:
                pack_maker(self.shared_pack, self.pack)
            else:
                os.link(self.shared_pack, self.pack)
            if rc_junk:
                self.rc_name = "rc_junk.zip"
                with open(os.path.join(packs, self.rc_name), "wb") as f:
                    f.write(random.Random(5).randbytes(20000))
            if rc_maker:
                self.rc_name, self.rc_big, self.rc_extra = rc_maker(
                    self.tree, packs)
        faults = dict(pack_faults or {})
        if "short_gets" in faults:
            faults["short_after"] = os.path.getsize(self.pack) // 2
        self.prefix = h.Prefix(self.build, "fault-" + case)
        self.server = h.Server(packs, os.path.join(self.work, "requests.jsonl"),
                               ignore_ranges=no_ranges, scenario=scenario,
                               rc_pack=self.rc_name,
                               query_failures=query_failures,
                               pack_faults=faults,
                               signature_fault=signature_fault,
                               substitute=substitute)
        self.installer = None
        mark(self, "prefix and server ready")

    @property
    def requests(self):
        return self.server.requests

    def names(self):
        return h.request_names(self.server.requests)

    def start(self, args=()):
        self.installer = h.Installer(self.build, self.prefix, self.work,
                                     args=("-unExternalQiv:",) + tuple(args))
        return self.installer

    def reference(self, message):
        """The gallery's picture of the notice, made before the installer
        starts (the two dialogs would cover each other)."""
        return h.NoticeReference(self.build, self.prefix, message, self.work)

    @property
    def default_dir(self):
        return self.prefix.windows(self.prefix.roaming) + "\\" + DIR_NAME

    def setup_key(self):
        return "HKLM\\SOFTWARE\\" + ("Wow6432Node\\" if self.wow64 else "") + \
            "FelcoraOnline\\SetupInfo"

    def close(self, failed):
        h.end_run(self.installer, self.server, self.prefix,
                  self.keep or failed)


# -- shared steps and checks ------------------------------------------------------

def click_install(run):
    inst = run.installer
    inst.wait_main_page(run.server, run.skin)
    inst.click("id_install")
    inst.hover_away()


def until_complete(run, timeout=300):
    """Waits for the "installed" report and the complete page."""
    inst = run.installer
    inst.wait(lambda: "installed" in run.names(), timeout,
              "the installed report")
    inst.hover_away()
    inst.wait_shot("page_complete", h.complete_page, 30, "the complete page")
    # The page shows before the install steps run; only after them does a
    # close request end the installer instead of shaking the window.
    inst.wait_log("Create shortcuts end", 60)
    check(inst.pages() == ["id_panel_main", "id_panel_download",
                           "id_panel_complete"],
          "pages shown: %r" % inst.pages())


def check_installed(run, missing=(), pack_size=None):
    """The tree byte for byte (but `missing`), the install location and the
    backup pack's values. Returns the backup pack's path."""
    unix_dir = run.prefix.unix(run.default_dir)
    problems = h.compare_tree(run.tree, unix_dir, run.rc_extra)
    expected = ["missing %s" % os.path.normpath(m) for m in missing]
    check(sorted(problems) == sorted(expected), "installed tree: %s" %
          "; ".join(problems[:10]))
    setup = run.prefix.reg_query(run.setup_key()) or {}
    check(setup.get("InstallPath") == run.default_dir,
          "InstallPath %r" % setup.get("InstallPath"))
    backup = run.prefix.reg_query(
        r"HKLM\SOFTWARE\Classes\RegNodMore.01lx") or {}
    size = pack_size if pack_size is not None else os.path.getsize(run.pack)
    check(backup.get("backupsize") == str(size), "backupsize %r, expected %d"
          % (backup.get("backupsize"), size))
    return backup.get("backup", "")


def close_complete_page(run):
    """The close button of the complete page ends the installer; the
    download folder goes with it."""
    inst = run.installer
    inst.click("id_close")
    inst.wait_exit(60)
    check_packs_gone(run)


def check_packs_gone(run):
    folder = run.prefix.download_folder
    left = [os.path.relpath(os.path.join(d, n), folder)
            for d, _, files in os.walk(folder) for n in files]
    check(not os.path.exists(folder), "the download folder is still there "
          "(files %r)" % left)


def check_ended_after_notice(run):
    """The installer ends after its notice; its exit tasks have deleted
    the packs by then. (Waiting for the whole prefix to go idle would
    wait half a minute for wine's own services.)"""
    run.installer.wait_exit(60)
    check_packs_gone(run)


def check_nothing_installed(run):
    check(run.prefix.reg_query(run.setup_key()) is None,
          "install values written: %r" % run.prefix.reg_query(run.setup_key()))
    unix_dir = run.prefix.unix(run.default_dir)
    files = [n for _, _, f in os.walk(unix_dir) for n in f]
    check(not files, "files in the install folder: %r" % files[:5])


def pack_requests(run):
    return [r for r in run.requests if h.request_name(r) == "pack"]


def expected_extract_message(code):
    if code == 11:
        return MESSAGES["MsgCouldNotInstall"]
    if code == 1:
        return MESSAGES["MsgUncompressFailed"]
    return MESSAGES["MsgUncompressFailed"] + "errNo:%d" % code


def extraction_code(inst):
    """The code the extraction logged (None before it ended)."""
    for line in inst.log_lines():
        found = EXTRACT_CODE_LINE.search(line)
        if found:
            return int(found.group(1))
    return None


def files_below(folder):
    return sorted(os.path.relpath(os.path.join(d, n), folder)
                  for d, _, files in os.walk(folder) for n in files)


# -- the cases ------------------------------------------------------------------

def case_network(args, name):
    faults = NETWORK_FAULTS[name]
    single = "short_gets" in faults
    run = Run(args, name, pack_faults=faults, no_ranges=single)
    failed = True
    try:
        inst = run.start()
        click_install(run)
        mark(run, "clicked")
        until_complete(run)
        mark(run, "complete")
        backup = check_installed(run)
        size = os.path.getsize(run.pack)
        packs = pack_requests(run)[1:]  # after the probe
        check(run.names().count("loadstart") == 1, "loadstart: %r"
              % run.names())
        if name == "drops_stall":
            check_resumed_parts(run, packs, size, faults)
        elif name == "busy_parts":
            check_busy_parts(packs, size, faults)
        elif name == "ranges_off":
            statuses = [p["status"] for p in packs]
            refused = faults["ranges_off"]
            check(statuses[:refused] == [200] * refused and
                  all(s == 206 for s in statuses[refused:]) and
                  len(statuses) >= refused + 4,
                  "pack answers %r: %d whole, then ranges" % (
                      statuses, refused))
        else:
            check_refetched_whole(run, packs, size, backup)
        mark(run, "checked")
        close_complete_page(run)
        mark(run, "closed")
        failed = False
    finally:
        run.close(failed)


def check_resumed_parts(run, packs, size, faults):
    """Every part asked again from where it stopped: drop_parts + 1 (+1 for
    the stalled part, which went on) requests, each new one beginning
    drop_after further on."""
    quarter = size // 4
    by_part = {}
    for p in packs:
        begin, end = h.parse_range(p["range"])
        check(p["status"] == 206, "a part answered %d" % p["status"])
        by_part.setdefault(end, []).append(begin)
    ends = sorted(by_part)
    check(ends == [quarter, 2 * quarter, 3 * quarter, size],
          "part ends %r" % ends)
    drop = faults["drop_after"]
    for k, end in enumerate(ends):
        begins = by_part[end]
        wanted = [k * quarter + i * drop
                  for i in range(faults["drop_parts"] + 1)]
        check(begins == wanted, "part %d asked from %r, expected %r"
              % (k, begins, wanted))
    # The stalled request was waited for, not given up: the part has no
    # request after it, and the pack was complete only after the stall.
    stall = [p for p in packs if h.parse_range(p["range"])[1] ==
             ends[faults["stall_part"]]][-1]
    loaded = [r for r in run.requests if h.request_name(r) == "loaded"][0]
    check(loaded["time"] - stall["time"] >= faults["stall_seconds"],
          "loaded %.1f s after the stalled request" % (
              loaded["time"] - stall["time"]))


def check_busy_parts(packs, size, faults):
    """Each part: busy_parts answers 503, each followed by a wait of at
    least busy_retry_after seconds (however short the retry rule's own
    delay would have been), then 206 answers from its start on."""
    quarter = size // 4
    by_part = {}
    for p in packs:
        begin, end = h.parse_range(p["range"])
        by_part.setdefault(end, []).append((begin, p))
    check(sorted(by_part) == [quarter, 2 * quarter, 3 * quarter, size],
          "part ends %r" % sorted(by_part))
    busy = faults["busy_parts"]
    for k, end in enumerate(sorted(by_part)):
        asked = by_part[end]
        statuses = [p["status"] for _, p in asked]
        check(statuses[:busy] == [503] * busy and
              all(s == 206 for s in statuses[busy:]) and
              len(statuses) > busy, "part %d answered %r" % (k, statuses))
        check(all(b == k * quarter for b, _ in asked[:busy + 1]),
              "part %d asked from %r" % (k, [b for b, _ in asked]))
        gaps = [b["time"] - a["time"] for (_, a), (_, b)
                in zip(asked, asked[1:busy + 1])]
        bounds = [retry_lower_bound(i + 1, faults["busy_retry_after"])
                  for i in range(busy)]
        check(all(g >= b for g, b in zip(gaps, bounds)),
              "part %d waited %r s after its 503 answers, expected at "
              "least %r s" % (k, gaps, bounds))


def check_refetched_whole(run, packs, size, backup):
    """Two whole-pack requests, the second after the first failed; the
    backup pack (the file extracted) is a "QivPackZip" file."""
    inst = run.installer
    check(len(packs) == 2 and all(p["status"] == 200 and "?" in p["target"]
                                  and not p["range"] for p in packs),
          "stream requests %r" % [(p["status"], p["range"]) for p in packs])
    check(inst.log_has("file stream ended at %d of %d bytes"
                       % (size // 2, size)), "the short stream not logged")
    check(inst.log_has("retry download"), "no retry logged")
    base = backup.rsplit("\\", 1)[-1]
    check(base.startswith("QivPackZip") and base[10:].isdigit(),
          "backup pack %r is not a fresh QivPackZip file" % backup)
    extracts = [line for line in inst.log_lines()
                if "Extract file path:" in line]
    check(len(extracts) == 1 and base in extracts[0],
          "extractions %r, expected one of %s" % (extracts, base))
    retry_at = min(i for i, line in enumerate(inst.log_lines())
                   if "retry download" in line)
    start_at = min(i for i, line in enumerate(inst.log_lines())
                   if "Start Extract File" in line)
    check(start_at > retry_at, "extraction started before the retry")


def case_answer(args, name):
    scenario, failures, installer_args, message = PACKAGE_ANSWERS[name]
    run = Run(args, name, scenario=scenario, query_failures=failures)
    failed = True
    try:
        reference = run.reference(MESSAGES[message]) if message else None
        inst = run.start(installer_args)
        if message:
            h.check_notice(inst, reference)
            check_ended_after_notice(run)
            names = run.names()
            wanted = ["infor", "pack"] if name == "probe_size" else ["infor"]
            check(names == wanted, "requests %r, expected %r" % (names, wanted))
            check_nothing_installed(run)
        else:
            click_install(run)
            until_complete(run)
            size = os.path.getsize(run.pack)
            check_installed(run, pack_size=size)
            queries = [r for r in run.requests
                       if h.request_name(r) == "infor"]
            wanted = [query_failure_status(f) for f in failures] + [200]
            check([q["status"] for q in queries] == wanted,
                  "queries answered %r, expected %r" % (
                      [q["status"] for q in queries], wanted))
            gaps = [b["time"] - a["time"] for a, b in zip(queries, queries[1:])]
            # Each retry waits at least its attempt's shortest delay, or
            # what the server asked for; how much longer a loaded machine
            # takes is no fault.
            bounds = [retry_lower_bound(i + 1, query_failure_wait(f))
                      for i, f in enumerate(failures)]
            check(all(g >= b for g, b in zip(gaps, bounds)),
                  "query gaps %r s, expected at least %r s" % (gaps, bounds))
            if installer_args:
                # The parts cover the probe's length, not "fileSize".
                ends = [h.parse_range(p["range"])[1]
                        for p in pack_requests(run)[1:]]
                check(max(ends) == size, "parts end at %r" % ends)
            close_complete_page(run)
        failed = False
    finally:
        run.close(failed)


def case_signed_answer(args, name):
    fault, reason = SIGNED_ANSWERS[name]
    run = Run(args, name, signature_fault=fault)
    failed = True
    try:
        reference = run.reference(MESSAGES["MsgServerError"])
        inst = run.start()
        h.check_notice(inst, reference)
        check_ended_after_notice(run)
        check(inst.log_has("package answer refused: " + reason),
              "the refusal's reason %r not logged" % reason)
        names = run.names()
        check(names == ["infor"], "requests %r, expected one query" % names)
        check_nothing_installed(run)
        failed = False
    finally:
        run.close(failed)


def case_bad_pack(args, name):
    maker, codes = BAD_PACKS[name]
    swapped = name == "pack_swapped"
    run = Run(args, name, pack_maker=maker,
              substitute="install" if swapped else None)
    failed = True
    try:
        # The gallery's dialog and the installer's sit in the same place:
        # a reference drawn first gives the button's place, one for another
        # text is drawn after the installer's notice has gone.
        first = run.reference(MESSAGES["MsgUncompressFailed"])
        inst = run.start()
        click_install(run)
        h.wait_until(lambda: inst.notices() or inst._gone("notice shown: "),
                     240, "the extraction's notice")
        code = extraction_code(inst)
        check(code is not None and code != 0, "extraction code %r" % code)
        if codes is not None:
            check(code in codes, "extraction code %d, expected one of %r"
                  % (code, sorted(codes)))
        message = expected_extract_message(code)
        shot = h.capture_notice(inst, first)
        check(inst.notices() == [message], "notices logged %r, expected %r"
              % (inst.notices(), [message]))
        inst.wait_exit(60)
        reference = first if message == first.text else run.reference(message)
        diff = reference.differences(shot)
        check(diff <= h.NOTICE_STRAY_PIXELS, "the notice's message differs "
              "from %r in %d pixels" % (message, diff))
        check_ended_after_notice(run)
        outside = [p for p in files_below(run.prefix.roaming)
                   if not p.startswith(DIR_NAME + os.sep)]
        check(not outside, "files beside the install folder: %r" % outside)
        evil = [os.path.join(d, n) for d, _, f in
                os.walk(os.path.join(run.prefix.path, "drive_c"))
                for n in f if n == "evil.txt"]
        check(not evil, "evil.txt written: %r" % evil)
        check("installed" not in run.names(), "installed reported")
        check(run.prefix.reg_query(run.setup_key()) is None,
              "install values written")
        if swapped:
            check_swapped_pack(run)
        failed = False
    finally:
        run.close(failed)


def check_swapped_pack(run):
    """The substitute went out, was refused by its digest before anything
    of it was extracted or run, and is gone."""
    served = [r for r in pack_requests(run) if r.get("substituted")]
    check(served, "no substituted pack was served")
    check(run.installer.log_has("install pack refused: SHA-256"),
          "the refused pack not logged")
    marker = os.path.join(run.prefix.path, "drive_c",
                          run.server.server.SUBSTITUTE_MARKER)
    check(not os.path.exists(marker), "the substitute's program ran")
    installed = files_below(os.path.join(run.prefix.roaming, DIR_NAME))
    check(not installed, "files in the install folder: %r" % installed[:5])


def last_file_entry(pack, folder):
    """The last file of `pack` below `folder` in the archive's order (the
    files before it are extracted before it)."""
    out = subprocess.run([SEVEN, "l", "-slt", pack], check=True,
                         stdout=subprocess.PIPE).stdout.decode("utf-8")
    last = None
    for entry in out.split("\n\n"):
        fields = dict(line.split(" = ", 1) for line in entry.splitlines()
                      if " = " in line)
        if fields.get("Path", "").startswith(folder) and \
                not fields.get("Attributes", "").startswith("D"):
            last = fields["Path"]
    check(last, "no file below %s in %s" % (folder, pack))
    return os.path.normpath(last)


def case_locked_file(args):
    run = Run(args, "locked_file")
    failed = True
    try:
        previous = "C:\\PrevQiv"
        unix_prev = run.prefix.unix(previous)
        held_rel = last_file_entry(run.pack, "bin/")
        held = os.path.join(unix_prev, held_rel)
        os.makedirs(os.path.dirname(held))
        shutil.copyfile(os.path.join(run.tree, held_rel), held)
        with open(held, "ab") as f:
            f.write(b"previous installation")
        before = open(held, "rb").read()
        code, out = run.prefix.run("reg", "add", run.setup_key(), "/v",
                                   "InstallPath", "/d", previous, "/f",
                                   "/reg:64")
        check(code == 0, "reg add: %r" % out)
        holder_dir = run.prefix.unix("C:\\holder")
        os.makedirs(holder_dir)
        shutil.copyfile(os.path.join(run.build, "testing", "product",
                                     "QivVMHandle.exe"),
                        os.path.join(holder_dir, "filehold.exe"))
        holder = subprocess.Popen(
            [h.WINE_RUN, "C:\\holder\\filehold.exe",
             "-standin:hold:" + previous + "\\" + held_rel.replace("/", "\\")],
            env=run.prefix.env, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        record = os.path.join(holder_dir, "QivVMHandle_started.txt")
        h.wait_until(lambda: os.path.exists(record) or
                     holder.poll() is not None, 60, "the holder's start")
        check(holder.poll() is None, "the holder ended with %r"
              % holder.poll())
        message = MESSAGES["MsgCouldNotInstall"]
        reference = run.reference(message)
        inst = run.start()
        inst.wait_main_page(run.server, run.skin)
        inst.click("id_install")
        inst.hover_away()
        h.check_notice(inst, reference, timeout=240)
        check(extraction_code(inst) == 11, "extraction code %r"
              % extraction_code(inst))
        check_ended_after_notice(run)
        check(open(held, "rb").read() == before, "the held file changed")
        extracted = files_below(unix_prev)
        check(len(extracted) > 1, "nothing extracted before the held file: "
              "%r" % extracted)
        for rel in extracted:
            if rel != held_rel:
                check(h._same_bytes(os.path.join(run.tree, rel),
                                    os.path.join(unix_prev, rel)),
                      "%s differs from the pack" % rel)
        default_files = files_below(run.prefix.unix(run.default_dir)) \
            if os.path.isdir(run.prefix.unix(run.default_dir)) else []
        check(not default_files, "files in the default folder: %r"
              % default_files[:5])
        check("installed" not in run.names(), "installed reported")
        holder.kill()
        failed = False
    finally:
        run.close(failed)


def case_left_out(args, name):
    vm = "QIVVMa.exe" if h.runs_under_wow64(os.path.join(
        os.path.abspath(args.build), "app", "QivInstaller.exe")) \
        else "QIVVMx.exe"
    if name == "no_hypervisor":
        run = Run(args, name, pack_maker=lambda src, out: without_hypervisor(
            src, out, vm))
    else:
        run = Run(args, name, rc_junk=True)
    failed = True
    try:
        inst = run.start()
        click_install(run)
        until_complete(run)
        if name == "no_hypervisor":
            check_installed(run, missing=["qivvm/" + vm])
            check(inst.log_has("install vbox failed"),
                  "the failed hypervisor start not logged")
        else:
            check_installed(run)
            check(inst.log_has("Extract RCPack Failed"),
                  "the unusable resource pack not logged")
            check("rcpack" in run.names(), "the resource pack not fetched")
        close_complete_page(run)
        failed = False
    finally:
        run.close(failed)


def case_rc_pack_extracting(args):
    run = Run(args, "rc_pack_extracting", pack_maker=with_shared_big_file,
              rc_maker=shared_bin_rc_pack)
    failed = True
    try:
        server = run.server.server
        server.rc_pack_release.clear()
        inst = run.start()
        click_install(run)
        inst.wait_log("Start Extract File", 180)
        # Let go while the extraction writes into bin.
        server.rc_pack_release.set()
        mark(run, "resource pack let go at the extraction's start")
        until_complete(run)
        check(extraction_code(inst) == 0, "the extraction ended with %r"
              % extraction_code(inst))
        check_installed(run, pack_size=os.path.getsize(run.pack))
        shared = os.path.join(run.prefix.unix(run.default_dir), "bin",
                              SHARED_BIG)
        with open(shared, "rb") as f:
            check(f.read() == run.rc_big, "%s does not hold the resource "
                  "pack's bytes" % SHARED_BIG)
        lines = inst.log_lines()
        at = [i for i, l in enumerate(lines) if "Start Extract File" in l][0]
        unpacked = [i for i, l in enumerate(lines)
                    if "Extract RcPack success" in l]
        extracted = [i for i, l in enumerate(lines) if EXTRACT_CODE_LINE.search(l)]
        check(unpacked and extracted and at < extracted[0] < unpacked[0],
              "the resource pack was unpacked beside the extraction (log "
              "lines: extraction %d..%r, unpacking %r)" % (at, extracted,
                                                           unpacked))
        close_complete_page(run)
        failed = False
    finally:
        run.close(failed)


def case_install_link(args):
    """The install folder (the default root + "\\Qiv") is a link, planted
    by a normal user, to a victim folder outside it: the installer takes
    the folder as unusable (the notice for a folder that cannot take the
    installation) before anything is written; nothing lands in the victim,
    nothing is recorded."""
    run = Run(args, "install_link")
    failed = True
    try:
        victim = os.path.join(run.prefix.path, "drive_c", "victim")
        os.makedirs(victim)
        with open(os.path.join(victim, "keep.txt"), "wb") as f:
            f.write(b"keep\r\n")
        link = run.prefix.unix(run.default_dir)
        os.makedirs(os.path.dirname(link), exist_ok=True)
        os.symlink(victim, link)
        message = MESSAGES["MsgCouldNotInstall"]
        first = run.reference(message)
        inst = run.start()
        click_install(run)
        h.wait_until(lambda: inst.notices() or "installed" in run.names() or
                     inst._gone("notice shown: "), 240, "a notice")
        shot = h.capture_notice(inst, first)
        check(inst.notices() == [message], "notices logged %r, expected %r"
              % (inst.notices(), [message]))
        check(inst.log_has("install folder unusable, it passes a link"),
              "the link not logged")
        inst.wait_exit(60)
        diff = first.differences(shot)
        check(diff <= h.NOTICE_STRAY_PIXELS, "the notice's message differs "
              "from %r in %d pixels" % (message, diff))
        check(files_below(victim) == ["keep.txt"], "the victim folder holds "
              "%r" % files_below(victim)[:10])
        check("installed" not in run.names(), "installed reported")
        check(run.prefix.reg_query(run.setup_key()) is None,
              "install values written")
        failed = False
    finally:
        run.close(failed)


def main():
    cases = {}
    for names, run in ((NETWORK_FAULTS, case_network),
                       (PACKAGE_ANSWERS, case_answer),
                       (SIGNED_ANSWERS, case_signed_answer),
                       (BAD_PACKS, case_bad_pack),
                       (("no_hypervisor", "rc_not_zip"), case_left_out)):
        cases.update({name: (lambda args, run=run: run(args, args.case))
                      for name in names})
    cases["locked_file"] = case_locked_file
    cases["rc_pack_extracting"] = case_rc_pack_extracting
    cases["install_link"] = case_install_link
    return h.run_suite(cases)


if __name__ == "__main__":
    sys.exit(main())
