#!/usr/bin/env python3
"""The installer end to end: QivInstaller.exe runs under wine in a fresh
prefix against the local product server and is driven like a user
(testing/installer_harness.py has the pieces).

  installer_e2e_test.py --build BUILD_DIR --case NAME [--keep]

Install cases (one table, INSTALL_CASES; each clicks Install on the main
page or the custom page, waits for the complete page, reads back and
clicks Start):
  quick_en       default options: tree, 21 registry values, shortcuts,
                 audio component, hypervisor stand-in and its progress,
                 server order (query and probe before the click, one
                 "loadstart", four ranged parts, "loaded", "installed"),
                 signatures, launch, clean-up after exit
  custom         custom page: a typed bad path shows the red error and
                 disables Install, a good one enables it; autostart on,
                 desktop shortcut off; the tree under path + "\\" + dirName
  game_id        installer named "123_QivInstaller.exe": the game-center
                 query, and the emulator started with its parameters
  single_stream  the server answers the range probe with 200: one signed
                 stream downloads the pack
  rc_pack        the answer names a resource pack (testing/resource_pack.py)
                 and the install pack waits for its preload list: the two
                 preload packages after the four parts and before
                 "loaded", in bin\\preload; the game shortcut instead of the
                 emulator's; the emulator started with "-run:" + the
                 pack's launch target
  rc_pack_multi  the same with "needmulti" "true": the manager's desktop
                 shortcut as well
  rc_pack_missing the pack lists a third preload package the server does
                 not have (404): asked for once, left out, the other two
                 and the game shortcut as with rc_pack
  rc_pack_late   the resource pack is held back until the installation
                 waits for it: "Downloading apk file... Please wait" in
                 place of the installing line meanwhile; no preloads (their
                 list came too late), the pack applied all the same
  rc_pack_404, rc_pack_410
                 the server answers the resource pack 404 / 410: asked for
                 exactly once, left out (logged), no preloads, the standard
                 shortcuts and an empty launch argument
  rc_pack_403    the server answers the resource pack 403 for ever (an
                 expired token): retried while the no-progress limit runs
                 (shortened to STALL_LIMIT_MS by the test-only knob), then
                 left out as a 404 is (logged); the install completes with
                 the standard shortcuts
  preload_500    the first preload package is answered 500 for ever:
                 retried, then skipped as a 404 is (logged); the second
                 package, the game shortcut and the install as with rc_pack
  rc_pack_escape the pack lists a third preload package whose "name" is
                 "..\\..\\..\\escape.apk" (AppData\\escape.apk, where a
                 victim file waits): skipped and logged, never asked for,
                 the victim unchanged, nothing outside the preload folder;
                 the other two and the game shortcut as with rc_pack
  rc_target_space, rc_target_switch
                 the pack's launch target holds a blank ("games/star
                 quest.rcc"): the emulator and the game shortcut get it as
                 exactly one argument, in quotes; or it holds a switch of
                 its own ("x -installApkUrl:http://..."): refused and
                 logged, the emulator gets no argument at all and the
                 shortcut no "-run:"
  preload_blocked
                 the first preload package's file name is a folder, so its
                 file cannot be created: logged, never asked for, the
                 second one still fetched; the resource pack is then left
                 out (apkDownloadFailed): standard shortcuts, no
                 bin\preload, the complete page as usual
  rc_pack_swapped
                 the server serves another resource pack (a valid ZIP) in
                 place of the one whose digest the answer names: refused
                 (logged), never unpacked, no preloads; the install
                 completes with the standard shortcuts
  preload_swapped
                 the server serves other bytes in place of the first
                 preload package: refused (logged) and deleted, not in
                 bin\preload; the resource pack is then left out
                 (apkDownloadFailed) as with preload_blocked
  quick_zh       LC_ALL=zh_CN.UTF-8: the Chinese description (its Install
                 button's place, the Chinese language logged), the custom
                 page and back, the Chinese shortcut names in the start-menu
                 folder "泰维模拟器", the display name "Qiv模拟器"
  prev_install   a previous installation in C:\Games\Old Qiv (registry and
                 folder, an empty bin\KalmorVMS) and a stale backup pack in
                 the pack folder:
                 "Overwrite Install" on the button (its width against drawn
                 references), the custom link disabled and deaf; the stale
                 pack gone before the first download request; the tree in
                 the previous folder beside its old files although the
                 server sends a dirName
  stale_outside  the same, but the registered backup pack names a file
                 outside the pack folder (C:\Games\QivInsPack1000) and the
                 user's own classes name another: both stay, byte for byte
  old_data       the same with data in bin\KalmorVMS and the stand-in
                 emulator running from there: the old-data dialog (logged,
                 on screen); declining changes nothing (files, emulator,
                 stale pack, no request, the main page takes the next
                 click); accepting ends the emulator and removes the folder
                 before the first download request; the tree then installs
                 into the folder, re-created, with nothing old in it

Window cases:
  agreement      unticking the agreement disables Install and the custom
                 link (pixels) and they take no clicks; ticking enables both
  agreement_link the link opens the agreement window, a click closes it,
                 the main page is unchanged and takes clicks again
  agreement_text four times over: the agreement opened and closed by a
                 click on its text (at once, and after it began to scroll,
                 at different places); each time only the main window is
                 left and its page is as before, pixel for pixel; then
                 Install takes the click
  window         the banner drags the window; maximise (post_syscommand)
                 changes nothing; the minimise button minimises

Screenshots of each page go to BUILD_DIR/testing/e2e/<case>/ (with the
installer's output); --keep keeps the case's wine prefix.
"""
import hashlib
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installer_harness as h  # noqa: E402
import resource_pack  # noqa: E402
from installer_harness import Failure, check, log  # noqa: E402

# The no-progress limit of optional downloads in the cases that reach it
# (the installer's test-only knob; the product's limit is a minute).
STALL_LIMIT_MS = 5000

# A preload package the resource pack lists but the server does not have.
MISSING_PRELOAD = (("preload/star_missing.apk", "star_missing.apk", 5000),)
RC_MULTI_SETTINGS = resource_pack.SETTINGS + (("needmulti", "true"),)
# A preload package whose name climbs out of the preload folder: from
# %LOCALAPPDATA%\QivInsPackFileder\apkpack\ to AppData\escape.apk.
ESCAPE_PRELOAD = (("preload/escape.apk", "..\\..\\..\\escape.apk", 5000),)
ESCAPE_VICTIM = b"the user's own file, not the installer's\r\n"


def rc_settings(target):
    """The resource pack's settings with launch target `target`."""
    return tuple((k, target if k == "rccpathname" else v)
                 for k, v in resource_pack.SETTINGS)


SPACE_TARGET = "games/star quest.rcc"
SWITCH_TARGET = "x -installApkUrl:http://127.0.0.1:8888/files/evil.apk"

INSTALL_CASES = {
    # name: installer file name, custom page?, server without ranges,
    #       expected launch parameters (None: none), resource pack
    #       settings (None: no resource pack)
    "quick_en": dict(exe_name="QivInstaller.exe", custom=False,
                     no_ranges=False, game=None, rc=None),
    "custom": dict(exe_name="QivInstaller.exe", custom=True,
                   no_ranges=False, game=None, rc=None),
    "game_id": dict(exe_name="123_QivInstaller.exe", custom=False,
                    no_ranges=False, game="123", rc=None),
    "single_stream": dict(exe_name="QivInstaller.exe", custom=False,
                          no_ranges=True, game=None, rc=None),
    "rc_pack": dict(exe_name="QivInstaller.exe", custom=False,
                    no_ranges=False, game=None, rc=resource_pack.SETTINGS),
    "rc_pack_multi": dict(exe_name="QivInstaller.exe", custom=False,
                          no_ranges=False, game=None, rc=RC_MULTI_SETTINGS),
    "rc_pack_missing": dict(exe_name="QivInstaller.exe", custom=False,
                            no_ranges=False, game=None,
                            rc=resource_pack.SETTINGS, rc_missing=True),
    "rc_pack_late": dict(exe_name="QivInstaller.exe", custom=False,
                         no_ranges=False, game=None, rc=resource_pack.SETTINGS,
                         rc_late=True),
    "rc_pack_404": dict(exe_name="QivInstaller.exe", custom=False,
                        no_ranges=False, game=None, rc=resource_pack.SETTINGS,
                        rc_status=404),
    "rc_pack_410": dict(exe_name="QivInstaller.exe", custom=False,
                        no_ranges=False, game=None, rc=resource_pack.SETTINGS,
                        rc_status=410),
    "rc_pack_403": dict(exe_name="QivInstaller.exe", custom=False,
                        no_ranges=False, game=None, rc=resource_pack.SETTINGS,
                        rc_status=403),
    "preload_500": dict(exe_name="QivInstaller.exe", custom=False,
                        no_ranges=False, game=None, rc=resource_pack.SETTINGS,
                        preload_status=500),
    "rc_pack_escape": dict(exe_name="QivInstaller.exe", custom=False,
                           no_ranges=False, game=None,
                           rc=resource_pack.SETTINGS, rc_escape=True),
    "rc_target_space": dict(exe_name="QivInstaller.exe", custom=False,
                            no_ranges=False, game=None,
                            rc=rc_settings(SPACE_TARGET)),
    "rc_target_switch": dict(exe_name="QivInstaller.exe", custom=False,
                             no_ranges=False, game=None,
                             rc=rc_settings(SWITCH_TARGET)),
    "preload_blocked": dict(exe_name="QivInstaller.exe", custom=False,
                            no_ranges=False, game=None,
                            rc=resource_pack.SETTINGS, preload_blocked=True),
    "rc_pack_swapped": dict(exe_name="QivInstaller.exe", custom=False,
                            no_ranges=False, game=None,
                            rc=resource_pack.SETTINGS, substitute="rc"),
    "preload_swapped": dict(exe_name="QivInstaller.exe", custom=False,
                            no_ranges=False, game=None,
                            rc=resource_pack.SETTINGS, substitute="preload"),
    "quick_zh": dict(exe_name="QivInstaller.exe", custom=False,
                     no_ranges=False, game=None, rc=None, language="zh"),
    "prev_install": dict(exe_name="QivInstaller.exe", custom=False,
                         no_ranges=False, game=None, rc=None,
                         previous="plain"),
    "stale_outside": dict(exe_name="QivInstaller.exe", custom=False,
                          no_ranges=False, game=None, rc=None,
                          previous="stale_outside"),
    "old_data": dict(exe_name="QivInstaller.exe", custom=False,
                     no_ranges=False, game=None, rc=None, previous="old_data"),
}

CUSTOM_BAD_PATH = "C:\\Games\\Q*iv"
CUSTOM_PATH = "C:\\Games\\My Qiv"
DIR_NAME = "Qiv"  # the product server's "dirName"
VERSION = "3.5.1.0"


class Run:
    """One case's prefix, product server and installer."""

    def __init__(self, args, case, exe_name="QivInstaller.exe",
                 no_ranges=False, rc=None, rc_late=False, rc_missing=False,
                 rc_status=None, language="en", preload_status=None,
                 rc_escape=False, substitute=None):
        self.language = language
        self.build = os.path.abspath(args.build)
        self.skin = os.path.join(self.build, "resources", "skin")
        self.work = os.path.join(self.build, "testing", "e2e", case)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.keep = args.keep
        self.pack, self.tree = h.ensure_pack(self.build)
        self.prefix = h.Prefix(self.build, case)
        packs = os.path.dirname(self.pack)
        self.rc = None
        self.rc_missing = []
        self.rc_escape = []
        if rc is not None:
            # A packs folder of the case's own: the shared one must not
            # offer a resource pack to the other cases.
            packs = os.path.join(self.work, "packs")
            os.makedirs(packs)
            try:
                os.link(self.pack, os.path.join(packs, "QivPack.7z"))
            except OSError:
                shutil.copyfile(self.pack, os.path.join(packs, "QivPack.7z"))
            preloads = resource_pack.PRELOADS + (
                MISSING_PRELOAD if rc_missing else ()) + (
                ESCAPE_PRELOAD if rc_escape else ())
            rc = tuple((k, str(len(preloads)) if k == "apkcount" else v)
                       for k, v in rc)
            # A launch target that is refused names no file of the pack.
            self.rc = resource_pack.make_resource_pack(
                packs, settings=rc, preloads=preloads,
                launch_file=launch_target_used(rc))
            # The escaping package is there on the server: only its name
            # keeps it out.
            self.rc_escape = ["/files/" + url for url, _, _ in
                              (ESCAPE_PRELOAD if rc_escape else ())]
            self.rc["preloads"] = [p for p in self.rc["preloads"]
                                   if "/files/" + p["url"] not in
                                   self.rc_escape]
            # The server does not have what the case lists as missing.
            for url, _, _ in (MISSING_PRELOAD if rc_missing else ()):
                os.remove(os.path.join(packs, *url.split("/")))
            self.rc_missing = ["/files/" + url for url, _, _ in
                               (MISSING_PRELOAD if rc_missing else ())]
            self.rc["preloads"] = [p for p in self.rc["preloads"]
                                   if "/files/" + p["url"] not in
                                   self.rc_missing]
        # A preload package the server refuses for ever (a status other
        # than 404/410): left out once the no-progress limit has passed.
        self.rc_refused = {}
        if preload_status:
            url = "/files/" + self.rc["preloads"][0]["url"]
            self.rc_refused[url] = preload_status
            self.rc["preloads"] = self.rc["preloads"][1:]
        # The knob that shortens that limit, for the cases that reach it.
        self.stall_knob = bool(preload_status) or bool(
            rc_status and rc_status not in (404, 410))
        # With a resource pack the install pack's parts past byte 0 wait
        # until the installer logged its preload list (released by hand);
        # a refused pack never gives one.
        self.holds_for_list = bool(self.rc) and not rc_late and \
            not rc_status and substitute != "rc"
        self.server = h.Server(packs,
                               os.path.join(self.work, "requests.jsonl"),
                               ignore_ranges=no_ranges,
                               rc_pack=self.rc["name"] if self.rc else None,
                               hold_install_pack="by-hand"
                               if self.holds_for_list else False,
                               rc_pack_status=rc_status,
                               preload_status=self.rc_refused,
                               substitute=substitute)
        if rc_late:
            # The pack comes only when the installation waits for it.
            self.server.server.rc_pack_release.clear()
        self.installer = None
        self.exe_name = exe_name
        self.wow64 = h.runs_under_wow64(os.path.join(self.build, "app",
                                                     "QivInstaller.exe"),
                                        self.prefix)

    def start(self):
        env = {"QIV_TEST_STALL_LIMIT_MS": str(STALL_LIMIT_MS)} \
            if self.stall_knob else None
        self.installer = h.Installer(self.build, self.prefix, self.work,
                                     self.exe_name, language=self.language,
                                     extra_env=env)
        return self.installer

    def main_page(self):
        """Waits for the main page after the opening animation: the window
        at its size, the banner painted and the package query sent (the
        window-shown step sends it), and returns its screenshot."""
        return self.installer.wait_main_page(self.server, self.skin)

    def registry_of(self, key):
        """reg_query in the case's language: the console code page of the
        Chinese system is 936."""
        if self.language != "zh":
            return self.prefix.reg_query(key)
        return self.prefix.reg_query(key, env=h.LANGUAGES["zh"][0],
                                     encoding="gbk")

    def close(self, failed):
        h.end_run(self.installer, self.server, self.prefix,
                  self.keep or failed)


# -- checks ------------------------------------------------------------------

def registry_prefix(wow64):
    return "HKLM\\SOFTWARE\\" + ("Wow6432Node\\" if wow64 else "")


def expected_registry(install_dir, pack_path, pack_size, wow64,
                      chinese=False):
    """The 21 values of the install as (key, value name, data); "" names
    the unnamed value. wow64: the installer runs under WoW64 (a 32-bit
    installer on 64-bit Windows), so its machine keys are under
    Wow6432Node. chinese: the Chinese interface's display name."""
    bin_dir = install_dir + "\\bin\\"
    setup = registry_prefix(wow64) + r"FelcoraOnline\SetupInfo"
    uninstall = registry_prefix(wow64) + (
        r"Microsoft\Windows\CurrentVersion\Uninstall\Qiv")
    return [
        (setup, "InstallPath", install_dir),
        (setup, "unInstallPath", install_dir),
        (r"HKCR\Qiv", "", "URL:Qiv Protocol"),
        (r"HKCR\Qiv", "URL Protocol", ""),
        (r"HKCR\Qiv\DefaultIcon", "", "Qiv.exe"),
        (r"HKCR\Qiv\shell", "", ""),
        (r"HKCR\Qiv\shell\open", "", ""),
        (r"HKCR\Qiv\shell\open\command", "",
         '"%sQiv.exe" "%%1" "%%2" "%%3"' % bin_dir),
        (r"HKCR\.apk", "", "Qiv.apk"),
        (r"HKCR\Qiv.apk", "", "Qiv.apk"),
        (r"HKCR\Qiv.apk\DefaultIcon", "", bin_dir + "apk.ico"),
        (r"HKCR\Qiv.apk\shell", "", ""),
        (r"HKCR\Qiv.apk\shell\open", "", ""),
        (r"HKCR\Qiv.apk\shell\open\command", "",
         '"' + bin_dir + 'Qiv.exe" "-apk:%1"'),
        (uninstall, "UninstallString", '"%sQiv_unload.exe"' % bin_dir),
        (uninstall, "DisplayIcon", bin_dir + "Qiv_unload.exe"),
        (uninstall, "DisplayVersion", VERSION),
        (uninstall, "DisplayName",
         "Qiv模拟器" if chinese else "Qiv APP Player"),
        (uninstall, "Publisher", "Felcora Technology Co. Ltd."),
        (BACKUP_KEY, "backup", pack_path),
        (BACKUP_KEY, "backupsize", str(pack_size)),
    ]


RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"


def read_registry(reader, keys):
    """{key: reader(key)} for each key (reader: Prefix.reg_query or
    Run.registry_of)."""
    values = {}
    for key in keys:
        values[key] = reader(key)
    return values


def check_registry(run, install_dir, pack_size, wow64):
    """Checks the 21 values; returns them for printing."""
    backup = run.prefix.reg_query(BACKUP_KEY) or {}
    pack_path = backup.get("backup", "")
    check(re.fullmatch(r"C:\\users\\[^\\]+\\AppData\\Local\\QivInsPackFileder"
                       r"\\QivInsPack[0-9]+", pack_path, re.I),
          "backup pack value %r" % pack_path)
    table = expected_registry(install_dir, pack_path, pack_size, wow64,
                              run.language == "zh")
    read = read_registry(run.registry_of, sorted({k for k, _, _ in table}))
    wrong = []
    for key, name, data in table:
        got = (read.get(key) or {}).get(name)
        if got != data:
            wrong.append("%s [%s] = %r, expected %r" % (
                key, name or "(default)", got, data))
    check(not wrong, "registry: " + "; ".join(wrong))
    return [(k, n, (read.get(k) or {}).get(n)) for k, n, _ in table]


request_names = h.request_names
parse_range = h.parse_range


def check_server(requests, before_click, pack_size, single_stream, game):
    """The order and content of the requests; before_click: how many had
    arrived when Install was clicked."""
    names = request_names(requests)
    refused = [r for r in requests if r["verdict"] == "refused"]
    check(not refused, "refused requests: %r" % refused)
    api = [r for r in requests if h.request_name(r) in
           ("infor", "loadstart", "loaded", "installed", "loadcancel",
            "diagnose")]
    check(all(r["verdict"] == "accepted" for r in api),
          "API requests not all verified: %r" % api)
    first = names[:before_click]
    wanted_first = ["infor", "pack"] + (["game"] if game else [])
    check(sorted(first) == sorted(wanted_first) and first[0] == "infor",
          "before the click: %r, expected query and probe%s" % (
              first, " and the game-center query" if game else ""))
    after = requests[before_click:]
    after_names = names[before_click:]
    check(after_names.count("loadstart") == 1, "loadstart: %r" % after_names)
    check("diagnose" not in names, "a diagnose report: %r" % names)
    # A resource pack later than the install comes between the two.
    check([n for n in after_names if n != "rcpack"][-2:] ==
          ["loaded", "installed"],
          "the last requests: %r, expected loaded, installed" % after_names)
    packs = [r for r in after if h.request_name(r) == "pack"]
    last_pack = max(i for i, r in enumerate(after)
                    if h.request_name(r) == "pack")
    check(after_names.index("loaded") > last_pack,
          "loaded before the last pack request: %r" % after_names)
    if single_stream:
        check(len(packs) == 1, "single stream: %d pack requests" % len(packs))
        check("?" in packs[0]["target"] and packs[0]["verdict"] == "accepted"
              and packs[0]["status"] == 200,
              "single stream request %r" % packs[0])
    else:
        check(len(packs) == 4, "four parts: %d pack requests (%r)" % (
            len(packs), [p.get("range") for p in packs]))
        spans = sorted(parse_range(p.get("range")) or (None, None)
                       for p in packs)
        check(all(p["status"] == 206 for p in packs),
              "part answers: %r" % [p["status"] for p in packs])
        edge = 0
        for begin, end in spans:
            check(begin == edge, "parts %r do not cover the pack" % spans)
            edge = end if end is not None else pack_size
        check(edge == pack_size, "parts %r end at %d of %d" % (
            spans, edge, pack_size))
    if game:
        games = [r for r in requests if h.request_name(r) == "game"]
        check(len(games) == 1 and games[0]["target"] ==
              "/games/simulator/" + game, "game-center query: %r" % games)
    else:
        check("game" not in names, "a game-center query: %r" % names)


# Shortcut names and the start-menu folder of each language: emulator,
# manager, uninstaller, folder.
LINK_NAMES = {
    "en": ("Qiv.lnk", "Stage-Deck.lnk", "Qiv_unload.lnk", "Qiv"),
    "zh": ("泰维模拟器.lnk", "泰维多开器.lnk", "泰维卸载器.lnk", "泰维模拟器"),
}


def check_links(prefix, install_dir, desktop, language="en"):
    exe = install_dir + "\\bin\\Qiv.exe"
    unload = install_dir + "\\bin\\Qiv_unload.exe"
    main, multi, uninstall, folder = LINK_NAMES[language]
    menu = os.path.join(prefix.start_menu, folder)
    found = {
        "desktop": h.list_links(prefix.desktop),
        "start menu": h.list_links(menu),
        "taskbar": h.list_links(prefix.taskbar),
    }
    # Without a resource pack of its own shortcuts, the desktop option
    # makes the emulator's and the multi-instance manager's shortcuts.
    check(found["desktop"] == (sorted([main, multi]) if desktop else []),
          "desktop links %r" % found["desktop"])
    check(found["start menu"] == sorted([main, uninstall]),
          "start-menu links %r in %s" % (found["start menu"], folder))
    check(found["taskbar"] == [], "taskbar links %r" % found["taskbar"])
    targets = [(os.path.join(menu, main), exe),
               (os.path.join(menu, uninstall), unload)]
    if desktop:
        targets.append((os.path.join(prefix.desktop, main), exe))
        targets.append((os.path.join(prefix.desktop, multi),
                        install_dir + "\\bin\\Stagehand.exe"))
    for link, target in targets:
        check(h.link_target_in(link, target), "%s does not point at %s" % (
            link, target))
    return found


RC_SHORTCUT = "Star Quest.lnk"
RC_TARGET = "games/star_quest.rcc"


def launch_target_used(settings):
    """Whether the installer passes the pack's launch target on: a target
    that adds a switch of its own is refused."""
    return dict(settings).get("rccpathname") != SWITCH_TARGET


def run_argument(settings):
    """The launch argument as the emulator must read it back (None: no
    argument at all)."""
    if not launch_target_used(settings):
        return None
    return "-run:" + dict(settings)["rccpathname"]


def split_command_line(line):
    """The arguments of a Windows command line as CommandLineToArgvW reads
    them (program name first; 2n backslashes before a quote give n, 2n+1
    give n and a literal quote)."""
    args, current, quoted, has_arg, i = [], "", False, False, 0
    while i < len(line):
        c = line[i]
        if c == "\\":
            n = 0
            while i < len(line) and line[i] == "\\":
                n += 1
                i += 1
            if i < len(line) and line[i] == '"':
                current += "\\" * (n // 2)
                if n % 2:
                    current += '"'
                    i += 1
            else:
                current += "\\" * n
            has_arg = True
            continue
        if c == '"':
            quoted = not quoted
            has_arg = True
        elif c in " \t" and not quoted:
            if has_arg:
                args.append(current)
            current, has_arg = "", False
        else:
            current += c
            has_arg = True
        i += 1
    if has_arg:
        args.append(current)
    return args


def check_rc_links(prefix, install_dir, multi, settings=None):
    """The resource pack's game shortcut instead of the emulator's."""
    bin_dir = install_dir + "\\bin"
    found = {
        "desktop": h.list_links(prefix.desktop),
        "start menu": h.list_links(os.path.join(prefix.start_menu, "Qiv")),
        "taskbar": h.list_links(prefix.taskbar),
    }
    wanted_desktop = sorted([RC_SHORTCUT] + (["Stage-Deck.lnk"] if multi
                                             else []))
    check(found["desktop"] == wanted_desktop, "desktop links %r, expected %r"
          % (found["desktop"], wanted_desktop))
    check(found["start menu"] == ["Qiv_unload.lnk", RC_SHORTCUT],
          "start-menu links %r" % found["start menu"])
    check(found["taskbar"] == [], "taskbar links %r" % found["taskbar"])
    for link in (os.path.join(prefix.desktop, RC_SHORTCUT),
                 os.path.join(prefix.start_menu, "Qiv", RC_SHORTCUT)):
        argument = run_argument(settings or resource_pack.SETTINGS)
        for text in (bin_dir + "\\Qiv.exe", argument,
                     bin_dir + "\\star_quest.ico"):
            if text is not None:
                check(h.link_target_in(link, text), "%s does not hold %r" % (
                    link, text))
        if argument is None:
            check(not h.link_target_in(link, "-run:"),
                  "%s holds a launch argument" % link)
    check(h.link_target_in(os.path.join(prefix.start_menu, "Qiv",
                                        "Qiv_unload.lnk"),
                           bin_dir + "\\Qiv_unload.exe"),
          "Qiv_unload.lnk does not point at the uninstaller")
    if multi:
        check(h.link_target_in(os.path.join(prefix.desktop, "Stage-Deck.lnk"),
                               bin_dir + "\\Stagehand.exe"),
              "Stage-Deck.lnk does not point at the manager")
    return found


def check_preloads(run, unix_dir):
    """Both preload packages, whole, in bin\\preload; apkpack gone; the
    server saw them after the four parts and before "loaded"."""
    for package in run.rc["preloads"]:
        path = os.path.join(unix_dir, "bin", "preload", package["name"])
        check(os.path.isfile(path), "preload %s missing" % package["name"])
        with open(path, "rb") as f:
            digest = hashlib.md5(f.read()).hexdigest()
        check(digest == package["md5"], "preload %s differs" %
              package["name"])
    check(not os.path.exists(os.path.join(run.prefix.download_folder,
                                          "apkpack")),
          "the download folder's apkpack is still there")
    requests = run.server.requests
    names = request_names(requests)
    last_pack = max(i for i, n in enumerate(names) if n == "pack")
    loaded = names.index("loaded")
    preloads = [(i, r["target"].split("?")[0], r["status"])
                for i, r in enumerate(requests) if names[i] == "preload"]
    wanted = {"/files/" + p["url"] for p in run.rc["preloads"]}
    wanted |= set(run.rc_missing) | set(run.rc_refused)
    check(not {t for _, t, _ in preloads} & set(run.rc_escape),
          "a preload package with a name outside its folder was fetched: %r"
          % preloads)
    check({t for _, t, _ in preloads} == wanted, "preload requests %r, "
          "expected %r" % (preloads, sorted(wanted)))
    check(all(last_pack < i < loaded for i, _, _ in preloads),
          "preload requests %r not between the last part (%d) and "
          "loaded (%d): %r" % (preloads, last_pack, loaded, names))
    check(all(s in (200, 206) for _, t, s in preloads
              if t not in run.rc_missing and t not in run.rc_refused),
          "preload answers %r" % preloads)
    # A package refused for ever is asked again (the refusals are no
    # progress), then left out as a missing one is; the next one comes.
    for refused, status in run.rc_refused.items():
        asked = [s for _, t, s in preloads if t == refused]
        check(len(asked) >= 2 and set(asked) == {status}, "%s asked for %r"
              % (refused, asked))
        name = refused.rsplit("/", 1)[1]
        check(not os.path.exists(os.path.join(
            run.prefix.unix(run.install_dir), "bin", "preload", name)),
            "%s installed" % refused)
        check(run.installer.log_has("apk0 made no progress for"),
              "the left-out package not logged")
    # A package the server does not have is asked for once, not retried.
    for missing in run.rc_missing:
        asked = [s for _, t, s in preloads if t == missing]
        check(asked == [404], "%s asked for %r" % (missing, asked))
        check(not os.path.exists(os.path.join(
            run.prefix.unix(run.install_dir), "bin", "preload",
            missing.rsplit("/", 1)[1])), "%s installed" % missing)


def rc_extra_files(run, late):
    """What the resource pack adds to the installed tree (no preloads when
    it came late)."""
    settings = dict(run.rc_settings)
    extra = ["bin/conf.ini", "bin/" + settings["iconame"]]
    if launch_target_used(run.rc_settings):
        extra.append("bin/" + settings["rccpathname"])
    if not late:
        extra += ["bin/preload/" + p["name"] for p in run.rc["preloads"]]
    return extra


def waiting_for_rc(image):
    """The download page's text line shows the download text where the
    installing text was: nothing white left of the download line's start
    (the installing line starts 60 pixels further left), text right of
    it."""
    x, y = h.PANEL[0], h.PANEL[1] + 28
    installing_only = image.bright_pixels((x + 90, y, 55, 29), 230)
    downloading = image.bright_pixels((x + 150, y, 280, 29), 230)
    return installing_only == 0 and downloading >= 40


def launch_params(game, rc=None):
    if rc:
        argument = run_argument(rc)
        if argument is None:
            return ""
        return '"%s"' % argument if " " in argument else argument
    if not game:
        return ""
    return ("-activityName:com.qiv.game%s.MainActivity "
            "-installApkUrl:http://127.0.0.1:%d/files/game%s.apk "
            "-packageUrl:com.qiv.game%s" % (game, h.WEB_PORT, game, game))


# -- the install cases -------------------------------------------------------

def custom_page(run):
    """Opens the custom page, types a bad and then a good path, sets the
    options (autostart on, desktop shortcut off); returns the folder."""
    inst = run.installer
    inst.click("id_userinstall")
    inst.wait_size(h.CUSTOM_SIZE)
    inst.hover_away()
    image = inst.wait_shot(
        "page_custom", lambda im: h.button_is(im, "id_btn_installnow",
                                              h.INSTALL_NORMAL), 30,
        "the custom page with Install enabled")
    edit = h.CONTROLS["id_edit_installpath"]
    back = image.count_close(edit, (34, 36, 43), 2)
    check(back > edit[2] * edit[3] // 4, "the install-path edit is not on "
          "the custom page (%d pixels of its background)" % back)
    check(h.red_pixels(image, "id_static_patherror") == 0,
          "the default folder shows the path error")
    for path, bad in ((CUSTOM_BAD_PATH, True), (CUSTOM_PATH, False)):
        type_path(inst, path)
        inst.hover_away()
        wanted = h.INSTALL_DISABLED if bad else h.INSTALL_NORMAL

        def shows(im, wanted=wanted, bad=bad):
            return h.button_is(im, "id_btn_installnow", wanted) and \
                (h.red_pixels(im, "id_static_patherror") >= 20) == bad
        inst.wait_shot("page_custom_%s" % ("bad" if bad else "good"), shows,
                       15, "path %r: %s" % (path, "red error, Install "
                                            "disabled" if bad else
                                            "no error, Install enabled"))
    close_edit(inst)
    toggle(inst, "id_checkbox_autorun", True)
    toggle(inst, "id_checkbox_shortcut", False)
    inst.hover_away()
    inst.wait_shot("page_custom_options", lambda im: h.check_mark(
        im, "id_checkbox_autorun") and not h.check_mark(
        im, "id_checkbox_shortcut") and h.check_mark(
        im, "id_checkbox_easymenu"), 15,
        "autostart ticked, desktop shortcut unticked")
    return CUSTOM_PATH


def type_path(inst, path):
    """Replaces the text of the install-path edit with `path`. Keys are
    sent 100 ms apart: wine's EDIT drops keys that come faster."""
    inst.click("id_edit_installpath")
    inst.wait(lambda: edit_popups(inst), 15, "the edit's popup")
    h.xdotool("key", "--delay", "100", "ctrl+a", "BackSpace")
    h.xdotool("type", "--delay", "100", path)


def edit_popups(inst):
    """The layered edit's popup windows (a real EDIT over the text box)."""
    found = []
    for xid in h.find_windows(inst.exe_name):
        rect = h.window_rect(xid)
        if rect and rect[2] - rect[0] < 300 and rect[3] - rect[1] < 40:
            found.append(xid)
    return found


def close_edit(inst):
    """Clicks beside the edit (on the "Location" label) until its popup
    has closed and handed its text back: with no window manager the first
    click may only take the focus back to the main window."""
    for clicks in range(1, 5):
        h.click(inst.refresh_rect(), 40, h.PANEL[1] + 40)
        try:
            h.wait_until(lambda: not edit_popups(inst), 5, "")
            h.log("the edit's popup closed after %d click(s) beside it"
                  % clicks)
            return
        except Failure:
            pass
    raise Failure("the edit's popup stays open after clicks beside it")


def toggle(inst, control, wanted):
    """One click on a check box; it must then show `wanted`."""
    inst.click(control)
    inst.hover_away()
    inst.wait_shot("page_custom_" + control, lambda im: h.check_mark(
        im, control) == wanted, 15, "%s %s" % (
        control, "ticked" if wanted else "unticked"))


# A previous installation somewhere else than the default folder + dirName,
# and the stale install pack an earlier run recorded.
PREV_DIR = "C:\\Games\\Old Qiv"
# A file the registry names as the backup pack but that is no file of the
# pack folder, and one only the user's own classes name.
OUTSIDE_PACK = "C:\\Games\\QivInsPack1000"
USER_CLASSES_PACK = "C:\\Games\\QivInsPack2000"
BACKUP_KEY = r"HKLM\SOFTWARE\Classes\RegNodMore.01lx"


def stale_pack(run):
    """The stale backup pack of the case: in the pack folder, or outside it
    for stale_outside."""
    if run.previous == "stale_outside":
        return OUTSIDE_PACK
    return run.prefix.windows(os.path.join(run.prefix.download_folder,
                                           "QivInsPack1000"))
OLD_MARKER = "bin/old_marker.txt"
OLD_DATA = "bin/KalmorVMS/disk0.img"


def seed_previous(run, old_data):
    """The registry and folders of a previous installation in PREV_DIR (its
    data in bin\\KalmorVMS when `old_data`) and a stale backup pack; with
    old data a stand-in emulator runs from the previous folder."""
    prefix = run.prefix
    unix_prev = prefix.unix(PREV_DIR)
    for rel, size in ((OLD_MARKER, 100),) + (((OLD_DATA, 5000),)
                                              if old_data else ()):
        path = os.path.join(unix_prev, *rel.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(b"o" * size)
    if not old_data:
        # An empty data folder counts as no data.
        os.makedirs(os.path.join(unix_prev, "bin", "KalmorVMS"))
    stale = prefix.unix(stale_pack(run))
    os.makedirs(os.path.dirname(stale), exist_ok=True)
    with open(stale, "wb") as f:
        f.write(b"s" * 4096)
    prefix.reg_set(registry_prefix(run.wow64) + r"FelcoraOnline\SetupInfo",
                   "InstallPath", PREV_DIR)
    prefix.reg_set(BACKUP_KEY, "backup", stale_pack(run))
    prefix.reg_set(BACKUP_KEY, "backupsize", "4096")
    if run.previous == "stale_outside":
        # What any user may write: their own classes, which Windows merges
        # into HKEY_CLASSES_ROOT (wine does not).
        with open(prefix.unix(USER_CLASSES_PACK), "wb") as f:
            f.write(b"u" * 4096)
        prefix.reg_set(r"HKCU\Software\Classes\RegNodMore.01lx", "backup",
                       USER_CLASSES_PACK)
        prefix.reg_set(r"HKCU\Software\Classes\RegNodMore.01lx",
                       "backupsize", "4096")
    run.emulator = None
    if old_data:
        exe = os.path.join(unix_prev, "bin", "Qiv.exe")
        shutil.copyfile(os.path.join(run.build, "testing", "product",
                                     "Qiv.exe"), exe)
        run.emulator = subprocess.Popen(
            [h.WINE_RUN, h.winpath(exe), "-standin:stay"], env=prefix.env,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        record = os.path.join(unix_prev, "bin", "qiv_launch.txt")
        h.wait_until(lambda: os.path.exists(record), 60,
                     "the stand-in emulator running from the previous folder")
    # What each pack request finds on this machine when it arrives.
    run.at_pack = []

    def look(path, range_header):
        run.at_pack.append({
            "range": range_header,
            "stale": os.path.exists(prefix.unix(stale_pack(run))),
            # The previous installation's files (its folder itself is made
            # again, empty, as the download begins).
            "prev": os.path.exists(os.path.join(unix_prev,
                                                *OLD_MARKER.split("/"))),
            "emulator": run.emulator is not None and
            run.emulator.poll() is None})
    run.server.server.before_pack = look


def old_data_dialogs(inst):
    return [x for x in h.find_windows(inst.exe_name)
            if (lambda r: r and (r[2] - r[0], r[3] - r[1]) == h.DIALOG_SIZE)(
                h.window_rect(x))]


DIALOG_CLOSE = (382 - 33 + 5, 21 + 6)
DIALOG_YES = (201 + 42, 152 + 14)
DIALOG_TIP2 = (41, 86, 300, 92)


def old_data_dialog(run, name):
    """Clicks Install and waits for the old-data dialog: logged, on the
    display with its text; returns its rectangle."""
    inst = run.installer
    shown = len([n for n in inst.log_lines()
                 if "dialog shown: old-data " in n])
    inst.click("id_install")
    inst.wait(lambda: len([n for n in inst.log_lines()
                           if "dialog shown: old-data " in n]) > shown,
              30, "the old-data dialog logged")
    check(any("dialog shown: old-data " + OLD_DATA_TEXT in n
              for n in inst.log_lines()), "old-data dialog text: %r" % [
        n for n in inst.log_lines() if "dialog shown" in n])
    frames = inst.wait(lambda: old_data_dialogs(inst), 30,
                       "the old-data dialog on the display")
    rect = h.window_rect(frames[0])
    path = os.path.join(inst.work, name + ".png")
    h.wait_until(lambda: h.screenshot(rect, path).bright_pixels(
        DIALOG_TIP2) > 150, 15, "the old-data dialog's text")
    inst.shots.append(path)
    return rect


OLD_DATA_TEXT = ("This install will delete all previous apps and data. "
                 "To backup your data")


def decline_old_data(run, image_before):
    """Declines the dialog (its close button): nothing changes, and the
    main page takes another click."""
    inst = run.installer
    rect = old_data_dialog(run, "dialog_old_data")
    requests_before = len(run.server.requests)
    h.click(rect, *DIALOG_CLOSE)
    inst.wait(lambda: not old_data_dialogs(inst), 30,
              "the old-data dialog closing")
    inst.wait_log("User click Cancel delete old data", 30)
    inst.hover_away()
    image = inst.wait_shot("page_main_declined", lambda im: h.button_is(
        im, "id_install", h.INSTALL_NORMAL), 15, "the main page again")
    unix_prev = run.prefix.unix(PREV_DIR)
    check(inst.pages() == ["id_panel_main"], "pages after declining: %r"
          % inst.pages())
    check(h.caption_width(image, "id_install") ==
          h.caption_width(image_before, "id_install"),
          "the Install caption changed after declining")
    for rel in (OLD_MARKER, OLD_DATA, "bin/Qiv.exe"):
        check(os.path.isfile(os.path.join(unix_prev, *rel.split("/"))),
              "%s gone after declining" % rel)
    check(os.path.exists(run.prefix.unix(stale_pack(run))),
          "the stale backup pack was deleted after declining")
    check(run.emulator.poll() is None, "the emulator ended after declining")
    check(not inst.log_has("User click delete old data") and
          not inst.log_has("User click to install immediately"),
          "the installation went on after declining")
    later = request_names(run.server.requests[requests_before:])
    check(not later, "requests after declining: %r" % later)


def accept_old_data(run):
    inst = run.installer
    rect = old_data_dialog(run, "dialog_old_data_again")
    h.click(rect, *DIALOG_YES)
    inst.wait_log("User click delete old data", 60)


def check_overwrite_page(run, image):
    """The main page of an installation over a previous one: "Overwrite
    Install" on the button (its caption against drawn references) and the
    custom link disabled."""
    inst = run.installer
    width = h.caption_width(image, "id_install")
    overwrite = h.reference_caption(
        "Overwrite Install", os.path.join(run.work, "ref_overwrite.png"))
    plain = h.reference_caption("Install",
                                os.path.join(run.work, "ref_install.png"))
    # The compare tells the two captions apart at all.
    check(not h.caption_matches(plain, overwrite),
          "references too close: %d and %d" % (plain, overwrite))
    check(h.caption_matches(width, overwrite) and
          not h.caption_matches(width, plain),
          "Install caption %d pixels wide: drawn \"Overwrite Install\" is "
          "%d, \"Install\" %d" % (width, overwrite, plain))
    log("caption %d pixels, references %d (Overwrite Install) and %d "
        "(Install)" % (width, overwrite, plain))
    cyan = h.cyan_pixels(image, "id_userinstall")
    check(cyan < 5, "custom link not disabled: %d cyan pixels" % cyan)
    inst.click("id_userinstall")
    inst.hover_away()
    after = inst.shot("page_main_custom_clicked")
    check(inst.size() == h.WINDOW_SIZE and
          inst.pages() == ["id_panel_main"] and
          h.button_is(after, "id_install", h.INSTALL_NORMAL),
          "the disabled custom link took the click (pages %r)"
          % inst.pages())


def check_previous_gone_first(run, before_click):
    """What the first pack request after the click found: the stale backup
    pack deleted; with old data the previous folder removed and the
    emulator ended, which all were there at the range probe."""
    seen = run.at_pack
    check(len(seen) > before_click, "no pack request after the click")
    probe, first = seen[0], seen[before_click]
    check(probe["stale"] and probe["prev"],
          "at the range probe: %r" % probe)
    if run.previous == "stale_outside":
        check(first["stale"], "a file outside the pack folder was deleted "
              "as the stale backup pack")
    else:
        check(not first["stale"], "the stale backup pack was still there at "
              "the first download request")
    if run.emulator is not None:
        check(probe["emulator"], "the emulator did not run at the probe")
        check(not first["prev"], "the previous installation's files were "
              "still there at the first download request")
        check(not first["emulator"], "the emulator still ran at the first "
              "download request")


def visit_custom_page(run):
    """Opens the custom page for its screenshot and goes back."""
    inst = run.installer
    inst.click("id_userinstall")
    inst.wait_size(h.CUSTOM_SIZE)
    inst.hover_away()
    inst.wait_shot("page_custom", lambda im: h.button_is(
        im, "id_btn_installnow", h.INSTALL_NORMAL, inst.controls), 30,
        "the custom page")
    inst.click("id_btn_backmain")
    inst.wait_size(h.WINDOW_SIZE)
    inst.hover_away()
    return inst.wait_shot("page_main_back", lambda im: h.button_is(
        im, "id_install", h.INSTALL_NORMAL, inst.controls), 30,
        "the main page after Back")


def check_chinese_page(run, image):
    """The Chinese description: its narrower Install button, not the
    English one, and the Chinese language logged."""
    inst = run.installer
    zh = h.CONTROLS_ZH["id_install"]
    en = h.CONTROLS["id_install"]
    check(h.button_is(image, "id_install", h.INSTALL_NORMAL, h.CONTROLS_ZH)
          and not close_to_button(image.pixel(en[0] + 3, en[1] + en[3] // 2))
          and not close_to_button(image.pixel(en[0] + en[2] - 4,
                                              en[1] + en[3] // 2)),
          "the Install button is not the Chinese description's (%d..%d)"
          % (zh[0], zh[0] + zh[2]))
    check(inst.log_has("OS language:2052"), "the installer did not log the "
          "Chinese system language: %s" % inst.log_tail())


def close_to_button(colour):
    return h.close_to(colour, h.INSTALL_NORMAL, 8)


def block_first_preload(run):
    """Makes the first preload package's file name a folder in apkpack, so
    that its file cannot be created."""
    name = run.rc["preloads"][0]["name"]
    folder = os.path.join(run.prefix.download_folder, "apkpack", name)
    run.installer.wait(lambda: os.path.isdir(os.path.dirname(folder)), 60,
                       "the apkpack folder")
    os.makedirs(folder)
    return name


def run_install(args, name, exe_name, custom, no_ranges, game, rc,
                rc_late=False, rc_missing=False, rc_status=None,
                preload_blocked=False, language="en", previous=None,
                preload_status=None, rc_escape=False, substitute=None):
    run = Run(args, name, exe_name, no_ranges, rc, rc_late, rc_missing,
              rc_status, language, preload_status, rc_escape, substitute)
    run.previous = previous
    run.rc_settings = rc
    run.emulator = None
    run.at_pack = []
    # Whether the resource pack is applied (game shortcut, launch target).
    rc_applied = rc is not None and not rc_status and not preload_blocked \
        and not substitute
    failed = True
    try:
        if previous:
            seed_previous(run, previous == "old_data")
        inst = run.start()
        image = run.main_page()
        # The range probe follows the query without waiting for a click.
        wanted = 3 if game else 2
        inst.wait(lambda: len(run.server.requests) >= wanted, 60,
                     "query and probe%s" % (" and game-center query"
                                            if game else ""))
        if language == "zh":
            check_chinese_page(run, image)
            visit_custom_page(run)
        if previous:
            check_overwrite_page(run, image)
        if preload_blocked:
            blocked = block_first_preload(run)
        escape_victim = os.path.join(run.prefix.user, "AppData", "escape.apk")
        if rc_escape:
            with open(escape_victim, "wb") as f:
                f.write(ESCAPE_VICTIM)
        if custom:
            root = custom_page(run)
        else:
            root = run.prefix.windows(run.prefix.roaming)
        install_dir = PREV_DIR if previous else root + "\\" + DIR_NAME
        run.install_dir = install_dir
        if previous == "old_data":
            decline_old_data(run, image)
        before_click = len(run.server.requests)
        packs_before_click = len(run.at_pack)
        if previous == "old_data":
            accept_old_data(run)
        else:
            inst.click("id_btn_installnow" if custom else "id_install")
        inst.wait_size(h.WINDOW_SIZE)
        inst.hover_away()
        inst.wait_shot("page_download", lambda im: not h.button_is(
            im, "id_install", h.INSTALL_NORMAL, inst.controls), 30,
            "the download page")
        if run.holds_for_list:
            inst.wait_log("get apk download info success", 180)
            run.server.server.install_hold.release()
        # The hypervisor stand-in runs for 6 s (h.PACK_VM_WAIT_MS); the bar
        # moves on from 0.93 meanwhile.
        unix_dir = run.prefix.unix(install_dir)
        vm_record = os.path.join(unix_dir, "qivvm", "QIVVM%s_started.txt"
                                 % ("a" if run.wow64 else "x"))
        inst.wait(lambda: os.path.exists(vm_record), 180,
                     "the hypervisor stand-in's start")
        fills = []

        def bar_moved():
            fills.append(h.progress_fill(inst.shot("page_installing")))
            past = [f for f in fills if f >= 376]  # 0.93 of 405 pixels
            return len(past) >= 2 and past[-1] > past[0]
        try:
            inst.wait(bar_moved, 30, "the bar moving on from 0.93",
                      interval=0.3)
        except Failure as failure:
            raise Failure("%s (fills %r)" % (failure, fills[-40:]))
        if rc_late:
            inst.wait_log("wait for download RC file", 120)
            inst.hover_away()
            inst.wait_shot("page_waiting_rc", waiting_for_rc, 30,
                           "the download text while waiting for the "
                           "resource pack")
            check(not any(h.request_name(r) == "rcpack"
                          for r in run.server.requests),
                  "the resource pack was served before the wait")
            run.server.server.rc_pack_release.set()
        inst.wait(lambda: "installed" in request_names(
            run.server.requests), 120, "the installed report")
        inst.hover_away()
        inst.wait_shot("page_complete", h.complete_page, 30, "the complete page")

        # What the install left.
        extra = ()
        if rc_applied:
            extra = rc_extra_files(run, rc_late)
        elif preload_blocked or substitute == "preload":
            # Unpacked for its preload list, never applied.
            extra = rc_extra_files(run, True)
        elif previous in ("plain", "stale_outside"):
            extra = (OLD_MARKER,)
        problems = h.compare_tree(run.tree, unix_dir, extra)
        check(not problems, "installed tree: %s" % "; ".join(problems[:10]))
        if previous in ("plain", "stale_outside"):
            check(os.path.isdir(os.path.join(unix_dir, "bin", "KalmorVMS")),
                  "the previous installation's empty data folder went")
        pack_size = os.path.getsize(run.pack)
        check_registry(run, install_dir, pack_size, run.wow64)
        run_values = run.prefix.reg_query(RUN_KEY) or {}
        exe = install_dir + "\\bin\\Qiv.exe"
        if custom:
            # In quotes: the path holds a blank ("My Qiv").
            check(run_values.get("Qiv") == '"%s"' % exe,
                  "autostart value %r, expected %r" % (
                      run_values.get("Qiv"), '"%s"' % exe))
        else:
            check("Qiv" not in run_values, "autostart value written: %r"
                  % run_values)
        if rc_applied:
            check_rc_links(run.prefix, install_dir,
                           multi=dict(rc).get("needmulti") == "true",
                           settings=rc)
            if rc_late:
                check("preload" not in request_names(run.server.requests),
                      "preloads fetched after a late resource pack")
            else:
                check_preloads(run, unix_dir)
        else:
            check_links(run.prefix, install_dir, desktop=not custom,
                        language=language)
        if rc_status in (404, 410):
            asked = [r["status"] for r in run.server.requests
                     if h.request_name(r) == "rcpack"]
            check(asked == [rc_status], "resource pack requests answered %r,"
                  " expected one answered %d" % (asked, rc_status))
            check("preload" not in request_names(run.server.requests),
                  "preloads without a resource pack")
            check(inst.log_has("rc pack not on the server (HTTP %d)"
                               % rc_status), "the left-out resource pack "
                  "not logged")
        elif rc_status:
            # Refused for ever: asked again while the limit ran, then left
            # out as a missing pack is.
            asked = [r for r in run.server.requests
                     if h.request_name(r) == "rcpack"]
            check(len(asked) >= 2 and {r["status"] for r in asked} ==
                  {rc_status}, "resource pack requests %r" % asked)
            span = asked[-1]["time"] - asked[0]["time"]
            check(span >= STALL_LIMIT_MS / 1000.0 - 1.5, "given up %.1f s "
                  "after the first refusal, before the limit" % span)
            check("preload" not in request_names(run.server.requests),
                  "preloads without a resource pack")
            check(inst.log_has("rc pack made no progress for"),
                  "the left-out resource pack not logged")
        if preload_blocked:
            check_blocked_preload(run, unix_dir, blocked)
        if rc_escape:
            check_escape_refused(run, unix_dir, escape_victim)
        if substitute:
            check_swapped(run, unix_dir, substitute)
        if rc and not launch_target_used(rc):
            check(inst.log_has("rccpathname refused"),
                  "the refused launch target not logged")
        if previous:
            check_previous_gone_first(run, packs_before_click)
            if previous == "stale_outside":
                for path, byte in ((OUTSIDE_PACK, b"s"),
                                   (USER_CLASSES_PACK, b"u")):
                    with open(run.prefix.unix(path), "rb") as f:
                        check(f.read() == byte * 4096,
                              "%s, no file of the pack folder, was deleted "
                              "or changed" % path)
            else:
                check(not os.path.exists(run.prefix.unix(stale_pack(run))),
                      "the stale backup pack is there")
            default_dir = run.prefix.unix(root + "\\" + DIR_NAME)
            check(not os.path.exists(default_dir), "a product folder was made "
                  "in the default place beside the previous installation: %s"
                  % default_dir)
        registered = os.path.join(unix_dir, "bin", "sound_tap_registered.txt")
        check(os.path.exists(registered) and h.read_text(registered)
              .startswith("DllRegisterServer"), "sound_tap not registered")
        vm_dir = (run.prefix.reg_query(r"HKLM\SOFTWARE\Kalmor\VirtualBox")
                  or {}).get("InstallDir")
        check(vm_dir, "the hypervisor stand-in wrote no InstallDir")
        check_server(run.server.requests, before_click, pack_size,
                     no_ranges, game)

        pages = inst.pages()
        wanted_pages = ["id_panel_main"] + (
            ["id_panel_userdef", "id_panel_main"] if language == "zh"
            else []) + (["id_panel_userdef"] if custom else []) + [
            "id_panel_download", "id_panel_complete"]
        check(pages == wanted_pages, "pages shown %r, expected %r" % (
            pages, wanted_pages))
        # Start: the emulator stand-in, then the installer ends.
        inst.click("id_btn_usenow")
        code = inst.wait_exit(60)
        # The entry point returns 1 after a normal run.
        check(code == 1, "the installer ended with %d" % code)
        launch = os.path.join(unix_dir, "bin", "qiv_launch.txt")
        h.wait_until(lambda: os.path.exists(launch), 60, "qiv_launch.txt")
        run.prefix.wait_idle()
        first = h.read_text(launch).split("\r\n")[0]
        wanted_line = '"%s" %s' % (exe, launch_params(game, rc_applied and rc))
        check(first == wanted_line, "emulator command line %r, expected %r"
              % (first, wanted_line))
        if rc_applied:
            # What the emulator reads: the launch target as one argument,
            # or none when it was refused.
            argument = run_argument(rc)
            wanted_args = [exe] + ([argument] if argument else [])
            check(split_command_line(first) == wanted_args,
                  "emulator arguments %r, expected %r" % (
                      split_command_line(first), wanted_args))
        check(not os.path.exists(run.prefix.download_folder),
              "the download folder is still there")
        logs = [n for n in os.listdir(run.prefix.pack_folder)
                if n.endswith(".log")]
        check(logs, "no log file in the pack folder")
        failed = False
    finally:
        if run.emulator is not None and run.emulator.poll() is None:
            run.emulator.kill()
            run.emulator.wait()
        run.close(failed)


def check_escape_refused(run, unix_dir, victim):
    """The package named outside its folder: skipped as a package without
    a usable record (logged), never asked for; the victim byte for byte as
    it was; no escape.apk anywhere the name could have led."""
    inst = run.installer
    check(inst.log_has("download apk2 info not exist"),
          "the package with an escaping name not logged as skipped")
    with open(victim, "rb") as f:
        check(f.read() == ESCAPE_VICTIM, "the victim file was changed")
    for folder in (run.prefix.local_appdata, run.prefix.user,
                   os.path.join(unix_dir, "bin", "preload")):
        check(not os.path.exists(os.path.join(folder, "escape.apk")),
              "escape.apk in %s" % folder)


def check_blocked_preload(run, unix_dir, blocked):
    """The package whose file could not be created: logged, asked for
    never, the other one fetched; nothing in bin\\preload."""
    inst = run.installer
    check(inst.log_has("cteate apk0 file failed"),
          "the failed file creation not logged")
    asked = [r["target"].split("?")[0] for r in run.server.requests
             if h.request_name(r) == "preload"]
    others = ["/files/" + p["url"] for p in run.rc["preloads"]
              if p["name"] != blocked]
    check(asked == others, "preload requests %r, expected %r" % (
        asked, others))
    check(inst.log_has("apk1 file download completed"),
          "the next package did not come after the skipped one")
    check(not os.path.exists(os.path.join(unix_dir, "bin", "preload")),
          "bin\\preload made for a left-out resource pack")


def check_swapped(run, unix_dir, what):
    """A substituted resource pack or preload package: served (the server
    records it), refused by its digest (logged), none of it used."""
    inst = run.installer
    name = "rcpack" if what == "rc" else "preload"
    swapped = [r for r in run.server.requests
               if h.request_name(r) == name and r.get("substituted")]
    check(swapped, "no substituted %s was served" % name)
    if what == "rc":
        check(inst.log_has("rc pack refused: SHA-256"),
              "the substituted resource pack not logged")
        check("preload" not in request_names(run.server.requests),
              "preloads from a refused resource pack")
        check(not os.path.exists(os.path.join(unix_dir, "bin", "conf.ini")),
              "the refused resource pack was unpacked")
    else:
        check(inst.log_has("preload package refused: SHA-256"),
              "the substituted preload package not logged")
        check(inst.log_has("apk0 left out"),
              "the refused preload package not logged as left out")
        first = run.rc["preloads"][0]["name"]
        leftovers = [os.path.join(d, n)
                     for d, _, files in os.walk(run.prefix.path)
                     for n in files if n == first]
        check(not leftovers, "the refused package is still there: %r"
              % leftovers)
    check(not os.path.exists(os.path.join(unix_dir, "bin", "preload")),
          "bin\\preload made from a refused pack")


# -- the window cases --------------------------------------------------------

def run_agreement(args):
    run = Run(args, "agreement")
    failed = True
    try:
        inst = run.start()
        image = run.main_page()
        check(h.check_mark(image, "id_checkbox"), "agreement not ticked")
        enabled_cyan = h.cyan_pixels(image, "id_userinstall")
        check(enabled_cyan >= 20, "custom link: %d cyan pixels" %
              enabled_cyan)
        inst.click("id_checkbox")
        inst.hover_away()
        inst.wait_shot("agreement_off", lambda im: not h.check_mark(
            im, "id_checkbox") and h.button_is(
            im, "id_install", h.INSTALL_DISABLED) and h.cyan_pixels(
            im, "id_userinstall") < enabled_cyan // 4, 15,
            "Install and the custom link disabled")
        # Disabled controls take no clicks.
        inst.click("id_userinstall")
        inst.click("id_install")
        inst.hover_away()
        image = inst.shot("agreement_off_clicked")
        check(inst.size() == h.WINDOW_SIZE and h.button_is(
            image, "id_install", h.INSTALL_DISABLED),
            "a disabled control took the click")
        inst.click("id_checkbox")
        inst.hover_away()
        inst.wait_shot("agreement_on", lambda im: h.check_mark(
            im, "id_checkbox") and h.button_is(
            im, "id_install", h.INSTALL_NORMAL) and h.cyan_pixels(
            im, "id_userinstall") >= enabled_cyan // 2, 15,
            "Install and the custom link enabled")
        check(inst.pages() == ["id_panel_main"], "pages shown: %r"
              % inst.pages())
        failed = False
    finally:
        run.close(failed)


def run_agreement_link(args):
    run = Run(args, "agreement_link")
    failed = True
    try:
        inst = run.start()
        before = run.main_page()
        open_agreement(inst)
        # The main page is as it was.
        inst.hover_away()
        inst.wait_shot("after_agreement", lambda im: h.check_mark(
            im, "id_checkbox") and h.button_is(
            im, "id_install", h.INSTALL_NORMAL), 15,
            "the main page after the agreement")
        check(inst.size() == h.WINDOW_SIZE and h.check_mark(
            before, "id_checkbox"), "the main page changed")
        # The main window takes clicks again: the custom link opens its
        # page.
        inst.click("id_userinstall")
        inst.wait_size(h.CUSTOM_SIZE)
        failed = False
    finally:
        run.close(failed)


# Clicks on the agreement's text: (x, y) in the frame, and whether the
# click waits until the text has been painted (else it comes as soon as the
# frame is on the display).
AGREEMENT_TEXT_CLICKS = ((300, 200, True), (60, 70, False), (600, 320, True),
                         (320, 120, False))


def run_agreement_text(args):
    run = Run(args, "agreement_text")
    failed = True
    try:
        inst = run.start()
        before = run.main_page()
        window = (0, 0) + h.WINDOW_SIZE
        before_text = h.text_mask(before, window)
        for round_, (x, y, painted) in enumerate(AGREEMENT_TEXT_CLICKS):
            inst.click("id_openurl")
            rect = inst.wait(lambda: agreement_rects(inst), 30,
                             "the agreement window (round %d)" % round_)[0]
            if painted:
                path = os.path.join(inst.work, "agreement_%d.png" % round_)
                h.wait_until(lambda: h.screenshot(rect, path).bright_pixels(
                    (40, 60, 560, 250)) > 200, 15, "the agreement text")
            h.click(rect, x, y)
            h.wait_until(lambda: not agreement_rects(inst), 30,
                         "the agreement closing (round %d)" % round_)
            h.wait_until(lambda: h.find_windows(inst.exe_name) == [inst.xid],
                         15, "only the main window left (windows %r, main "
                         "%r)" % (h.find_windows(inst.exe_name), inst.xid))
            inst.hover_away()
            state = {}

            def same_page():
                image = inst.shot("after_text_click_%d" % round_)
                state["diff"] = h.mask_difference(
                    before_text, h.text_mask(image, window))
                return state["diff"] < 40 and h.button_is(
                    image, "id_install", h.INSTALL_NORMAL)
            try:
                inst.wait(same_page, 15, "the main page as before")
            except Failure:
                raise Failure("round %d: the main page differs from before "
                              "the agreement in %d text pixels" % (
                                  round_, state.get("diff", -1)))
        # The window still takes a click: Install starts the download.
        inst.click("id_install")
        inst.wait(lambda: "id_panel_download" in inst.pages(), 30,
                  "the download page after Install")
        check(inst.dialogs() == ["agreement"] * len(AGREEMENT_TEXT_CLICKS),
              "dialogs %r" % inst.dialogs())
        failed = False
    finally:
        run.close(failed)


def agreement_rects(inst):
    """The rectangles of the agreement's windows (its size) on display."""
    rects = (h.window_rect(x) for x in h.find_windows(inst.exe_name))
    return [r for r in rects if r and (r[2] - r[0], r[3] - r[1]) == (644, 360)]


def open_agreement(inst, timeout=30, on_frame=False):
    """Opens the agreement through its link and ends it with a click: on
    the frame beside the title with `on_frame` or in Chinese, else on the
    text."""
    inst.click("id_openurl")
    # The rectangle of the same reading that found the window: asked again,
    # a window still settling may answer nothing.
    rect = inst.wait(lambda: agreement_rects(inst), timeout,
                     "the agreement window")[0]
    path = os.path.join(inst.work, "agreement.png")
    h.wait_until(lambda: h.screenshot(rect, path).bright_pixels(
        (40, 60, 560, 250)) > 200, 15, "the agreement text")
    inst.shots.append(path)
    h.click(rect, *((100, 20) if on_frame or inst.language == "zh"
                    else (300, 200)))
    h.wait_until(lambda: not agreement_rects(inst), 30,
                 "the agreement closing")
    # Its text window goes with it: nothing of the agreement is left over
    # the main window.
    h.wait_until(lambda: h.find_windows(inst.exe_name) == [inst.xid], 15,
                 "only the main window left on the display (windows %r, "
                 "main %r)" % (h.find_windows(inst.exe_name), inst.xid))


def run_window(args):
    run = Run(args, "window")
    failed = True
    try:
        inst = run.start()
        run.main_page()
        left, top = inst.rect[:2]
        # The banner drags the window.
        h.xdotool("mousemove", left + 240, top + 150, "mousedown", 1)
        for step in range(1, 6):
            h.xdotool("mousemove", left + 240 + 12 * step,
                      top + 150 + 8 * step)
        h.xdotool("mouseup", 1)
        h.wait_until(lambda: inst.refresh_rect()[:2] == (left + 60, top + 40),
                     15, "the window dragged by (60, 40) (at %r from %r)"
                     % (inst.rect, (left, top)))
        moved = inst.rect
        # Maximise, as from the taskbar menu: nothing happens.
        tool = os.path.join(run.build, "testing", "post_syscommand.exe")
        code, out = run.prefix.run(tool, inst.exe_name, "maximize")
        check(code == 0 and "zoomed=0" in out, "maximise: %r" % out)
        numbers = [int(v) for v in out.split()[2:6]]
        check(tuple(numbers) == moved, "after maximise the window is at %r, "
              "expected %r" % (numbers, moved))
        check(inst.refresh_rect() == moved, "after maximise X shows %r"
              % (inst.rect,))
        inst.shot("after_maximise")
        # The minimise button.
        # Without a window manager X shows no difference: ask Windows.
        inst.click("id_btn_min")
        inst.wait(lambda: "iconic=1" in run.prefix.run(
            tool, inst.exe_name, "state")[1], 30, "the window minimised")
        failed = False
    finally:
        run.close(failed)


def main():
    cases = {name: (lambda args: run_install(args, args.case,
                                             **INSTALL_CASES[args.case]))
             for name in INSTALL_CASES}
    cases.update(agreement=run_agreement, agreement_link=run_agreement_link,
                 agreement_text=run_agreement_text, window=run_window)
    return h.run_suite(cases)


if __name__ == "__main__":
    sys.exit(main())
