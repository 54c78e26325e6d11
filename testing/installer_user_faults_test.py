#!/usr/bin/env python3
"""The installer meets an impatient user and an unfit machine: the real
QivInstaller.exe under wine, driven with real input against the local
product server (testing/installer_harness.py has the pieces).

  installer_user_faults_test.py --build BUILD_DIR --case NAME [--keep]

Quitting (the server holds the install pack's parts past byte 0 where a
case needs a download in progress; only the first part arrives):
  quit_download_button  the close button while the pack downloads: the
                 cancel-download dialog; Quit sends one "loadcancel" with
                 the pack's size; nothing extracted, the partial pack and
                 the download folder gone after exit, no install recorded
  quit_download_altf4   Alt+F4 while the pack downloads: the quit dialog;
                 Quit ends the installer without a cancel report; nothing
                 extracted, the partial pack gone
  quit_download_unanswered  as quit_download_button, but the server took
                 the held parts' requests and never answers them: the
                 installer still ends (its teardown does not wait for the
                 answer) and leaves nothing
  quit_download_link  as quit_download_button, with a link planted in the
                 pack folder beforehand ("planted", a Unix symbolic link,
                 which wine shows as a reparse point, to a victim folder
                 outside it): the clean-up at exit never goes through it,
                 the victim's file stays byte for byte (wine cannot remove
                 such a link, so it is all that may stay of the folder)
  quit_main      the close button on the main page: the quit dialog;
                 Continue leaves the main page as it was; Alt+F4 then asks
                 again and Quit ends the installer: nothing downloaded, no
                 report, no download folder, no install folder
  quit_done_continue    the download finishes while the cancel-download
                 dialog is open: no extraction and no "loaded" report until
                 Continue; then the install completes
  quit_done_quit the download finishes while the quit dialog (Alt+F4) is
                 open: Quit ends the installer; the pack is never
                 extracted, no "loaded" report, the pack is gone
  shake_installing      the close button and Alt+F4 while the hypervisor
                 stand-in runs (stage 3): no dialog, the window shakes and
                 the red "Installing..." line shows meanwhile; the install
                 completes
  quit_url_awaited      Install while the package query is held at the
                 server, then the close button: the quit dialog; the answer
                 is let through under it and the downloads begin there;
                 Quit sends "loadcancel" after "loadstart" (with a download
                 time since the download began) and nothing reaches the
                 server after it; nothing left

A fatal error while another dialog is open (the package query held at the
server, then answered errNo "2" with retMsg under the dialog):
  fatal_over_quit       over the quit dialog (Install, then the close
                 button): the notice takes the dialog's place and shows
                 alone; its OK ends the installer with its normal code; no
                 pack left; a second start shows its window
  fatal_over_agreement  the same over the agreement

Other faults:
  second_instance  a second QivInstaller.exe while the first downloads:
                 it ends with 0 at once, writes no start-up line; the first
                 completes its install
  depth16        a display at 16 bits per pixel: no query is sent; the
                 first Install click ends with MsgTrueColor (pixels of the
                 notice's text against uikit_gallery) and its error report
  opengl_old     Mesa reports OpenGL 1.5 (MESA_GL_VERSION_OVERRIDE):
                 MsgGraphicsDriver and the "OpenGL Version" error report,
                 nothing downloaded
  opengl_marker  a glut32.dll of someone else's in the installer's current
                 folder: byte for byte the same after a whole install; the
                 probe still read the OpenGL version; no probe folder left
  planted_library  a msimg32.dll of the test's own (it writes a marker
                 when loaded, and forwards to the system's functions) beside
                 the installer, with wine told to prefer a native msimg32
                 (WINEDLLOVERRIDES): it is never loaded, while the main page
                 paints and a whole install completes
  no_room_parts  the download folder replaced by a plain file once the
                 package query has arrived: the four-part reservation
                 fails, MsgDiskSpace; no part requested
  disk_full_stream  a server without ranges and a file-size limit on the
                 installer's process below the pack's size: the single
                 stream cannot reserve its file, MsgDownloadDiskFull, no
                 retry, the file gone

Screenshots and the installer's output go to BUILD_DIR/testing/e2e/<case>/;
--keep keeps the case's wine prefix.
"""
import os
import re
import shutil
import subprocess
import sys
import time
from urllib.parse import unquote

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installer_harness as h  # noqa: E402
from installer_harness import Failure, check, log  # noqa: E402


# The texts of the notices (English message table).
MSG_DISK_SPACE = ("There is not enough disk space, please free sufficient "
                  "space for installation first.")
MSG_DOWNLOAD_DISK_FULL = ("Fail to download the installer. You do not have "
                          "enough space on disc C.")
MSG_GRAPHICS_DRIVER = ("Your graphics card driver is outdated, we recommend "
                       "you to update it first.")
MSG_TRUE_COLOR = "Please set your screen resolution to True Color (32 bit)"
MSG_LATEST_INSTALLER = ("Please download the latest installer from our "
                        "official website.")

SETUP_KEY = r"HKLM\SOFTWARE\FelcoraOnline\SetupInfo"
DIR_NAME = "Qiv"  # the product server's "dirName"
# The hypervisor stand-in's wait while the shake case closes (ms).
LONG_VM_WAIT_MS = 15000
# The file-size limit of the disk-full case: above every file the installer
# and wineserver write (logs, the registry files), below the pack.
FILE_SIZE_LIMIT = 2 * 1024 * 1024


class Case:
    """One case's prefix, product server and installer."""

    def __init__(self, args, name, no_ranges=False, hold=False, depth=24,
                 pace=True, hold_query=False):
        # A screen of the case's own: nothing else draws on it or clicks it.
        self.display = h.PrivateDisplay(depth)
        try:
            self.build = os.path.abspath(args.build)
            self.skin = os.path.join(self.build, "resources", "skin")
            self.work = os.path.join(self.build, "testing", "e2e", name)
            shutil.rmtree(self.work, ignore_errors=True)
            os.makedirs(self.work)
            self.keep = args.keep
            self.pack, self.tree = h.ensure_pack(self.build)
            self.pack_size = os.path.getsize(self.pack)
            self.prefix = h.Prefix(self.build, name, self.display.name)
            self.server = h.Server(os.path.dirname(self.pack),
                                   os.path.join(self.work, "requests.jsonl"),
                                   ignore_ranges=no_ranges,
                                   hold_install_pack="by-hand" if hold
                                   else False,
                                   pace_held_parts=hold and pace,
                                   hold_query=hold_query)
            self.installer = None
            self.install_dir = self.prefix.windows(self.prefix.roaming) + \
                "\\" + DIR_NAME
            self.unix_dir = self.prefix.unix(self.install_dir)
        except BaseException:
            self.display.stop()
            raise

    def start(self, **options):
        self.installer = h.Installer(self.build, self.prefix, self.work,
                                     **options)
        return self.installer

    def main_page(self, query_held=False):
        """The main page painted after the package query arrived (with
        `query_held`: while the query waits at the server)."""
        inst = self.installer
        inst.find_window()
        inst.wait(lambda: "id_panel_main" in inst.pages(), 90,
                  "the main page logged as shown")
        if query_held:
            inst.wait(lambda: self.server.server.query_arrived.is_set(), 90,
                      "the package query held at the server")
        else:
            inst.wait(lambda: "infor" in self.names(), 90, "the package query")
        inst.hover_away()
        return inst.wait_shot(
            "page_main", lambda im: h.banner_painted(im, self.skin) and
            h.button_is(im, "id_install", h.INSTALL_NORMAL), 30,
            "the main page painted")

    def dialog_windows(self):
        """The dialog-sized windows on the display (quit, notice, ...)."""
        return [x for x in h.find_windows(self.installer.exe_name)
                if (lambda r: r and (r[2] - r[0], r[3] - r[1]) ==
                    h.DIALOG_SIZE)(h.window_rect(x))]

    def click_install(self):
        """Install on the main page; returns once the download page shows
        and the download-start report has arrived."""
        inst = self.installer
        inst.click("id_install")
        inst.wait(lambda: "id_panel_download" in inst.pages(), 30,
                  "the download page")
        inst.wait(lambda: "loadstart" in self.names(), 60,
                  "the download-start report")

    def wait_parts_held(self):
        """The four parts are under way; three trickle at the server."""
        check(self.server.server.install_hold.wait_held(3, 120),
              "three parts of the pack held at the server")

    def names(self):
        return [h.request_name(r) for r in self.server.requests]

    def pack_files(self):
        """Pack files in the download folder (name: size)."""
        folder = self.prefix.download_folder
        if not os.path.isdir(folder):
            return {}
        return {n: os.path.getsize(os.path.join(folder, n))
                for n in os.listdir(folder)
                if n.startswith(("QivInsPack", "QivPackZip"))}

    def close(self, failed):
        h.end_run(self.installer, self.server, self.prefix,
                  self.keep or failed)
        self.display.stop()


# -- shared checks -------------------------------------------------------------

def check_exit(case, code=1):
    """The installer ends with `code` (1 after a normal run) and every
    process of the prefix ends."""
    got = case.installer.wait_exit(90)
    check(got == code, "the installer ended with %d, expected %d" % (got, code))
    case.prefix.wait_idle()


def check_nothing_left(case, extracted=False, link=None):
    """After the exit: no download folder (or, with `link`, nothing in it but
    that link, which wine cannot remove), no pack anywhere below Local
    AppData, and (unless `extracted`) no installed program and no install
    recorded in the registry."""
    folder = case.prefix.download_folder
    if link:
        left = os.listdir(folder) if os.path.isdir(folder) else []
        check(left in ([], [link]), "the download folder holds %r" % left)
    else:
        check(not os.path.exists(folder), "the download folder is still "
              "there: %r" % (os.listdir(folder) if os.path.isdir(folder)
                             else folder))
    packs = [os.path.join(d, n) for d, _, files in
             os.walk(case.prefix.local_appdata) for n in files
             if n.startswith(("QivInsPack", "QivPackZip", "rcpack"))]
    check(not packs, "pack files left: %r" % packs)
    if not extracted:
        exe = os.path.join(case.unix_dir, "bin", "Qiv.exe")
        check(not os.path.exists(exe), "the pack was extracted: %s" % exe)
        check(not case.installer.log_has("Start Extract File"),
              "the extraction started")
        check(case.prefix.reg_query(SETUP_KEY) is None,
              "an install is recorded: %r" % case.prefix.reg_query(SETUP_KEY))


def check_requests(case, wanted_absent=(), exactly_once=()):
    names = case.names()
    refused = [r for r in case.server.requests if r["verdict"] == "refused"]
    check(not refused, "refused requests: %r" % refused)
    for name in wanted_absent:
        check(name not in names, "%r was sent: %r" % (name, names))
    for name in exactly_once:
        check(names.count(name) == 1, "%r sent %d times: %r" % (
            name, names.count(name), names))
    return names


def check_completed(case):
    """The install completed after a fault: the complete page, the tree
    byte for byte, the install recorded, "loaded" before "installed"."""
    inst = case.installer
    inst.wait(lambda: "installed" in case.names(), 180, "the installed report")
    inst.hover_away()
    inst.wait_shot("page_complete", h.complete_page, 30, "the complete page")
    problems = h.compare_tree(case.tree, case.unix_dir)
    check(not problems, "installed tree: %s" % "; ".join(problems[:10]))
    setup = case.prefix.reg_query(SETUP_KEY) or {}
    check(setup.get("InstallPath") == case.install_dir,
          "InstallPath %r, expected %r" % (setup.get("InstallPath"),
                                           case.install_dir))
    names = case.names()
    check(names.count("loaded") == 1 and names.count("installed") == 1 and
          names.index("loaded") < names.index("installed"),
          "reports %r" % names)
    check("loadcancel" not in names and "diagnose" not in names,
          "a cancel or error report: %r" % names)


def close_complete_page(case):
    """The close button on the complete page ends the installer; the packs
    go."""
    case.installer.click("id_close")
    check_exit(case)
    check(not os.path.exists(case.prefix.download_folder),
          "the download folder is still there")


def quit_dialog(case, how, mode):
    """Opens the close dialog by `how` ("button" or "alt_f4") and checks
    that the dialog of `mode` is the one logged; returns its screenshot."""
    inst = case.installer
    before = len(inst.dialogs())
    if how == "button":
        inst.click("id_close")
    else:
        inst.system_close()
    inst.wait(lambda: len(inst.dialogs()) > before, 30, "a dialog logged")
    shown = inst.dialogs()[before:]
    check(shown == [mode], "dialogs shown %r, expected [%r]" % (shown, mode))
    rect = inst.dialog_rect()
    return h.screenshot(rect, os.path.join(inst.work, "dialog_%s_%d.png"
                                           % (mode.strip(), before)))


def pack_finished_behind_dialog(case):
    """Releases the held parts while a dialog is open and waits until the
    installer has the whole pack; the extraction must not have started
    and the "loaded" report must not have gone out."""
    inst = case.installer
    case.server.server.install_hold.release()
    inst.wait_log("File download successfully", 120)
    files = case.pack_files()
    check(list(files.values()) == [case.pack_size],
          "the pack on disk: %r, expected one file of %d bytes"
          % (files, case.pack_size))
    # The dialog is still there, a screenshot later, and nothing moved on.
    rect = inst.dialog_rect()
    h.screenshot(rect, os.path.join(inst.work, "dialog_after_download.png"))
    check(inst.dialog_open(), "the dialog closed by itself")
    check(not inst.log_has("Start Extract File"),
          "the extraction started behind the dialog")
    check("loaded" not in case.names(), "the download-time report went out "
          "behind the dialog")


def notice_case_end(case, text, name):
    """The installer shows the notice `text` (its log line and, in pixels,
    the text of id_static_tip2 as uikit_gallery draws it); OK ends it."""
    inst = case.installer
    inst.wait_log("notice shown: ", 120)
    check(inst.notices() == [text], "notices %r, expected [%r]"
          % (inst.notices(), text))
    image = h.settled_notice(inst, name)
    inst.click_dialog("id_btn_quit")
    check_exit(case)
    return image


# -- quitting ----------------------------------------------------------------

VICTIM_TEXT = b"a file the installer must never delete\r\n"


def plant_link(case):
    """A folder outside the pack folder with one file, and a symbolic link
    to it inside the pack folder. Returns the victim file's path."""
    victim = os.path.join(case.prefix.path, "drive_c", "victim")
    os.makedirs(victim)
    with open(os.path.join(victim, "keep.txt"), "wb") as f:
        f.write(VICTIM_TEXT)
    os.makedirs(case.prefix.download_folder, exist_ok=True)
    os.symlink(victim, os.path.join(case.prefix.download_folder, "planted"))
    return os.path.join(victim, "keep.txt")


def case_quit_download(args, name, how, answered=True, link=False):
    case = Case(args, name, hold=True, pace=answered)
    failed = True
    try:
        victim = plant_link(case) if link else None
        inst = case.start()
        case.main_page()
        case.click_install()
        case.wait_parts_held()
        partial = case.pack_files()
        check(len(partial) == 1, "pack files while downloading: %r" % partial)
        mode = "cancel-download" if how == "button" else "quit"
        quit_dialog(case, how, mode + " ")
        inst.click_dialog("id_btn_ok")
        check_exit(case)
        check(inst.pages() == ["id_panel_main", "id_panel_download"],
              "pages %r" % inst.pages())
        if victim:
            check(os.path.isfile(victim), "the clean-up went through the "
                  "link: %s deleted" % victim)
            with open(victim, "rb") as f:
                check(f.read() == VICTIM_TEXT, "%s changed" % victim)
        check_nothing_left(case, link="planted" if link else None)
        if how == "button":
            names = check_requests(case, ("loaded", "installed", "diagnose"),
                                   ("loadcancel",))
            cancel = [r for r in case.server.requests
                      if h.request_name(r) == "loadcancel"][0]
            query = cancel["target"].split("?", 1)[1]
            check(cancel["verdict"] == "accepted" and re.search(
                r"&infors=infors:DownloadTime:\d+@DownloadSize:\d+"
                r"@TotalSize:%d&version=3\.5\.1\.0$" % case.pack_size, query),
                "the cancel report %r" % cancel["target"])
            check(names.index("loadstart") < names.index("loadcancel"),
                  "reports %r" % names)
        else:
            check_requests(case, ("loaded", "installed", "diagnose",
                                  "loadcancel"))
        failed = False
    finally:
        case.close(failed)


def case_quit_main(args):
    case = Case(args, "quit_main")
    failed = True
    try:
        inst = case.start()
        case.main_page()
        quit_dialog(case, "button", "quit ")
        inst.click_dialog("id_btn_cancal")
        inst.wait(lambda: not inst.dialog_open(), 30, "the dialog closing")
        inst.hover_away()
        inst.wait_shot("page_main_after_continue", lambda im: h.button_is(
            im, "id_install", h.INSTALL_NORMAL) and h.banner_painted(
            im, case.skin), 30, "the main page after Continue")
        check(inst.size() == h.WINDOW_SIZE and inst.pages() == [
            "id_panel_main"], "the page changed: %r" % inst.pages())
        # Asked again by the system Close; Quit now.
        quit_dialog(case, "alt_f4", "quit ")
        inst.click_dialog("id_btn_ok")
        check_exit(case)
        check_nothing_left(case)
        check(not os.path.exists(case.unix_dir), "the install folder was made")
        names = check_requests(case, ("loadstart", "loadcancel", "loaded",
                                      "diagnose"), ("infor",))
        # Only the range probe touched the pack.
        packs = [r for r in case.server.requests
                 if h.request_name(r) == "pack"]
        check(len(packs) == 1, "pack requests %r" % names)
        failed = False
    finally:
        case.close(failed)


def case_quit_done(args, name, how):
    case = Case(args, name, hold=True)
    failed = True
    try:
        inst = case.start()
        case.main_page()
        case.click_install()
        case.wait_parts_held()
        if how == "button":
            quit_dialog(case, "button", "cancel-download ")
        else:
            quit_dialog(case, "alt_f4", "quit ")
        pack_finished_behind_dialog(case)
        if how == "button":
            inst.click_dialog("id_btn_cancal")
            inst.wait_log("Start Extract File", 60)
            check_completed(case)
            check(inst.pages() == ["id_panel_main", "id_panel_download",
                                   "id_panel_complete"],
                  "pages %r" % inst.pages())
            close_complete_page(case)
        else:
            inst.click_dialog("id_btn_ok")
            check_exit(case)
            check_nothing_left(case)
            check_requests(case, ("loaded", "installed", "loadcancel",
                                  "diagnose"))
        failed = False
    finally:
        case.close(failed)


def case_quit_url_awaited(args):
    case = Case(args, "quit_url_awaited", hold=True, hold_query=True)
    failed = True
    try:
        inst = case.start()
        case.main_page(query_held=True)
        inst.click("id_install")
        inst.wait(lambda: "id_panel_download" in inst.pages(), 30,
                  "the download page")
        inst.wait_log("Download URL Empty", 30)
        quit_dialog(case, "button", "quit ")
        # The answer comes while the dialog is open: the downloads begin
        # under it.
        case.server.server.query_release.set()
        inst.wait(lambda: "loadstart" in case.names(), 60,
                  "the download-start report under the dialog")
        case.wait_parts_held()
        check(inst.dialog_open(), "the quit dialog closed by itself")
        inst.click_dialog("id_btn_ok")
        check_exit(case)
        check_nothing_left(case)
        names = check_requests(case, ("loaded", "installed", "diagnose"),
                               ("loadstart",))
        check(names.count("loadcancel") == 1 and names.index("loadstart") <
              names.index("loadcancel"), "a download begun under the quit "
              "dialog was not reported cancelled: %r" % names)
        requests = case.server.requests
        started = [r for r in requests if h.request_name(r) == "loadstart"][0]
        cancel = [r for r in requests if h.request_name(r) == "loadcancel"][0]
        # The time since the download began (it began after the start
        # report), not since the machine started.
        took = int(re.search(r"DownloadTime:(\d+)@",
                             cancel["target"]).group(1))
        check(took <= (cancel["time"] - started["time"]) * 1000 + 2000,
              "download time %d ms in %r, but the download began %.1f s "
              "before" % (took, cancel["target"],
                          cancel["time"] - started["time"]))
        # Nothing was asked of the server after the cancel report.
        with case.server.server._lock:
            arrivals = list(case.server.server.arrivals)
        at = [t for t, path in arrivals if path.endswith("/loadcancel")][0]
        late = [path for t, path in arrivals if t > at]
        check(not late, "requests after the cancel report: %r" % late)
        failed = False
    finally:
        case.close(failed)


def agreement_windows(case):
    return [x for x in h.find_windows(case.installer.exe_name)
            if (lambda r: r and (r[2] - r[0], r[3] - r[1]) == (644, 360))(
                h.window_rect(x))]


def case_fatal_over_dialog(args, name, over):
    case = Case(args, name, hold_query=True)
    failed = True
    try:
        inst = case.start()
        case.main_page(query_held=True)
        if over == "quit":
            inst.click("id_install")
            inst.wait(lambda: "id_panel_download" in inst.pages(), 30,
                      "the download page")
            inst.wait_log("Download URL Empty", 30)
            quit_dialog(case, "button", "quit ")
        else:
            inst.click("id_openurl")
            inst.wait(lambda: agreement_windows(case), 30, "the agreement")
            inst.wait_log("dialog shown: agreement", 30)
        # A fatal answer arrives under the dialog.
        case.server.server.set_scenario("retmsg")
        case.server.server.query_release.set()
        inst.wait_log("notice shown: ", 60)
        check(inst.notices() == [MSG_LATEST_INSTALLER], "notices %r" %
              inst.notices())
        image = h.settled_notice(inst, "notice_" + over)
        # What is on the display while the notice shows.
        dialogs = case.dialog_windows()
        agreements = agreement_windows(case)
        inst.click_dialog("id_btn_quit")
        # The product ends after the notice; the bound only separates "ends"
        # from the endless wait of a loop nobody ends, on a loaded machine.
        code = inst.wait_exit(60)
        check(code == 1, "the installer ended with %d, expected 1" % code)
        check(len(dialogs) == 1 and not agreements, "the notice did not show "
              "alone: %d dialog windows, %d agreement windows" % (
                  len(dialogs), len(agreements)))
        case.prefix.wait_idle()
        check_nothing_left(case)
        check_requests(case, ("loadstart", "loaded", "installed",
                              "loadcancel"), ("infor",))
        h.check_notice_pixels(case.build, case.prefix, case.work, image,
                              MSG_LATEST_INSTALLER)
        # Nothing of this run is left: the next start is not taken for a
        # second instance.
        second = h.Installer(case.build, case.prefix,
                             os.path.join(case.work, "second"))
        try:
            second.find_window()
        finally:
            second.stop()
        failed = False
    finally:
        case.close(failed)


def case_shake_installing(args):
    case = Case(args, "shake_installing")
    failed = True
    try:
        inst = case.start(extra_env={
            "QIV_STANDIN_VM_WAIT_MS": str(LONG_VM_WAIT_MS)})
        case.main_page()
        case.click_install()
        record = os.path.join(case.unix_dir, "qivvm", "QIVVMx_started.txt")
        inst.wait(lambda: os.path.exists(record), 180,
                  "the hypervisor stand-in's start")
        grab = h.Grabber(case.prefix.display)
        for how in ("button", "alt_f4"):
            rect = inst.refresh_rect()
            # The red line under the banner, with room for the shake.
            x, y, w, _ = h.CONTROLS["id_static_tryshutdown"]
            box = (rect[0] + x - 12, rect[1] + y - 12, rect[0] + x + w + 12,
                   rect[1] + y + 30)
            before = grab.count_close(box, h.RED, 60)
            check(before == 0, "red pixels before the close request: %d"
                  % before)
            if how == "button":
                inst.click("id_close")
            else:
                inst.system_close()
            seen = inst.wait(lambda: grab.count_close(box, h.RED, 60) >= 40,
                             10, "the red try-shutdown line while the window "
                             "shakes (%s)" % how, interval=0.02)
            inst.wait(lambda: grab.count_close(box, h.RED, 60) == 0, 10,
                      "the red line gone after the shake")
            check(inst.refresh_rect() == rect, "the window did not come "
                  "back to %r: %r" % (rect, inst.rect))
            log("%s: the red line showed during the shake" % how)
            check(seen and not inst.dialog_open() and not inst.dialogs(),
                  "a dialog during the installation: %r" % inst.dialogs())
        check_completed(case)
        check(not inst.dialogs(), "dialogs %r" % inst.dialogs())
        close_complete_page(case)
        failed = False
    finally:
        case.close(failed)


# -- other faults --------------------------------------------------------------

def case_second_instance(args):
    case = Case(args, "second_instance", hold=True)
    failed = True
    try:
        inst = case.start()
        case.main_page()
        case.click_install()
        case.wait_parts_held()
        starts = len([l for l in inst.log_lines() if "downloader start" in l])
        check(starts == 1, "start-up lines before the second: %d" % starts)
        started = time.time()
        second = h.Installer(case.build, case.prefix,
                             os.path.join(case.work, "second"))
        try:
            code = second.wait_exit(60)
        finally:
            second.stop()
        took = time.time() - started
        log("the second installer ended with %d after %.1f s" % (code, took))
        check(code == 0, "the second installer ended with %d" % code)
        check(inst.process.poll() is None, "the first installer ended")
        lines = [l for l in inst.log_lines() if "downloader start" in l]
        check(len(lines) == 1, "start-up lines: %r" % lines)
        check(case.names().count("infor") == 1, "package queries: %r"
              % case.names())
        case.server.server.install_hold.release()
        check_completed(case)
        close_complete_page(case)
        failed = False
    finally:
        case.close(failed)


def case_depth16(args):
    case = Case(args, "depth16", depth=16)
    failed = True
    try:
        depth = subprocess.run(["xdpyinfo", "-display", case.display.name],
                               stdout=subprocess.PIPE).stdout.decode()
        check("depth of root window:    16 planes" in depth,
              "the case's display is not at 16 bits")
        inst = case.start()
        inst.find_window()
        inst.hover_away()
        inst.wait_shot("page_main", lambda im: h.banner_painted(
            im, case.skin, 12), 60, "the main window painted")
        inst.click("id_install")
        image = notice_case_end(case, MSG_TRUE_COLOR, "notice_true_color")
        names = check_requests(case, (), ("diagnose",))
        check(names == ["diagnose"], "requests %r, expected the error report "
              "alone" % names)
        report = unquote(case.server.requests[0]["target"])
        check(report.endswith("&failMsg=32True Color&version=3.5.1.0"),
              "the error report %r" % report)
        check(inst.pages() == [], "pages shown %r" % inst.pages())
        check(not os.path.exists(case.prefix.download_folder),
              "the download folder was made")
        h.check_notice_pixels(case.build, case.prefix, case.work, image,
                              MSG_TRUE_COLOR)
        failed = False
    finally:
        case.close(failed)


def case_opengl_old(args):
    case = Case(args, "opengl_old")
    failed = True
    try:
        inst = case.start(extra_env={"MESA_GL_VERSION_OVERRIDE": "1.5"})
        inst.find_window()
        image = notice_case_end(case, MSG_GRAPHICS_DRIVER, "notice_opengl")
        check(inst.log_has("OpenGL Version:1.5"), "the probe's version line "
              "is missing: %s" % inst.log_tail())
        names = check_requests(case, ("loadstart", "loaded"), ("diagnose",))
        report = unquote([r for r in case.server.requests
                          if h.request_name(r) == "diagnose"][0]["target"])
        check(report.endswith("&failMsg=OpenGL Version&version=3.5.1.0"),
              "the error report %r" % report)
        packs = [r for r in case.server.requests
                 if h.request_name(r) == "pack" and r.get("range") !=
                 "bytes=0-"]
        check(len(packs) <= 1, "pack requests: %r" % names)
        check_nothing_left(case)
        h.check_notice_pixels(case.build, case.prefix, case.work, image,
                              MSG_GRAPHICS_DRIVER)
        failed = False
    finally:
        case.close(failed)


def read_or_none(path):
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def case_opengl_marker(args):
    case = Case(args, "opengl_marker")
    failed = True
    try:
        # Someone else's glut32.dll in the installer's current folder.
        marker = os.path.join(case.work, "glut32.dll")
        content = b"not the probe's library\r\n" + bytes(range(256)) * 64
        with open(marker, "wb") as f:
            f.write(content)
        inst = case.start()
        case.main_page()
        inst.wait_log("OpenGL Version:", 60)
        check(not inst.log_has("OpenGL probe library not written"),
              "the probe's library was not written")
        case.click_install()
        check_completed(case)
        check(read_or_none(marker) == content, "the glut32.dll in the "
              "current folder was changed or removed")
        temp = case.prefix.unix("C:\\windows\\temp")
        left = [n for n in os.listdir(temp) if n.startswith("QivGlProbe")] \
            if os.path.isdir(temp) else []
        check(not left, "probe folders left: %r" % left)
        close_complete_page(case)
        check(read_or_none(marker) == content, "the glut32.dll in the "
              "current folder was changed or removed at the exit")
        failed = False
    finally:
        case.close(failed)


def case_planted_library(args):
    case = Case(args, "planted_library")
    failed = True
    try:
        # A library named as one the installer uses, beside it in the
        # folder it was started from (the user's Downloads, usually).
        planted = os.path.join(case.build, "testing", "planted", "msimg32.dll")
        check(os.path.isfile(planted), "no planted library: %s" % planted)
        shutil.copyfile(planted, os.path.join(case.work, "msimg32.dll"))
        marker = os.path.join(case.work, "planted_library_loaded.txt")
        inst = case.start(extra_env={"WINEDLLOVERRIDES": "msimg32=n,b"})
        case.main_page()
        case.click_install()
        check_completed(case)
        close_complete_page(case)
        loaded_by = read_or_none(marker)
        check(loaded_by is None, "the planted library was loaded by %r" %
              (loaded_by or b"").decode("utf-16-le", "replace"))
        failed = False
    finally:
        case.close(failed)


def case_no_room_parts(args):
    case = Case(args, "no_room_parts")
    failed = True
    try:
        inst = case.start()
        case.main_page()
        folder = case.prefix.download_folder
        check(os.path.isdir(folder), "no download folder once the query came")
        shutil.rmtree(folder)
        with open(folder, "wb") as f:
            f.write(b"not a folder")
        packs_before = case.names().count("pack")
        inst.click("id_install")
        image = notice_case_end(case, MSG_DISK_SPACE, "notice_disk_space")
        names = check_requests(case, ("loaded", "installed", "loadcancel",
                                      "diagnose"), ("loadstart",))
        check(names.count("pack") == packs_before,
              "pack requests after the click: %r" % names)
        check(os.path.isfile(folder) and not os.path.isdir(folder),
              "the plain file in the download folder's place changed")
        os.remove(folder)
        check_nothing_left(case)
        h.check_notice_pixels(case.build, case.prefix, case.work, image,
                              MSG_DISK_SPACE)
        failed = False
    finally:
        case.close(failed)


def wineserver_of(prefix):
    """Process id of the wineserver of `prefix`."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read()
            with open("/proc/%s/environ" % entry, "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        if b"wineserver" in command and \
                ("WINEPREFIX=" + prefix.path).encode() in environ:
            return int(entry)
    raise Failure("no wineserver runs for %s" % prefix.path)


def case_disk_full_stream(args):
    case = Case(args, "disk_full_stream", no_ranges=True)
    failed = True
    try:
        check(case.pack_size > FILE_SIZE_LIMIT, "the pack is smaller than "
              "the file-size limit")
        inst = case.start(ignore_file_size_signal=True)
        case.main_page()
        pid = inst.process.pid
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            command = f.read().replace(b"\0", b" ").decode("utf-8", "replace")
        check("QivInstaller.exe" in command, "process %d is %r, not the "
              "installer" % (pid, command))
        # Wine sets a file's end in wineserver (the reservation) and writes
        # in the program's process: both get the limit.
        for limited in (pid, wineserver_of(case.prefix)):
            subprocess.run(["prlimit", "--pid", str(limited),
                            "--fsize=%d" % FILE_SIZE_LIMIT], check=True)
        inst.click("id_install")
        image = notice_case_end(case, MSG_DOWNLOAD_DISK_FULL,
                                "notice_disk_full")
        check(inst.log_has("Single thread download start"),
              "not a single-stream download")
        check(inst.log_has("Cause of failure:the space is suddenly not "
                           "enough"), "the failure's cause is not logged")
        names = check_requests(case, ("loaded", "installed", "loadcancel",
                                      "diagnose"), ("loadstart",))
        streams = [r for r in case.server.requests
                   if h.request_name(r) == "pack" and "?" in r["target"]]
        check(len(streams) == 1, "signed pack requests (retries?): %r"
              % names)
        check(not inst.log_has("retry download"), "the stream was retried")
        check_nothing_left(case)
        h.check_notice_pixels(case.build, case.prefix, case.work, image,
                              MSG_DOWNLOAD_DISK_FULL)
        failed = False
    finally:
        case.close(failed)


def main():
    return h.run_suite({
        "quit_download_button":
            lambda args: case_quit_download(args, args.case, "button"),
        "quit_download_altf4":
            lambda args: case_quit_download(args, args.case, "alt_f4"),
        "quit_download_unanswered":
            lambda args: case_quit_download(args, args.case, "button",
                                            answered=False),
        "quit_download_link":
            lambda args: case_quit_download(args, args.case, "button",
                                            link=True),
        "quit_main": case_quit_main,
        "quit_done_continue":
            lambda args: case_quit_done(args, args.case, "button"),
        "quit_done_quit":
            lambda args: case_quit_done(args, args.case, "alt_f4"),
        "shake_installing": case_shake_installing,
        "quit_url_awaited": case_quit_url_awaited,
        "fatal_over_quit":
            lambda args: case_fatal_over_dialog(args, args.case, "quit"),
        "fatal_over_agreement":
            lambda args: case_fatal_over_dialog(args, args.case, "agreement"),
        "opengl_marker": case_opengl_marker,
        "planted_library": case_planted_library,
        "second_instance": case_second_instance,
        "depth16": case_depth16,
        "opengl_old": case_opengl_old,
        "no_room_parts": case_no_room_parts,
        "disk_full_stream": case_disk_full_stream,
    })


if __name__ == "__main__":
    sys.exit(main())
