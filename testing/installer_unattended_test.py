#!/usr/bin/env python3
"""Unattended installation ("-silent:"): the real QivInstaller.exe under
wine, started as a deployment script starts it, against the local product
server (testing/installer_harness.py has the pieces). There is no window to
click: every case watches its screen from before the start to the end and
fails if any window is mapped on it (MapWatcher), reads the exit code, the
log, the disk, the registry and the server's record.

  installer_unattended_test.py --build BUILD_DIR --case NAME [--keep]

  options_off   -dir:C:\\Deploy Root -desktop:0 -taskbar:0 -autorun:0
                -log:C:\\deploy logs\\qiv.log (its folder made by the
                script; the file there from an earlier run): exit 0, the
                tree byte for byte in C:\\Deploy Root\\Qiv, the 21 registry
                values, only the start-menu links, no autostart value, no
                pin; the -log: file keeps the earlier run's line and holds,
                in UTF-8, every line of the installer's own log of this
                run; the server's record as for a window install; nothing
                left of the packs
  options_on    the same with -desktop:1 -taskbar:1 -autorun:1 -launch:1
                -timeout:60: the desktop links, the autostart value, the
                pin asked for (wine's shell answers 31), the emulator
                stand-in started from the installed tree
  old_data_delete  a previous installation with data and -deleteOldData:1:
                the data deleted, the installation in the previous folder,
                exit 0
  code1_instances  an unattended run downloads (parts held at the
                server); a window run started meanwhile ends with 0 as a
                second instance does and the unattended run logs the
                request without showing anything; a second unattended run
                ends with 1 at once and writes nothing; released, the first
                installs and ends with 0
  code1_switches   -desktop:2, a -dir: the path rule refuses, -log: through
                a link (a Unix symbolic link, a reparse point under wine)
                and -log: at a hard link of another file: each ends with 1
                before anything reaches the server, the reason in the log,
                the linked files untouched
  code2_depth16    a 16-bit display: exit 2, MsgTrueColor in the log, the
                "32True Color" error report alone at the server
  code3_answer     the server answers errNo "2" with retMsg: exit 3,
                MsgLatestInstaller in the log, one query, nothing installed
  code3_timeout    the package query is never answered (-timeout:5): exit
                3 no sooner than 5 s after the start, nothing downloaded
  code4_no_room    the download folder is a plain file when the package
                answer comes: the four-part reservation fails, MsgDiskSpace,
                exit 4, the "loadstart" report and no part requested
  code4_stall      the parts past byte 0 are never answered (-timeout:5):
                exit 4 no sooner than 5 s after the last byte, no report
                after "loadstart", nothing left of the packs
  code5_damaged    a damaged LZMA stream: exit 5, the extraction's notice
                in the log, no "installed" report, nothing recorded
  code6_taskkill   "taskkill /PID" (without /F) while the pack downloads:
                exit 6, the "loadcancel" report after "loadstart" with the
                pack's size, nothing extracted, the partial pack gone
  code6_before     "taskkill /PID" while the package query is held: exit 6,
                no report at all, nothing downloaded
  code6_endsession  the end of the session ("wineboot --end-session":
                WM_QUERYENDSESSION, then WM_ENDSESSION) while the pack
                downloads: as code6_taskkill, but the process is ended by
                the session's end once WM_ENDSESSION returns (wine's
                wineboot terminates it, as Windows does), so its outcome is
                read from the log's last line, and the cancel report and
                the packs' deletion are done before that
  code7_old_data   a previous installation with data and no
                -deleteOldData:1: exit 7, MsgDeleteOldData in the log, the
                data and the previous files untouched, no pack requested

Screenshots are not taken (there is nothing to see); the installer's output
and the server's record go to BUILD_DIR/testing/unattended/<case>/; --keep
keeps the case's wine prefix.
"""
import ctypes
import os
import re
import shutil
import subprocess
import sys
import threading
import time
from urllib.parse import unquote

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installer_e2e_test as e2e  # noqa: E402
import installer_faults_test as faults  # noqa: E402
import installer_harness as h  # noqa: E402
from installer_harness import Failure, check, log  # noqa: E402

DIR_NAME = "Qiv"
DEPLOY_ROOT = "C:\\Deploy Root"
LOG_DIR = "C:\\deploy logs"
LOG_FILE = LOG_DIR + "\\qiv.log"
EARLIER_LINE = "an earlier run's line\r\n"
MESSAGES = dict(faults.MESSAGES, **{
    "MsgTrueColor": "Please set your screen resolution to True Color "
                    "(32 bit)",
    "MsgDiskSpace": "There is not enough disk space, please free sufficient "
                    "space for installation first.",
    "MsgDeleteOldData": "This install will delete all previous apps and "
                        "data. To backup your data",
})
SETUP_KEY = r"HKLM\SOFTWARE\FelcoraOnline\SetupInfo"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
PREV_DIR = "C:\\Games\\Old Qiv"
OLD_DATA = "bin/KalmorVMS/disk0.img"
OLD_MARKER = "bin/old_marker.txt"


# -- no window at any time ----------------------------------------------------

class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong),
                ("window_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


class MapWatcher:
    """Every top-level window that shows on `display` from the watcher's
    start to its stop, seen through X itself (the root window's
    MapNotify and ConfigureNotify events), so that a window shown for a
    moment counts too. What shows nothing is left out: input-only windows,
    and windows wholly outside the screen (wine maps a 1 x 1 window at
    (-1, -1) as the parent of its off-screen drawables, the hidden OpenGL
    probe's among them) unless they are moved onto it. It proves at its
    start that it sees a window of its own mapped."""

    SUBSTRUCTURE_NOTIFY = 1 << 19
    CREATE_NOTIFY = 16
    UNMAP_NOTIFY = 18
    MAP_NOTIFY = 19
    CONFIGURE_NOTIFY = 22
    INPUT_ONLY = 2

    def __init__(self, display):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                   ctypes.c_long]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
            ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
            ctypes.c_ulong]
        x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XGetClassHint.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                    ctypes.c_void_p]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XGetWindowAttributes.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong,
            ctypes.POINTER(XWindowAttributes)]
        u = ctypes.c_uint
        x.XGetGeometry.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(u), ctypes.POINTER(u), ctypes.POINTER(u),
            ctypes.POINTER(u)]
        # A window may be gone by the time it is looked at: its X error
        # must not end this process (Xlib's default handler exits).
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p,
                                        ctypes.c_void_p)
        self.ignore_errors = handler_type(lambda display, error: 0)
        x.XSetErrorHandler.argtypes = [handler_type]
        x.XSetErrorHandler(self.ignore_errors)
        self.x = x
        self.display = display
        self.dpy = x.XOpenDisplay(display.encode())
        check(self.dpy, "cannot open display %s" % display)
        x.XSelectInput(self.dpy, x.XDefaultRootWindow(self.dpy),
                       self.SUBSTRUCTURE_NOTIFY)
        x.XSync(self.dpy, 0)
        self.started = time.time()
        self.mapped = []
        self.names = {}
        self.offscreen = {}  # mapped windows outside the screen: name
        self.geometry = {}  # window: (x, y, width, height) as last told
        root = XWindowAttributes()
        x.XGetWindowAttributes(self.dpy, x.XDefaultRootWindow(self.dpy),
                               ctypes.byref(root))
        self.screen = (root.width, root.height)
        self.lock = threading.Lock()
        self.stopping = False
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()
        self._prove()

    def _on_screen(self, x, y, width, height):
        return x + width > 0 and y + height > 0 and \
            x < self.screen[0] and y < self.screen[1]

    def _shows(self, window, name):
        with self.lock:
            self.offscreen.pop(window, None)
            self.mapped.append(window)
            self.names[window] = name

    def _run(self):
        event = (ctypes.c_long * 24)()
        while not self.stopping:
            while self.x.XPending(self.dpy):
                self.x.XNextEvent(self.dpy, event)
                kind = event[0] & 0xFFFFFFFF
                window = event[5] & 0xFFFFFFFF
                # XCreateWindowEvent and XConfigureEvent: x, y, width and
                # height follow the window field (ints 12 to 15 on 64 bits).
                as_int = ctypes.cast(event, ctypes.POINTER(ctypes.c_int))
                if kind in (self.CREATE_NOTIFY, self.CONFIGURE_NOTIFY):
                    self.geometry[window] = tuple(as_int[12:16])
                if kind == self.MAP_NOTIFY:
                    attributes = XWindowAttributes()
                    known = self.x.XGetWindowAttributes(
                        self.dpy, window, ctypes.byref(attributes))
                    if known and attributes.window_class == self.INPUT_ONLY:
                        continue
                    name = self._class_of(window)
                    # A window already gone is judged by its last geometry.
                    place = (attributes.x, attributes.y, attributes.width,
                             attributes.height) if known else \
                        self.geometry.get(window)
                    if place is not None and not self._on_screen(*place):
                        with self.lock:
                            self.offscreen[window] = name
                        continue
                    self._shows(window, name)
                elif kind == self.UNMAP_NOTIFY:
                    with self.lock:
                        self.offscreen.pop(window, None)
                elif kind == self.CONFIGURE_NOTIFY and window in self.offscreen:
                    if self._on_screen(*self.geometry[window]):
                        self._shows(window, self._class_of(window) +
                                    " moved onto the screen")
            time.sleep(0.01)

    def _class_of(self, window):
        """The window's WM_CLASS (wine: the program's file name), read as
        it is mapped; "" when it has none or is gone."""
        hint = (ctypes.c_char_p * 2)()
        names = []
        if self.x.XGetClassHint(self.dpy, window, hint):
            names = [(v or b"").decode("utf-8", "replace") for v in hint]
            for i in range(2):
                if hint[i]:
                    self.x.XFree(ctypes.cast(hint, ctypes.POINTER(
                        ctypes.c_void_p))[i])
        root = ctypes.c_ulong()
        at = [ctypes.c_int() for _ in range(2)]
        size = [ctypes.c_uint() for _ in range(4)]
        if self.x.XGetGeometry(self.dpy, window, ctypes.byref(root),
                               *[ctypes.byref(v) for v in at + size]):
            names.append("%dx%d+%d+%d" % (size[0].value, size[1].value,
                                          at[0].value, at[1].value))
        names.append("%.1f s" % (time.time() - self.started))
        return " ".join(names)

    def _prove(self):
        x = self.x
        other = x.XOpenDisplay(self.display.encode())
        check(other, "cannot open display %s" % self.display)
        window = x.XCreateSimpleWindow(other, x.XDefaultRootWindow(other),
                                       0, 0, 10, 10, 0, 0, 0)
        x.XMapWindow(other, window)
        x.XSync(other, 0)
        h.wait_until(lambda: window in self.windows(), 10,
                     "the watcher seeing a window of its own mapped")
        x.XDestroyWindow(other, window)
        x.XCloseDisplay(other)
        with self.lock:
            self.mapped = [w for w in self.mapped if w != window]

    def windows(self):
        with self.lock:
            return list(self.mapped)

    def stop(self):
        if self.stopping:
            return
        self.stopping = True
        self.thread.join(10)
        self.x.XCloseDisplay(self.dpy)

    def check_none(self):
        seen = self.windows()
        with self.lock:
            names = ["0x%x %s" % (w, self.names.get(w, "")) for w in seen]
        check(not seen, "windows were mapped: %s" % "; ".join(names))


# -- one case -----------------------------------------------------------------

class Case:
    """A case's screen (watched), prefix, product server and installers."""

    def __init__(self, args, name, depth=24, hold=False, pace=False,
                 hold_query=False, scenario="good", pack_maker=None):
        self.display = h.PrivateDisplay(depth)
        self.watcher = None
        self.installers = []
        try:
            self.build = os.path.abspath(args.build)
            self.work = os.path.join(self.build, "testing", "unattended", name)
            shutil.rmtree(self.work, ignore_errors=True)
            os.makedirs(self.work)
            self.keep = args.keep
            self.shared_pack, self.tree = h.ensure_pack(self.build)
            packs = os.path.dirname(self.shared_pack)
            self.pack = self.shared_pack
            if pack_maker:
                packs = os.path.join(self.work, "packs")
                os.makedirs(packs)
                self.pack = os.path.join(packs, "QivPack.7z")
                pack_maker(self.shared_pack, self.pack)
            self.pack_size = os.path.getsize(self.pack)
            self.wow64 = h.runs_under_wow64(os.path.join(
                self.build, "app", "QivInstaller.exe"))
            self.prefix = h.Prefix(self.build, "unattended-" + name,
                                   self.display.name)
            self.server = h.Server(packs, os.path.join(self.work,
                                                       "requests.jsonl"),
                                   scenario=scenario,
                                   hold_install_pack="by-hand" if hold
                                   else False,
                                   pace_held_parts=hold and pace,
                                   hold_query=hold_query)
            # Watched from before the first installer starts.
            self.watcher = MapWatcher(self.display.name)
        except BaseException:
            if self.watcher:
                self.watcher.stop()
            self.display.stop()
            raise

    def start(self, *switches, silent=True, name="installer"):
        """QivInstaller.exe with "-unExternalQiv:", "-silent:" (unless
        `silent` is false) and `switches`, from a work folder of its own."""
        args = ("-unExternalQiv:",) + (("-silent:",) if silent else ()) + \
            tuple(switches)
        inst = h.Installer(self.build, self.prefix,
                           os.path.join(self.work, name), args=args)
        self.installers.append(inst)
        return inst

    def names(self):
        return h.request_names(self.server.requests)

    def install_dir(self, root=DEPLOY_ROOT):
        return root + "\\" + DIR_NAME

    def setup_key(self):
        return e2e.registry_prefix(self.wow64) + r"FelcoraOnline\SetupInfo"

    def close(self, failed):
        for inst in self.installers:
            inst.stop()
        if self.watcher:
            self.watcher.stop()
        h.end_run(None, self.server, self.prefix, self.keep or failed)
        self.display.stop()


def wait_code(inst, timeout=300):
    return inst.wait_exit(timeout)


def check_code(case, inst, code, timeout=300):
    got = wait_code(inst, timeout)
    check(got == code, "the unattended run ended with %d, expected %d; log: %s"
          % (got, code, inst.log_tail()))
    check(inst.log_has("unattended run ends: ") or code == 1,
          "no end line in the log")
    case.watcher.check_none()


def unattended_notices(inst):
    return [line.split("unattended notice: ", 1)[1].split("\t")[0]
            for line in inst.log_lines() if "unattended notice: " in line]


def check_notice(inst, message):
    check(unattended_notices(inst) == [message], "notices logged %r, expected "
          "[%r]" % (unattended_notices(inst), message))
    check(inst.notices() == [] and inst.dialogs() == [],
          "a dialog was shown: %r %r" % (inst.notices(), inst.dialogs()))


def check_nothing_left(case, inst):
    """No download folder, no pack anywhere below Local AppData, nothing
    extracted or recorded."""
    folder = case.prefix.download_folder
    check(not os.path.exists(folder), "the download folder is still there")
    packs = [os.path.join(d, n) for d, _, files in
             os.walk(case.prefix.local_appdata) for n in files
             if n.startswith(("QivInsPack", "QivPackZip", "rcpack"))]
    check(not packs, "pack files left: %r" % packs)
    check(not inst.log_has("Start Extract File"), "the extraction started")
    check(case.prefix.reg_query(case.setup_key()) is None,
          "an install is recorded: %r" % case.prefix.reg_query(
              case.setup_key()))
    for root in (DEPLOY_ROOT, case.prefix.windows(case.prefix.roaming)):
        exe = case.prefix.unix(case.install_dir(root) + "\\bin\\Qiv.exe")
        check(not os.path.exists(exe), "a program was installed: %s" % exe)


def check_requests(case, absent=(), once=()):
    names = case.names()
    refused = [r for r in case.server.requests if r["verdict"] == "refused"]
    check(not refused, "refused requests: %r" % refused)
    for name in absent:
        check(name not in names, "%r was sent: %r" % (name, names))
    for name in once:
        check(names.count(name) == 1, "%r sent %d times: %r" % (
            name, names.count(name), names))
    return names


def check_installed(case, inst, install_dir):
    """The tree, the 21 registry values and the window install's record."""
    unix_dir = case.prefix.unix(install_dir)
    problems = h.compare_tree(case.tree, unix_dir)
    check(not problems, "installed tree: %s" % "; ".join(problems[:10]))
    backup = case.prefix.reg_query(e2e.BACKUP_KEY) or {}
    table = e2e.expected_registry(install_dir, backup.get("backup", ""),
                                  case.pack_size, case.wow64)
    wrong = []
    for key, name, data in table:
        got = (case.prefix.reg_query(key) or {}).get(name)
        if got != data:
            wrong.append("%s [%s] = %r, expected %r" % (key, name, got, data))
    check(not wrong, "registry: " + "; ".join(wrong))
    names = check_requests(case, ("loadcancel", "diagnose"),
                           ("loadstart", "loaded", "installed"))
    check(names[0] == "infor" and names.index("loadstart") <
          names.index("loaded") < names.index("installed") and
          names[-1] == "installed", "reports %r" % names)
    check(not os.path.exists(case.prefix.download_folder),
          "the download folder is still there")


def copied_log(case):
    with open(case.prefix.unix(LOG_FILE), "rb") as f:
        return f.read()


def check_log_copy(case, inst):
    """The -log: file: the earlier run's line first, then every line of the
    installer's own log, in UTF-8."""
    data = copied_log(case)
    check(data.startswith(EARLIER_LINE.encode()), "the earlier line was "
          "overwritten: %r" % data[:80])
    text = data[len(EARLIER_LINE):].decode("utf-8")
    copy = text.split("\r\n")
    check(copy[-1] == "", "the copy does not end with a line end")
    own = inst.log_lines()
    check(copy[:-1] == own, "the copy differs from the log: %d and %d "
          "lines; first differing: %r" % (
              len(copy) - 1, len(own), next(
                  ((a, b) for a, b in zip(copy, own) if a != b), None)))
    check(any("unattended run ends: installed, exit code 0" in line
              for line in copy), "no end line in the copy")


# -- the cases ----------------------------------------------------------------

def case_options(args, on):
    case = Case(args, "options_on" if on else "options_off")
    failed = True
    try:
        bit = "1" if on else "0"
        os.makedirs(case.prefix.unix(LOG_DIR))
        with open(case.prefix.unix(LOG_FILE), "wb") as f:
            f.write(EARLIER_LINE.encode())
        switches = ["-dir:" + DEPLOY_ROOT, "-desktop:" + bit,
                    "-taskbar:" + bit, "-autorun:" + bit, "-log:" + LOG_FILE]
        if on:
            switches += ["-launch:1", "-timeout:60"]
        inst = case.start(*switches)
        check_code(case, inst, 0)
        install_dir = case.install_dir()
        check_installed(case, inst, install_dir)
        e2e.check_links(case.prefix, install_dir, desktop=on)
        run = case.prefix.reg_query(RUN_KEY) or {}
        exe = install_dir + "\\bin\\Qiv.exe"
        if on:
            check(run.get("Qiv") == '"%s"' % exe, "autostart %r" % run)
        else:
            check("Qiv" not in run, "autostart value written: %r" % run)
        check(inst.log_has("set TASKBAR") == on, "the pin step %s" %
              ("missing" if on else "ran"))
        launch = case.prefix.unix(install_dir + "\\bin\\qiv_launch.txt")
        if on:
            h.wait_until(lambda: os.path.exists(launch), 60, "the emulator")
            first = h.read_text(launch).split("\r\n")[0]
            check(first.startswith('"%s"' % exe), "emulator started as %r"
                  % first)
        else:
            check(not os.path.exists(launch), "the emulator was started")
        check(inst.pages()[-1:] == ["id_panel_complete"], "pages %r"
              % inst.pages())
        check_notice_free(inst)
        case.prefix.wait_idle()
        check_log_copy(case, inst)
        case.watcher.check_none()
        failed = False
    finally:
        case.close(failed)


def check_notice_free(inst):
    check(unattended_notices(inst) == [] and inst.notices() == [],
          "notices: %r %r" % (unattended_notices(inst), inst.notices()))


def seed_previous(case, data=True):
    """A previous installation in PREV_DIR (registry and folder), with data
    in bin\\KalmorVMS when `data`."""
    unix_prev = case.prefix.unix(PREV_DIR)
    files = [(OLD_MARKER, 100)] + ([(OLD_DATA, 5000)] if data else [])
    for rel, size in files:
        path = os.path.join(unix_prev, *rel.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(b"o" * size)
    case.prefix.reg_set(case.setup_key(), "InstallPath", PREV_DIR)
    return unix_prev


def case_old_data_delete(args):
    case = Case(args, "old_data_delete")
    failed = True
    try:
        unix_prev = seed_previous(case)
        # The folder switch gives way to the previous installation.
        inst = case.start("-deleteOldData:1", "-dir:" + DEPLOY_ROOT)
        check_code(case, inst, 0)
        check(inst.log_has("unattended run: old data deleted"),
              "the deletion is not logged")
        for rel in (OLD_DATA, OLD_MARKER):
            check(not os.path.exists(os.path.join(unix_prev, *rel.split("/"))),
                  "%s is still there" % rel)
        check_installed(case, inst, PREV_DIR)
        check(not os.path.exists(case.prefix.unix(case.install_dir())),
              "a folder was made at -dir: beside the previous installation")
        failed = False
    finally:
        case.close(failed)


def case_code1_instances(args):
    case = Case(args, "code1_instances", hold=True, pace=True)
    failed = True
    try:
        first = case.start("-dir:" + DEPLOY_ROOT, name="first")
        first.wait(lambda: "loadstart" in case.names(), 120,
                   "the first run's download")
        check(case.server.server.install_hold.wait_held(3, 120),
              "three parts held at the server")
        names_before = case.names()
        window = case.start(silent=False, name="window")
        check(wait_code(window, 60) == 0, "the window run ended with %d"
              % window.process.returncode)
        first.wait_log("another instance asked to be shown", 60)
        started = time.time()
        second = case.start("-dir:C:\\Elsewhere", name="second")
        code = wait_code(second, 60)
        log("the second unattended run ended with %d after %.1f s"
            % (code, time.time() - started))
        check(code == 1, "the second unattended run ended with %d" % code)
        check(case.names() == names_before or all(
            n == "pack" for n in case.names()[len(names_before):]),
            "the other runs reached the server: %r" % case.names())
        starts = [l for l in first.log_lines() if "downloader start" in l]
        check(len(starts) == 1, "start-up lines of other runs: %r" % starts)
        check(first.process.poll() is None, "the first run ended")
        case.server.server.install_hold.release()
        check_code(case, first, 0)
        check_installed(case, first, case.install_dir())
        failed = False
    finally:
        case.close(failed)


def plant_links(case):
    """A victim file outside everything, a Unix symbolic link to its folder
    in the log folder, and a hard link to it there."""
    victim_dir = case.prefix.unix("C:\\victim")
    os.makedirs(victim_dir)
    victim = os.path.join(victim_dir, "keep.txt")
    with open(victim, "wb") as f:
        f.write(b"not yours\r\n")
    logs = case.prefix.unix(LOG_DIR)
    os.makedirs(logs)
    os.symlink(victim_dir, os.path.join(logs, "linked"))
    os.link(victim, os.path.join(logs, "hard.log"))
    return victim


def case_code1_switches(args):
    case = Case(args, "code1_switches")
    failed = True
    try:
        victim = plant_links(case)
        runs = [
            ("-desktop:2", ["-desktop:2"], "-desktop: has an unusable value"),
            ("relative -dir:", ["-dir:Games\\Qiv"],
             "-dir: is refused by the install-path rule"),
            ("-log: through a link", ["-log:" + LOG_DIR + "\\linked\\qiv.log"],
             "a folder on the way is a link"),
            ("-log: at a hard link", ["-log:" + LOG_DIR + "\\hard.log"],
             "the file has other names (a hard link)"),
        ]
        for i, (what, switches, reason) in enumerate(runs):
            inst = case.start(*switches, name="run%d" % i)
            code = wait_code(inst, 120)
            check(code == 1, "%s: ended with %d" % (what, code))
            # The runs share the pack folder's log: this run's line is the
            # last refusal.
            refusals = [l for l in inst.log_lines()
                        if "unattended run not started" in l]
            check(len(refusals) == i + 1 and reason in refusals[-1],
                  "%s: refusals logged %r, expected %r last" % (
                      what, refusals, reason))
            case.prefix.wait_idle()
        check(case.server.requests == [], "requests: %r" % case.names())
        with open(victim, "rb") as f:
            check(f.read() == b"not yours\r\n", "the victim changed")
        check(os.listdir(os.path.dirname(victim)) == ["keep.txt"],
              "a file was made beside the victim: %r"
              % os.listdir(os.path.dirname(victim)))
        check_nothing_left(case, inst)
        case.watcher.check_none()
        failed = False
    finally:
        case.close(failed)


def case_code2_depth16(args):
    case = Case(args, "code2_depth16", depth=16)
    failed = True
    try:
        inst = case.start("-dir:" + DEPLOY_ROOT)
        check_code(case, inst, 2, 120)
        check_notice(inst, MESSAGES["MsgTrueColor"])
        case.prefix.wait_idle()
        names = check_requests(case)
        check(names == ["diagnose"], "requests %r, expected the error report "
              "alone" % names)
        report = unquote(case.server.requests[0]["target"])
        check(report.endswith("&failMsg=32True Color&version=3.5.1.0"),
              "the error report %r" % report)
        check_nothing_left(case, inst)
        failed = False
    finally:
        case.close(failed)


def case_code3_answer(args):
    case = Case(args, "code3_answer", scenario="retmsg")
    failed = True
    try:
        inst = case.start("-dir:" + DEPLOY_ROOT)
        check_code(case, inst, 3, 120)
        check_notice(inst, MESSAGES["MsgLatestInstaller"])
        case.prefix.wait_idle()
        check(case.names() == ["infor"], "requests %r" % case.names())
        check_nothing_left(case, inst)
        failed = False
    finally:
        case.close(failed)


def case_code3_timeout(args):
    case = Case(args, "code3_timeout", hold_query=True)
    failed = True
    try:
        started = time.time()
        inst = case.start("-dir:" + DEPLOY_ROOT, "-timeout:5")
        check_code(case, inst, 3, 120)
        took = time.time() - started
        check(took >= 5, "ended after %.1f s, before its time-out" % took)
        check(inst.log_has("the package query was not answered within 5 s"),
              "the time-out is not logged: %s" % inst.log_tail())
        check(case.server.server.query_arrived.is_set(), "no query arrived")
        case.server.server.query_release.set()
        case.prefix.wait_idle()
        check("pack" not in case.names() and "loadstart" not in case.names(),
              "downloaded: %r" % case.names())
        check_nothing_left(case, inst)
        failed = False
    finally:
        case.close(failed)


def case_code4_no_room(args):
    case = Case(args, "code4_no_room", hold_query=True)
    failed = True
    try:
        inst = case.start("-dir:" + DEPLOY_ROOT)
        inst.wait(lambda: case.server.server.query_arrived.is_set(), 120,
                  "the package query held at the server")
        folder = case.prefix.download_folder
        check(os.path.isdir(folder), "no download folder once the query came")
        shutil.rmtree(folder)
        with open(folder, "wb") as f:
            f.write(b"not a folder")
        case.server.server.query_release.set()
        check_code(case, inst, 4, 120)
        check_notice(inst, MESSAGES["MsgDiskSpace"])
        case.prefix.wait_idle()
        names = check_requests(case, ("loaded", "installed", "loadcancel",
                                      "diagnose"), ("loadstart",))
        # The range probe alone, before the reservation failed: no part.
        packs = [r.get("range") for r in case.server.requests
                 if h.request_name(r) == "pack"]
        check(packs == ["bytes=0-0"] and names.index("pack") <
              names.index("loadstart"), "pack requests %r (%r)"
              % (packs, names))
        os.remove(folder)
        check_nothing_left(case, inst)
        failed = False
    finally:
        case.close(failed)


def case_code4_stall(args):
    case = Case(args, "code4_stall", hold=True, pace=False)
    failed = True
    try:
        inst = case.start("-dir:" + DEPLOY_ROOT, "-timeout:5")
        check_code(case, inst, 4, 180)
        check(inst.log_has("no byte arrived for 5 s: the download is given "
                           "up"), "the time-out is not logged: %s"
              % inst.log_tail())
        case.server.server.install_hold.release()
        case.prefix.wait_idle()
        names = check_requests(case, ("loaded", "installed", "loadcancel",
                                      "diagnose"), ("loadstart",))
        check(names.index("loadstart") < len(names) and "pack" in names,
              "no download: %r" % names)
        check_nothing_left(case, inst)
        failed = False
    finally:
        case.close(failed)


def case_code5_damaged(args):
    case = Case(args, "code5_damaged", pack_maker=faults.damaged_lzma)
    failed = True
    try:
        inst = case.start("-dir:" + DEPLOY_ROOT)
        check_code(case, inst, 5, 300)
        code = faults.extraction_code(inst)
        check(code in (1, 3), "extraction code %r" % code)
        check_notice(inst, faults.expected_extract_message(code))
        case.prefix.wait_idle()
        names = check_requests(case, ("installed", "loadcancel", "diagnose"),
                               ("loadstart", "loaded"))
        check(case.prefix.reg_query(case.setup_key()) is None,
              "install values written")
        check(not os.path.exists(case.prefix.download_folder),
              "the download folder is still there")
        log("requests: %r" % names)
        failed = False
    finally:
        case.close(failed)


def pid_of(inst):
    """The Windows process id the unattended run logs at its start."""
    line = inst.wait_log("unattended run (process ", 120)
    del line
    for text in inst.log_lines():
        found = re.search(r"unattended run \(process (\d+)\)", text)
        if found:
            return int(found.group(1))
    raise Failure("no process id logged")


def taskkill(case, pid):
    code, text = case.prefix.run("taskkill", "/PID", str(pid))
    log("taskkill /PID %d: %d %s" % (pid, code, text.strip()))
    check(code == 0, "taskkill /PID %d failed (%d): %s" % (pid, code, text))


SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"


def left_for_reboot(case):
    """What is left of the download folder when the session ended (a file a
    cut-off transfer still held) is marked for deletion at the next start
    of Windows, the folder after its files; then it counts as gone."""
    folder = case.prefix.download_folder
    if not os.path.exists(folder):
        return
    pending = (case.prefix.reg_query(SESSION_MANAGER) or {}).get(
        "PendingFileRenameOperations", "")
    names = [p.lower() for p in re.split(r"\\0|\0", pending) if p]
    left = [os.path.join(d, n) for d, _, files in os.walk(folder)
            for n in files] + [folder]
    log("left for the next start of Windows: %r" % left)
    for path in left:
        windows = case.prefix.windows(path).lower()
        check(any(n.endswith(windows[2:]) for n in names),
              "%s is left and not marked for deletion at reboot (%r)"
              % (windows, names))
    shutil.rmtree(folder)


def end_session(case, pid):
    del pid
    code, text = case.prefix.run("wineboot", "--end-session")
    log("wineboot --end-session: %d %s" % (code, text.strip()))


def case_code6_download(args, name, how, message, ended_by_system=False):
    case = Case(args, name, hold=True, pace=True)
    failed = True
    try:
        inst = case.start("-dir:" + DEPLOY_ROOT)
        pid = pid_of(inst)
        inst.wait(lambda: "loadstart" in case.names(), 120, "the download")
        check(case.server.server.install_hold.wait_held(3, 120),
              "three parts held at the server")
        how(case, pid)
        if ended_by_system:
            inst.wait_exit(120)
            check(inst.log_has("unattended run ends: cancelled, exit code 6"),
                  "no end line: %s" % inst.log_tail())
            case.watcher.check_none()
            left_for_reboot(case)
        else:
            check_code(case, inst, 6, 120)
        check(inst.log_has("unattended run: %s during the download: "
                           "cancelled" % message), "the cancel is not logged")
        case.prefix.wait_idle()
        names = check_requests(case, ("loaded", "installed", "diagnose"),
                               ("loadcancel",))
        check(names.index("loadstart") < names.index("loadcancel"),
              "reports %r" % names)
        cancel = [r for r in case.server.requests
                  if h.request_name(r) == "loadcancel"][0]
        check(cancel["verdict"] == "accepted" and re.search(
            r"@TotalSize:%d&version=3\.5\.1\.0$" % case.pack_size,
            cancel["target"]), "the cancel report %r" % cancel["target"])
        check_nothing_left(case, inst)
        failed = False
    finally:
        case.close(failed)


def case_code6_before(args):
    case = Case(args, "code6_before", hold_query=True)
    failed = True
    try:
        inst = case.start("-dir:" + DEPLOY_ROOT)
        pid = pid_of(inst)
        inst.wait(lambda: case.server.server.query_arrived.is_set(), 120,
                  "the package query held at the server")
        taskkill(case, pid)
        check_code(case, inst, 6, 120)
        check(inst.log_has("unattended run: WM_CLOSE before the download: "
                           "cancelled"), "the cancel is not logged")
        case.server.server.query_release.set()
        case.prefix.wait_idle()
        check(case.names() in ([], ["infor"]), "requests %r" % case.names())
        check_nothing_left(case, inst)
        failed = False
    finally:
        case.close(failed)


def case_code7_old_data(args):
    case = Case(args, "code7_old_data")
    failed = True
    try:
        unix_prev = seed_previous(case)
        before = {rel: os.path.getsize(os.path.join(unix_prev,
                                                    *rel.split("/")))
                  for rel in (OLD_DATA, OLD_MARKER)}
        inst = case.start("-dir:" + DEPLOY_ROOT)
        check_code(case, inst, 7, 120)
        check_notice(inst, MESSAGES["MsgDeleteOldData"])
        check(inst.log_has("old data kept (no -deleteOldData:1)"),
              "the kept data is not logged")
        case.prefix.wait_idle()
        for rel, size in before.items():
            path = os.path.join(unix_prev, *rel.split("/"))
            check(os.path.isfile(path) and os.path.getsize(path) == size,
                  "%s changed" % rel)
        names = check_requests(case, ("loadstart", "loaded", "installed",
                                      "loadcancel", "diagnose"))
        check([n for n in names if n != "pack"] in ([], ["infor"]) and
              names.count("pack") <= 1, "requests %r" % names)
        check(not os.path.exists(case.prefix.download_folder),
              "the download folder is still there")
        check(not os.path.exists(case.prefix.unix(case.install_dir())),
              "a folder was made at -dir:")
        failed = False
    finally:
        case.close(failed)


def main():
    return h.run_suite({
        "options_off": lambda args: case_options(args, False),
        "options_on": lambda args: case_options(args, True),
        "old_data_delete": case_old_data_delete,
        "code1_instances": case_code1_instances,
        "code1_switches": case_code1_switches,
        "code2_depth16": case_code2_depth16,
        "code3_answer": case_code3_answer,
        "code3_timeout": case_code3_timeout,
        "code4_no_room": case_code4_no_room,
        "code4_stall": case_code4_stall,
        "code5_damaged": case_code5_damaged,
        "code6_taskkill": lambda args: case_code6_download(
            args, args.case, taskkill, "WM_CLOSE"),
        "code6_endsession": lambda args: case_code6_download(
            args, args.case, end_session, "WM_ENDSESSION",
            ended_by_system=True),
        "code6_before": case_code6_before,
        "code7_old_data": case_code7_old_data,
    })


if __name__ == "__main__":
    sys.exit(main())
