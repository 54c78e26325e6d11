"""Runs the real QivInstaller.exe under wine like a user and reads back
what it did.

The pieces, each usable alone (testing/installer_e2e_test.py and
scripts/demo use them together):

  template_prefix(build)   a pristine wine prefix, made once per build tree
                           (fonts as scripts/wine-run makes them; the user's
                           shell folders are real folders inside the
                           prefix, not links to the Unix home)
  Prefix                   a fresh copy of the template for one run, on an
                           Xvfb screen of its own (PrivateDisplay): wine
                           commands in it, its user folders, registry reads
                           (wine64 reg query), shortcuts, shut-down
  ensure_pack(build)       the stand-in install pack of a build
                           (testing/product/make_install_pack.py), made once
                           and kept with its laid-out tree
  Server                   testing/product_server.py on 127.0.0.1: the API
                           port 9090 and the game-center port 8888 that the
                           installer's "-unExternalQiv:" endpoints name
  Installer                QivInstaller.exe started in a prefix (debug log
                           on), its window found on the display, controls
                           clicked at their places, screenshots and pixels,
                           its debug log read
  compare_tree             an installed tree against the pack's source
  NoticeReference          the notice dialog as uikit_gallery draws it for a
                           text, in the same prefix: its message rectangle
                           (id_static_tip2) to compare with the installer's
                           notice, and where its button is

Geometry: the main window is 492 x 402 (492 x 472 on the custom page),
centred on the screen; page controls sit in the panel at (6, 246); controls
aligned right count from the right edge. CONTROLS holds the English
description's rectangles in window coordinates.
"""
import fcntl
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import product_server  # noqa: E402
from wine_ui import (SLOWDOWN, Failure, Grabber, Image, check,  # noqa: E402,F401
                     click,
                     close_to, display_of, find_windows, is_viewable, move_to,
                     screenshot, wait_until, window_rect, window_state,
                     winpath, xdotool)

WINE_RUN = os.path.join(REPO, "scripts", "wine-run")
WINESERVER = "/usr/lib/wine/wineserver64"
# The processes wine starts on its own in every prefix and keeps running
# while its server lives.
SERVICE_PROCESSES = {"services.exe", "winedevice.exe", "plugplay.exe",
                     "svchost.exe", "rpcss.exe", "explorer.exe",
                     "conhost.exe"}
API_PORT = 9090
WEB_PORT = 8888
WINDOW_SIZE = (492, 402)
CUSTOM_SIZE = (492, 472)
PANEL = (6, 246)


def _panel(x, y, w, h):
    return (PANEL[0] + x, PANEL[1] + y, w, h)


# English description, window coordinates (left, top, width, height).
CONTROLS = {
    "id_close": (492 - 33, 21, 11, 12),
    "id_btn_min": (492 - 76, 21, 11, 12),
    # red, shown while the window shakes (the reader's default height)
    "id_static_tryshutdown": (96, 274, 300, 20),
    # main page
    "id_install": _panel(160, 28, 180, 42),
    "id_checkbox": _panel(20, 89, 30, 27),
    "id_openurl": _panel(40, 94, 220, 27),
    "id_userinstall": _panel(385, 94, 89, 27),  # clipped by the panel
    # custom page
    "id_edit_installpath": _panel(91, 27, 268, 30),
    "id_static_patherror": _panel(91, 62, 230, 20),
    "id_btn_installdir": _panel(480 - 102, 28, 82, 29),
    "id_checkbox_shortcut": _panel(20, 87, 155, 27),
    "id_checkbox_easymenu": _panel(178, 87, 125, 27),
    "id_checkbox_autorun": _panel(308, 87, 170, 27),
    "id_btn_installnow": _panel(124, 145, 120, 37),
    "id_btn_backmain": _panel(264, 145, 93, 37),
    # download page
    "id_progress_download": _panel(20, 84, 405, 2),
    # complete page
    "id_btn_usenow": _panel(150, 56, 200, 37),
}

# The quit and notice dialog (English description), dialog coordinates.
DIALOG_SIZE = (382, 232)
DIALOG_CONTROLS = {
    "id_btn_close": (382 - 33, 21, 11, 12),
    "id_btn_ok": (240, 145, 84, 28),
    "id_btn_cancal": (80, 135, 140, 42),
    "id_btn_quit": (151, 192, 84, 28),
    "id_static_tip2": (41, 86, 300, 92),
}

# The Chinese description (LC_ALL=zh_CN.UTF-8) moves and resizes these; the
# rest sit where the English ones do.
CONTROLS_ZH = dict(CONTROLS)
CONTROLS_ZH.update({
    "id_install": _panel(180, 28, 120, 42),
    "id_checkbox": _panel(20, 89, 70, 27),
    "id_openurl": _panel(92, 94, 160, 27),
    "id_checkbox_shortcut": _panel(20, 87, 155, 27),
    "id_checkbox_easymenu": _panel(185, 87, 125, 27),
    "id_checkbox_autorun": _panel(325, 87, 125, 27),
})
LANGUAGES = {
    # name: environment of the installer, control places, log code page
    "en": ({}, CONTROLS, "cp1252"),
    "zh": ({"LC_ALL": "zh_CN.UTF-8"}, CONTROLS_ZH, "gbk"),
}


# Where a click lands on each control: the check box's mark (20 x 20 at
# the left), the start of a link's text, a button's middle.
def click_point(control, controls=None):
    x, y, w, h = (controls or CONTROLS)[control]
    if control.startswith("id_checkbox"):
        return x + 10, y + h // 2
    if control in ("id_openurl", "id_userinstall"):
        return x + 25, y + h // 2
    if control == "id_edit_installpath":
        return x + w - 20, y + h // 2
    return x + w // 2, y + h // 2


# Files the stand-ins write into the installed tree (testing/product/standin.h).
STANDIN_RECORDS = ("bin/qiv_launch.txt", "bin/sound_tap_registered.txt",
                   "bin/Stagehand_started.txt", "bin/Qiv_unload_started.txt",
                   "bin/QivVMHandle_started.txt", "bin/qiv_adb_started.txt",
                   "qivvm/QIVVMa_started.txt", "qivvm/QIVVMx_started.txt")


def log(text):
    print(text, flush=True)


def _locked(lock_path):
    f = open(lock_path, "w")
    fcntl.flock(f, fcntl.LOCK_EX)
    return f


def _ignore_file_size_signal():
    """In the child before exec: a write past the file-size limit fails
    with EFBIG instead of ending the process (an ignored signal stays
    ignored across exec)."""
    import signal
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)


# -- a loopback of our own ----------------------------------------------------

def end_run(installer, server, prefix, keep):
    """Ends one case's run: the installer (if started), the product server,
    and the prefix, which is kept (shut down, its path logged) when `keep`
    and removed otherwise."""
    if installer:
        installer.stop()
    server.stop()
    if keep:
        prefix.shutdown()
        log("prefix kept: %s" % prefix.path)
    else:
        prefix.remove()


def run_suite(cases):
    """The command line of an end-to-end suite:

      SCRIPT --build BUILD_DIR --case NAME [--keep]

    `cases` maps each case's name to a callable taking the parsed arguments.
    The case runs in a private network (in_private_network) and the line
    "ok NAME (N s)" or "FAIL NAME: why" ends its output; returns the exit
    code."""
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--case", required=True, choices=sorted(cases))
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    code = in_private_network([os.path.abspath(sys.argv[0])] + sys.argv[1:])
    if code is not None:
        return code
    started = time.time()
    try:
        cases[args.case](args)
    except Failure as failure:
        print("FAIL %s: %s" % (args.case, failure))
        return 1
    print("ok %s (%.0f s)" % (args.case, time.time() - started))
    return 0


def in_private_network(argv):
    """Runs this program again inside a network namespace of its own (with
    only its loopback up), unless it already runs in one: the installer's
    test endpoints are fixed (127.0.0.1:9090 and :8888), and another
    product server on this machine's loopback must not answer it. The X
    display and wine's server are reached through their socket files, which
    a network namespace does not hide. Returns the exit code of the run
    in the namespace, or None when the caller should go on here (already
    inside, or namespaces are not available)."""
    if os.environ.get("QIV_E2E_PRIVATE_NET"):
        return None
    probe = subprocess.run(["unshare", "--net", "true"],
                           stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    if probe.returncode != 0:
        log("no private network namespace: using this machine's loopback")
        return None
    env = dict(os.environ)
    env["QIV_E2E_PRIVATE_NET"] = "1"
    return subprocess.call(
        ["unshare", "--net", "--", "sh", "-c",
         'ip link set lo up && exec "$0" "$@"', sys.executable] + argv,
        env=env)


# -- wine prefixes ---------------------------------------------------------

def _wine_env(prefix_path, display):
    env = dict(os.environ)
    env["QIV_WINEPREFIX"] = prefix_path
    env["WINEPREFIX"] = prefix_path
    env["DISPLAY"] = display
    env.pop("KalmorDebug1549", None)
    return env


def template_prefix(build):
    """Path of the build's pristine prefix, made on first use."""
    build = os.path.abspath(build)
    wine_dir = os.path.join(build, "wine")
    os.makedirs(wine_dir, exist_ok=True)
    path = os.path.join(wine_dir, "e2e-template")
    marker = os.path.join(path, ".qiv-e2e-template")
    if os.path.exists(marker):
        return path
    with _locked(path + ".lock"):
        if os.path.exists(marker):
            return path
        shutil.rmtree(path, ignore_errors=True)
        started = time.time()
        # On a screen of its own: the build's shared display belongs to the
        # tests outside this namespace (PrivateDisplay says why).
        display = PrivateDisplay()
        try:
            env = _wine_env(path, display.name)
            # The runner makes the prefix (wineboot, fonts, font links).
            subprocess.run([WINE_RUN, "cmd", "/c", "exit"], env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
            check(os.path.exists(os.path.join(path, ".qiv-ready")),
                  "the wine runner did not make the prefix %s" % path)
            subprocess.run([WINESERVER, "-w"], env=env, check=False)
        finally:
            display.stop()
        _real_shell_folders(path)
        open(marker, "w").close()
        log("template prefix made in %.1f s" % (time.time() - started))
    return path


def _real_shell_folders(path):
    """Shell folders that wine links to the Unix home (Desktop,
    Documents, ...) become folders of the prefix, so that shortcuts land
    where each test can see them and nowhere else."""
    for user in glob.glob(os.path.join(path, "drive_c", "users", "*")):
        for name in os.listdir(user):
            entry = os.path.join(user, name)
            if os.path.islink(entry):
                os.remove(entry)
                os.makedirs(entry)


class Prefix:
    """A fresh copy of the template prefix at build/wine/e2e-<name>, on
    `display`, or without one on a screen of its own (PrivateDisplay, ended
    by shutdown() and remove()).

    With QIV_E2E_PREFIX in the environment, that prefix is used in place
    instead, on the caller's display (DISPLAY): a throw-away prefix made
    elsewhere, such as one of the 32-bit virtual machine's (whose disk is a
    snapshot that no run keeps). It is not copied and not removed, and the
    wine runner takes it as it is (no fonts added)."""

    def __init__(self, build, name, display=None):
        build = os.path.abspath(build)
        self.build = build
        self.in_place = bool(os.environ.get("QIV_E2E_PREFIX"))
        self.own_display = None
        if self.in_place:
            self.path = os.environ["QIV_E2E_PREFIX"]
            display = display or os.environ.get("DISPLAY", "")
        else:
            template = template_prefix(build)
            self.path = os.path.join(build, "wine", "e2e-" + name)
        # A wineserver left by an earlier run of the same name goes first.
        self.env = _wine_env(self.path, display or "")
        self.shutdown()
        if not display:
            self.own_display = PrivateDisplay()
            display = self.own_display.name
        self.display = display
        # The X tools of this process act on the same display.
        os.environ["DISPLAY"] = self.display
        self.env = _wine_env(self.path, self.display)
        if self.in_place:
            _real_shell_folders(self.path)
            open(os.path.join(self.path, ".qiv-ready"), "a").close()
        else:
            shutil.rmtree(self.path, ignore_errors=True)
            subprocess.run(["cp", "-a", "--reflink=auto", template,
                            self.path], check=True)
            self.start_desktop()
        users = [u for u in glob.glob(os.path.join(self.path, "drive_c",
                                                   "users", "*"))
                 if os.path.basename(u) != "Public"]
        self.user = users[0]

    def start_desktop(self, attempts=5):
        """Starts the prefix's desktop (wine's explorer) before the program
        under test, with a program that lists the windows. The first
        program of a prefix that needs the desktop starts explorer and
        waits only 10 s for it; on a loaded machine explorer takes longer,
        and that program then has no display driver at all ("The explorer
        process failed to start": no window, an early exit). Here such a
        start is tried again until the desktop answers; explorer goes on
        starting meanwhile.

        The prefix's wineserver is made persistent first (shutdown() ends
        it): by default it ends, and explorer with it, a few seconds after
        its last program, and on a loaded machine that gap opens before
        the program under test starts, which then starts explorer anew,
        unguarded."""
        lister = os.path.join(self.build, "testing", "post_syscommand.exe")
        if not os.path.exists(lister):
            return
        subprocess.run([WINESERVER, "-p"], env=self.env, check=False,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        for attempt in range(1, attempts + 1):
            out = subprocess.run(
                [WINE_RUN, winpath(lister), "no-such-program.exe", "state"],
                env=dict(self.env, WINEDEBUG="err+all,fixme-all"),
                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                stderr=subprocess.STDOUT, timeout=120 * SLOWDOWN)
            text = out.stdout.decode("utf-8", "replace")
            if "explorer process failed" not in text and \
                    "no driver" not in text:
                return
            log("the prefix's desktop was not ready (attempt %d)" % attempt)
        raise Failure("the prefix's desktop did not start: %s" % text[-500:])

    @property
    def is_64bit(self):
        """Whether the prefix is a 64-bit Windows (wine writes its
        architecture into system.reg: "#arch=win64" or "#arch=win32")."""
        with open(os.path.join(self.path, "system.reg"), "rb") as f:
            head = f.read(4096)
        return b"#arch=win32" not in head

    # folders of the prefix, as Unix paths
    def unix(self, windows_path):
        """Unix path of a C: path of this prefix."""
        p = windows_path.replace("\\", "/")
        check(p[:2].upper() == "C:", "not a C: path: %r" % windows_path)
        return os.path.join(self.path, "drive_c", p[3:])

    def windows(self, unix_path):
        rel = os.path.relpath(unix_path, os.path.join(self.path, "drive_c"))
        return "C:\\" + rel.replace("/", "\\")

    @property
    def local_appdata(self):
        return os.path.join(self.user, "AppData", "Local")

    @property
    def roaming(self):
        return os.path.join(self.user, "AppData", "Roaming")

    @property
    def desktop(self):
        return os.path.join(self.user, "Desktop")

    @property
    def start_menu(self):
        return os.path.join(self.roaming, "Microsoft", "Windows",
                            "Start Menu")

    @property
    def taskbar(self):
        return os.path.join(self.roaming, "Microsoft", "Internet Explorer",
                            "Quick Launch", "User Pinned", "TaskBar")

    @property
    def pack_folder(self):
        return os.path.join(self.local_appdata, "Qiv", "KalmorInstallPack")

    @property
    def download_folder(self):
        return os.path.join(self.local_appdata, "QivInsPackFileder")

    def run(self, *args, timeout=120, env=None, encoding="utf-8"):
        """Runs a program of the prefix to its end: (exit code, output
        decoded from `encoding`); `env` adds to the environment."""
        out = subprocess.run([WINE_RUN] + list(args),
                             env=dict(self.env, **(env or {})),
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL,
                             timeout=timeout * SLOWDOWN)
        return out.returncode, out.stdout.decode(encoding, "replace")

    def reg_query(self, key, env=None, encoding="utf-8"):
        """Values of one registry key (64-bit view) as {name: data}; the
        unnamed value is "". None when the key is missing."""
        code, text = self.run("reg", "query", key, "/reg:64", env=env,
                              encoding=encoding)
        if code != 0:
            return None
        values = {}
        for line in text.splitlines():
            if not line.startswith("    "):
                continue
            parts = line[4:].split("    ", 2)
            if len(parts) < 2 or not parts[1].startswith("REG_"):
                continue
            name = parts[0]
            # reg.exe names the unnamed value in the system language.
            if name in ("(Default)", "(default)", "(默认)"):
                name = ""
            values[name] = parts[2] if len(parts) > 2 else ""
        return values

    def reg_set(self, key, name, data):
        """Writes the string value `name` of `key` (64-bit view)."""
        code, text = self.run("reg", "add", key, "/v", name, "/d", data,
                              "/f", "/reg:64")
        check(code == 0, "reg add %s %s: %d %s" % (key, name, code, text))

    def wait_idle(self, timeout=60):
        """Waits until every program started in the prefix has ended: only
        wine's own services are left (SERVICE_PROCESSES). They and the
        wineserver go on serving later reads (reg query), and shutdown()
        ends them; `wineserver -w` would wait for the server's persistence
        time on top (30 s)."""
        try:
            wait_until(lambda: not self.programs(), timeout,
                       "the end of the prefix's programs")
        except Failure:
            raise Failure("programs of the prefix still run after %d s: %s"
                          % (timeout * SLOWDOWN,
                             ", ".join(sorted(self.programs()))))

    def programs(self):
        """Names of the prefix's running Windows programs other than wine's
        services (process names, cut to 15 characters): the processes of
        a wine loader that carry the prefix in their environment. (Unix
        processes may carry it too, such as the harness itself in the
        virtual machine, whose job exports it.)"""
        wanted = ("WINEPREFIX=" + self.path).encode()
        names = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                loader = os.path.basename(os.readlink("/proc/%s/exe" % entry))
                if not loader.startswith("wine") or \
                        loader.startswith("wineserver"):
                    continue
                with open("/proc/%s/environ" % entry, "rb") as f:
                    if wanted not in f.read().split(b"\0"):
                        continue
                with open("/proc/%s/comm" % entry) as f:
                    name = f.read().strip()
            except OSError:
                continue  # ended meanwhile, or not ours to read
            if name.lower() not in SERVICE_PROCESSES:
                names.append(name)
        return names

    def shutdown(self):
        """Ends the prefix's wineserver and whatever still runs in it, then
        the prefix's own screen, if it has one."""
        if os.path.isdir(self.path):
            subprocess.run([WINESERVER, "-k"], env=self.env, check=False,
                           stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        if self.own_display:
            self.own_display.stop()

    def remove(self):
        self.shutdown()
        if not self.in_place:
            shutil.rmtree(self.path, ignore_errors=True)


def runs_under_wow64(exe, prefix=None):
    """Whether a program runs as a WoW64 process: a 32-bit program in a
    64-bit prefix does (the shipping installer on 64-bit Windows); the
    64-bit test flavour does not, nor does a 32-bit program in a 32-bit
    prefix. Without `prefix` the prefix counts as 64-bit (the default
    one). The installer's install layout follows that: WoW64 means
    "SOFTWARE\\Wow6432Node\\" and QIVVMa.exe, else "SOFTWARE\\" and
    QIVVMx.exe."""
    with open(exe, "rb") as f:
        head = f.read(4096)
    pe = int.from_bytes(head[0x3C:0x40], "little")
    machine = int.from_bytes(head[pe + 4:pe + 6], "little")
    return machine == 0x014C and (prefix is None or prefix.is_64bit)


# -- the install pack ------------------------------------------------------

PACK_BULK_MIB = 4
# Long enough for a busy machine to take two screenshots of the bar moving
# on from 0.93 while the hypervisor stand-in runs.
PACK_VM_WAIT_MS = 6000


def ensure_pack(build):
    """(pack path, source tree) of the build's stand-in pack, made when
    missing or older than the stand-ins it holds."""
    folder = os.path.join(build, "testing", "e2e")
    os.makedirs(folder, exist_ok=True)
    pack = os.path.join(folder, "packs", "QivPack.7z")
    tree = os.path.join(folder, "pack-tree")
    standins = glob.glob(os.path.join(build, "testing", "product", "*.exe")) + \
        glob.glob(os.path.join(build, "testing", "product", "*.dll"))
    check(standins, "stand-ins not built in %s (target qiv_standins)" % build)
    newest = max(os.path.getmtime(p) for p in standins + [os.path.join(
        REPO, "testing", "product", "make_install_pack.py")])
    # The pack is made again when the parameters it was made with change.
    params = "bulk-mib %d vm-wait-ms %d\n" % (PACK_BULK_MIB, PACK_VM_WAIT_MS)
    params_path = os.path.join(folder, "pack.params")
    with _locked(os.path.join(folder, "pack.lock")):
        made_with = read_text(params_path) if os.path.exists(params_path) \
            else ""
        if os.path.exists(pack) and os.path.isdir(tree) and \
                os.path.getmtime(pack) >= newest and made_with == params:
            return pack, tree
        shutil.rmtree(tree, ignore_errors=True)
        os.makedirs(os.path.dirname(pack), exist_ok=True)
        subprocess.run([sys.executable, os.path.join(
            REPO, "testing", "product", "make_install_pack.py"),
            "--build", build, "--bulk-mib", str(PACK_BULK_MIB),
            "--vm-wait-ms", str(PACK_VM_WAIT_MS), "--tree", tree,
            "--out", pack], check=True, stdout=subprocess.DEVNULL)
        with open(params_path, "w") as f:
            f.write(params)
    return pack, tree


def compare_tree(source, installed, allowed_extra=()):
    """Differences between the pack's source tree and an installed tree:
    a list of texts, empty when every file is there byte for byte and the
    only extra files are the stand-ins' records and `allowed_extra`
    (relative paths with "/")."""
    problems = []
    if not os.path.isdir(installed):
        return ["no installed tree at %s" % installed]
    for folder, dirs, files in os.walk(source):
        rel_folder = os.path.relpath(folder, source)
        for d in dirs:
            if not os.path.isdir(os.path.join(installed, rel_folder, d)):
                problems.append("missing folder %s" % os.path.join(rel_folder, d))
        for name in files:
            rel = os.path.normpath(os.path.join(rel_folder, name))
            there = os.path.join(installed, rel)
            if not os.path.isfile(there):
                problems.append("missing %s" % rel)
            elif not _same_bytes(os.path.join(folder, name), there):
                problems.append("differs %s" % rel)
    for folder, _, files in os.walk(installed):
        for name in files:
            rel = os.path.relpath(os.path.join(folder, name), installed)
            if not os.path.exists(os.path.join(source, rel)) and \
                    rel.replace(os.sep, "/") not in STANDIN_RECORDS and \
                    rel.replace(os.sep, "/") not in allowed_extra:
                problems.append("extra %s" % rel)
    return problems


def _same_bytes(a, b):
    if os.path.getsize(a) != os.path.getsize(b):
        return False
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            x, y = fa.read(1 << 20), fb.read(1 << 20)
            if x != y:
                return False
            if not x:
                return True


def tree_summary(tree):
    files = sum(len(f) for _, _, f in os.walk(tree))
    size = sum(os.path.getsize(os.path.join(d, n))
               for d, _, f in os.walk(tree) for n in f)
    return files, size


# -- the product server ----------------------------------------------------

class Server:
    """The product server on 127.0.0.1:9090 (API, packs) and :8888 (game
    center), serving `packs`. ignore_ranges: packs are always answered 200
    with the whole file, so the installer's range probe fails.
    pack_url_base: the answer names the install pack there instead (another
    server serving the same file). signature_fault, substitute: the
    server's answer-signature fault and substituted payload (None: signed
    answers and the genuine files)."""

    def __init__(self, packs_folder, record_path, ignore_ranges=False,
                 scenario="good", rc_pack=None, hold_install_pack=False,
                 pace_held_parts=False, rc_pack_status=None,
                 query_failures=(), pack_faults=None, pack_url_base=None,
                 preload_status=None, hold_query=False, signature_fault=None,
                 substitute=None):
        if os.path.exists(record_path):
            os.remove(record_path)
        self.record_path = record_path
        self.server = product_server.ProductServer(
            packs_folder, record_path, scenario, "127.0.0.1", API_PORT,
            WEB_PORT, rc_pack=rc_pack, hold_install_pack=hold_install_pack,
            pace_held_parts=pace_held_parts,
            rc_pack_status=rc_pack_status, pack_url_base=pack_url_base)
        self.server.ignore_ranges = ignore_ranges
        # Misbehaviour (product_server.py's docstring): failed answers of
        # the first package queries, faults of the install pack's requests.
        self.server.query_failures = list(query_failures)
        self.server.pack_faults = dict(pack_faults or {})
        # Preload packages answered with a status for ever; the package
        # query held until the test sets query_release.
        self.server.preload_status = dict(preload_status or {})
        self.server.signature_fault = signature_fault
        self.server.substitute = substitute
        if hold_query:
            self.server.query_release.clear()
        # The ports are fixed: wait (bounded) while another run holds them.
        deadline = time.time() + 300
        while True:
            try:
                self.server.start()
                break
            except OSError as error:
                self.server.stop()
                if time.time() > deadline:
                    raise Failure("ports %d/%d stay taken: %s" % (
                        API_PORT, WEB_PORT, error))
                time.sleep(1)

    @property
    def requests(self):
        with self.server._lock:
            return list(self.server.requests)

    def stop(self):
        self.server.stop()


def request_name(entry):
    """Short name of a recorded request: the API name ("infor",
    "loadstart", ...), "pack" for the install pack, "game" for the
    game-center query, "rcpack" for a resource pack (.zip), "preload" for
    its preload packages (below /files/preload/)."""
    path = entry["target"].split("?")[0]
    if path.startswith(product_server.API_PREFIX):
        return path[len(product_server.API_PREFIX):]
    if path.startswith("/games/simulator/"):
        return "game"
    if path.startswith("/files/preload/"):
        return "preload"
    if path.startswith("/files/") and path.endswith(".zip"):
        return "rcpack"
    if path.startswith("/files/"):
        return "pack"
    return path


def request_names(requests):
    return [request_name(r) for r in requests]


def parse_range(text):
    """(begin, end) of a "bytes=a-b" or "bytes=a-" header (end None), or
    None."""
    m = re.fullmatch(r"bytes=(\d+)-(\d*)", (text or "").replace(" ", ""))
    if not m:
        return None
    return int(m.group(1)), int(m.group(2)) + 1 if m.group(2) else None


def describe_request(entry):
    name = request_name(entry)
    detail = ""
    if name == "pack":
        detail = "range " + (entry.get("range") or "-")
        if "?" in entry["target"]:
            detail += ", signed query"
    elif name == "game":
        detail = entry["target"]
    return "%-9s %-4s %-10s %3d %s" % (entry["verdict"], entry["method"], name,
                                       entry["status"], detail)


# -- the installer ---------------------------------------------------------

class Installer:
    """QivInstaller.exe started in `prefix` with the debug log on, from a
    copy named `exe_name` in the work folder `work` (its current folder),
    in the system language `language` (a key of LANGUAGES)."""

    def __init__(self, build, prefix, work, exe_name="QivInstaller.exe",
                 args=("-unExternalQiv:",), exe=None, extra_env=None,
                 ignore_file_size_signal=False, language="en"):
        self.prefix = prefix
        self.language = language
        language_env, self.controls, self.log_encoding = LANGUAGES[language]
        self.exe_name = exe_name
        os.makedirs(work, exist_ok=True)
        self.work = work
        self.exe = os.path.join(work, exe_name)
        # QIV_E2E_INSTALLER_EXE runs a case against another build of the
        # installer (an older one, to see a case fail before a mend).
        shutil.copyfile(exe or os.environ.get("QIV_E2E_INSTALLER_EXE") or
                        os.path.join(build, "app", "QivInstaller.exe"),
                        self.exe)
        env = dict(prefix.env)
        env["KalmorDebug1549"] = "1"
        # Wine's own errors (a display it cannot open, a window it cannot
        # make) go to installer.out beside the installer's output.
        env.setdefault("WINEDEBUG", "err+all,fixme-all")
        env.update(language_env)
        env.update(extra_env or {})
        if SLOWDOWN > 1:
            # The hypervisor stand-in runs as much longer as the waits are
            # (the install page's bar is read while it runs).
            env["QIV_STANDIN_VM_WAIT_MS"] = str(int(PACK_VM_WAIT_MS *
                                                    SLOWDOWN))
        self.output_path = os.path.join(work, "installer.out")
        self.output = open(self.output_path, "wb")
        self.process = subprocess.Popen(
            [WINE_RUN, winpath(self.exe)] + list(args), cwd=work, env=env,
            stdin=subprocess.DEVNULL, stdout=self.output,
            stderr=subprocess.STDOUT,
            preexec_fn=_ignore_file_size_signal if ignore_file_size_signal
            else None)
        self.xid = None
        self.rect = None
        self.shots = []

    # the window
    def find_window(self, timeout=90):
        def found():
            if self.process.poll() is not None:
                raise Failure("the installer ended with %d before its window "
                              "showed (log: %s; output: %s)" % (
                                  self.process.returncode, self.log_tail(),
                                  self.output_tail()))
            for xid in find_windows(self.exe_name):
                rect = window_rect(xid)
                if rect and (rect[2] - rect[0], rect[3] - rect[1]) in (
                        WINDOW_SIZE, CUSTOM_SIZE):
                    return xid, rect
            return None
        self.xid, self.rect = wait_until(found, timeout, "the main window")
        return self.rect

    def refresh_rect(self):
        rect = window_rect(self.xid)
        if rect:
            self.rect = rect
        return self.rect

    def size(self):
        r = self.refresh_rect()
        return r[2] - r[0], r[3] - r[1]

    def wait_size(self, size, timeout=30):
        return wait_until(lambda: self.size() == size, timeout,
                          "window size %dx%d (now %r)" % (size + (self.size(),)))

    def shot(self, name):
        """Screenshot of the window, saved as <work>/<name>.png."""
        self.refresh_rect()
        path = os.path.join(self.work, name + ".png")
        image = screenshot(self.rect, path)
        self.shots.append(path)
        return image

    def wait_shot(self, name, condition, timeout=30, what=None):
        """Takes screenshots until `condition(image)` holds; returns it."""
        state = {}

        def ok():
            self.check_running()
            state["image"] = self.shot(name)
            return condition(state["image"])
        wait_until(ok, timeout, what or name, interval=0.2)
        return state["image"]

    def wait(self, condition, timeout, what, interval=0.2):
        """wait_until that fails at once when the installer has ended or
        shown a notice."""
        def ok():
            self.check_running()
            return condition()
        return wait_until(ok, timeout, what, interval)

    def check_running(self):
        notices = self.notices()
        if notices:
            raise Failure("the installer showed a notice: %r" % notices)
        if self.process.poll() is not None:
            raise Failure("the installer ended with %d; log: %s" % (
                self.process.returncode, self.log_tail()))

    def click(self, control):
        self.refresh_rect()
        x, y = click_point(control, self.controls)
        click(self.rect, x, y)

    def wait_main_page(self, server, skin, timeout=90):
        """Waits for the main page after the opening animation: the window
        at its size, the page logged, the package query at the server
        (the window-shown step sends it) and the banner and the Install
        button painted; returns the page's screenshot."""
        self.find_window()
        self.wait(lambda: "id_panel_main" in self.pages(), timeout,
                  "the main page logged as shown")
        self.wait(lambda: any(request_name(r) == "infor"
                              for r in server.requests),
                  timeout, "the package query")
        self.hover_away()
        return self.wait_shot(
            "page_main", lambda im: banner_painted(im, skin) and
            button_is(im, "id_install", INSTALL_NORMAL, self.controls),
            30,
            "the main page painted")

    def notice_window(self, timeout=120):
        """Rectangle of the notice dialog once one is logged as shown and
        its window is on the display."""
        wait_until(lambda: self.notices() or self._gone("notice shown: "),
                   timeout, "a notice")
        return self.dialog_rect(30)

    def dialog_rect(self, timeout=60):
        """Screen rectangle of the open quit or notice dialog (382 x 232),
        waited for."""
        def found():
            for xid in find_windows(self.exe_name):
                rect = window_rect(xid)
                if rect and (rect[2] - rect[0], rect[3] - rect[1]) == \
                        DIALOG_SIZE:
                    return rect
            if self.process.poll() is not None:
                raise Failure("the installer ended (%d) without a dialog; "
                              "log: %s" % (self.process.returncode,
                                           self.log_tail()))
            return None
        return wait_until(found, timeout, "the dialog")

    def dialog_open(self):
        return any((lambda r: r and (r[2] - r[0], r[3] - r[1]) ==
                    DIALOG_SIZE)(window_rect(x))
                   for x in find_windows(self.exe_name))

    def click_dialog(self, control):
        """A click on a control of the open dialog (English description)."""
        x, y, w, h = DIALOG_CONTROLS[control]
        click(self.dialog_rect(), x + w // 2, y + h // 2)

    def system_close(self):
        """Alt+F4 as the user presses it: the pointer on the banner (the
        display has no window manager: the keyboard goes where the pointer
        is) and the key to the window."""
        self.hover_away()
        xdotool("key", "--window", self.xid, "alt+F4")

    def dialogs(self):
        """The dialogs other than notices the installer logged as shown, as
        "<mode> <text>"."""
        return [line.split("dialog shown: ", 1)[1].split("\t")[0]
                for line in self.log_lines() if "dialog shown: " in line]

    def hover_away(self):
        """Moves the mouse onto the banner, off every control."""
        self.refresh_rect()
        move_to(self.rect, 240, 120)

    # the debug log (pack folder, "0.log" / "1.log", system code page)
    def log_lines(self):
        lines = []
        for path in sorted(glob.glob(os.path.join(self.prefix.pack_folder,
                                                  "*.log"))):
            with open(path, "rb") as f:
                lines += f.read().decode(self.log_encoding,
                                         "replace").splitlines()
        return lines

    def pages(self):
        """The pages the window logged as shown, in order ("id_panel_main",
        ...)."""
        return [line.split("page shown: ", 1)[1].split()[0]
                for line in self.log_lines() if "page shown: " in line]

    def notices(self):
        """Texts of the notice dialogs the installer logged as shown."""
        return [line.split("notice shown: ", 1)[1].split("\t")[0]
                for line in self.log_lines() if "notice shown: " in line]

    def log_has(self, text):
        return any(text in line for line in self.log_lines())

    def wait_log(self, text, timeout=60):
        return wait_until(lambda: self.log_has(text) or self._gone(text),
                          timeout, "log line %r" % text)

    def _gone(self, text):
        if self.process.poll() is not None and not self.log_has(text):
            raise Failure("the installer ended (%d) without logging %r; "
                          "log: %s" % (self.process.returncode, text,
                                       self.log_tail()))
        return False

    def log_tail(self, n=15):
        return " | ".join(self.log_lines()[-n:])

    def output_tail(self, n=20):
        """The last lines the installer (and wine, for it) printed."""
        self.output.flush()
        lines = read_text(self.output_path).splitlines()
        return "\n".join(lines[-n:])

    def wait_exit(self, timeout=60):
        timeout *= SLOWDOWN
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the installer did not end within %d s" % timeout)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.output.close()


# -- the notice dialog --------------------------------------------------------


class NoticeReference:
    """The notice dialog with `text` as tools/uikit_gallery draws it in
    `prefix` (--dialog notice --message TEXT): the picture of its message
    rectangle and the place of its button, both relative to the dialog.
    The gallery's dialog is closed again with its button."""

    def __init__(self, build, prefix, text, work):
        exe = os.path.join(build, "tools", "uikit_gallery.exe")
        process = subprocess.Popen(
            [WINE_RUN, winpath(exe), "--dialog", "notice", "--message", text],
            env=prefix.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL)
        lines, visible = [], {}
        try:
            window = None
            for raw in process.stdout:
                line = raw.decode("utf-8", "replace").split()
                lines.append(line)
                if line[:1] == ["window"]:
                    window = tuple(int(v) for v in line[1:5])
                elif line[:1] == ["visible"]:
                    visible[line[1]] = tuple(int(v) for v in line[2:6])
                if window and {"id_static_tip2", "id_btn_quit"} <= set(visible):
                    break
            check(window and "id_static_tip2" in visible,
                  "the gallery showed no notice (%r)" % lines)
            self.tip = visible["id_static_tip2"]
            self.button = visible["id_btn_quit"]
            self.text = text
            path = os.path.join(work, "notice_reference.png")
            state = {}

            def drawn():
                state["image"] = screenshot(window, path)
                return self.text_pixels(state["image"]) >= 20
            wait_until(drawn, 20, "the gallery's notice text in %r"
                       % (self.tip,), interval=0.3)
            self.image = state["image"]
            self.click_button(window)
            process.wait(timeout=30)
        finally:
            if process.poll() is None:
                process.kill()
            process.wait()

    def click_button(self, window):
        """Clicks the button of a notice dialog at `window`'s place, with
        the pointer coming from inside the dialog, and then takes the
        pointer to the screen's corner: the notice's button lies where
        the main window's Install button will be, and a window that
        appears under a resting pointer may take a stale button state
        from the gone dialog for a click."""
        l, t, r, b = self.button
        move_to(window, 5, 5)
        click(window, (l + r) // 2, (t + b) // 2)
        xdotool("mousemove", "--sync", 0, 0)

    def text_pixels(self, image):
        l, t, r, b = self.tip
        return image.bright_pixels((l, t, r - l, b - t), 150)

    def differences(self, image):
        """Pixels of the message rectangle that differ (by more than 40 in
        a channel) between `image` (a screenshot of a notice dialog) and
        the gallery's picture."""
        l, t, r, b = self.tip
        count = 0
        for y in range(t, b):
            for x in range(l, r):
                a, c = image.pixel(x, y), self.image.pixel(x, y)
                if max(abs(a[i] - c[i]) for i in range(3)) > 40:
                    count += 1
        return count


def check_notice(inst, reference, timeout=120):
    """Waits for the installer's notice, checks that its message
    rectangle shows the reference's text pixel for pixel (a few stray
    pixels allowed) and that the log names the text, then clicks its
    button. Returns the notice's screenshot."""
    rect = inst.notice_window(timeout)
    path = os.path.join(inst.work, "notice.png")
    state = {}

    def same():
        state["image"] = screenshot(rect, path)
        state["diff"] = reference.differences(state["image"])
        return state["diff"] <= NOTICE_STRAY_PIXELS
    try:
        wait_until(same, 20, "the notice's text", interval=0.3)
    except Failure:
        raise Failure("the notice's message differs from %r in %d pixels "
                      "(%s); log: %r" % (reference.text, state.get("diff"),
                                         path, inst.notices()))
    inst.shots.append(path)
    check(inst.notices() == [reference.text], "notices logged %r, expected "
          "%r" % (inst.notices(), [reference.text]))
    reference.click_button(rect)
    return state["image"]


def capture_notice(inst, reference, timeout=120):
    """The installer's notice once its message is drawn and keeps still,
    for a text not known beforehand; then its button (at the place of the
    reference's) is clicked. Returns the screenshot."""
    rect = inst.notice_window(timeout)
    path = os.path.join(inst.work, "notice.png")
    state = {"last": None}

    def still():
        image = screenshot(rect, path)
        drawn = reference.text_pixels(image) >= 20 and \
            image.bytes == state["last"]
        state["last"], state["image"] = image.bytes, image
        return drawn
    wait_until(still, 20, "the notice's text drawn", interval=0.3)
    inst.shots.append(path)
    reference.click_button(rect)
    return state["image"]


# Pixels of the message rectangle that may differ from the gallery's
# picture (none differed in the runs so far).
NOTICE_STRAY_PIXELS = 8


# -- pixels of the English window ------------------------------------------

INSTALL_NORMAL = (23, 99, 193)
INSTALL_DISABLED = (55, 59, 67)
CYAN = (0, 213, 254)
RED = (255, 0, 0)


def button_colour(image, control, controls=None):
    """Colour of a skinned button's face, a few pixels in from its left
    edge at mid height (away from its caption)."""
    x, y, w, h = (controls or CONTROLS)[control]
    return image.pixel(x + 3, y + h // 2)


def button_is(image, control, colour, controls=None):
    return close_to(button_colour(image, control, controls), colour, 8)


def check_mark(image, control, controls=None):
    """Whether a check box shows its check mark (white middle)."""
    x, y, w, h = (controls or CONTROLS)[control]
    return min(image.pixel(x + 10, y + h // 2)) >= 200


def red_pixels(image, control):
    return image.count_close(CONTROLS[control], RED, 60)


def cyan_pixels(image, control):
    return image.count_close(CONTROLS[control], CYAN, 60)


def complete_page(image):
    """The complete page: the Start button's cyan caption above where the
    progress bar ran, and no bar."""
    x, y, w, h = CONTROLS["id_btn_usenow"]
    caption = (x + 60, y + 3, w - 120, 24)
    # The bar's row left of the button: blue while the bar shows.
    bar_x, bar_y = CONTROLS["id_progress_download"][:2]
    bar = [image.pixel(px, bar_y) for px in range(bar_x, x - 4)]
    no_bar = not any(b > 150 and b > r + 60 for r, _, b in bar)
    return no_bar and image.count_close(caption, CYAN, 60) >= 15


def banner_painted(image, skin, tolerance=8):
    """The banner image APP is on screen at (6, 6). A display at 16 bits
    per pixel needs a tolerance of 12 (5 bits of red and blue)."""
    app = Image(os.path.join(skin, "APP.png"))
    return all(close_to(image.pixel(6 + x, 6 + y), app.pixel(x, y), tolerance)
               for x, y in ((240, 120), (30, 200), (400, 60)))


def progress_fill(image):
    """Filled length of the progress bar in pixels: the rightmost column
    of the bar whose colour is the fill's blue."""
    x0, y0, w, _ = CONTROLS["id_progress_download"]
    filled = 0
    for dx in range(w):
        r, g, b = image.pixel(x0 + dx, y0)
        if b > 150 and b > r + 60:
            filled = dx + 1
    return filled


# -- the notice's text ---------------------------------------------------------

def text_mask(image, box, threshold=150):
    """Which pixels of `box` (left, top, width, height) are text: every
    channel at least `threshold` (the dialogs draw their texts in 250,250,250
    on a dark frame), as a tuple of rows of bools."""
    x0, y0, w, h = box
    return tuple(tuple(min(image.pixel(x0 + x, y0 + y)) >= threshold
                       for x in range(w)) for y in range(h))


def mask_size(mask):
    return sum(sum(row) for row in mask)


def mask_difference(a, b):
    return sum(1 for ra, rb in zip(a, b) for pa, pb in zip(ra, rb) if pa != pb)


def settled_notice(inst, name, timeout=60):
    """Screenshot of the installer's open notice dialog once the text of
    id_static_tip2 shows and has stopped changing; returns the Image."""
    rect = inst.dialog_rect(timeout)
    path = os.path.join(inst.work, name + ".png")
    state = {}

    def settled():
        image = screenshot(rect, path)
        mask = text_mask(image, DIALOG_CONTROLS["id_static_tip2"])
        same = state.get("mask") == mask and mask_size(mask) > 0
        state["mask"] = mask
        return image if same else None
    image = wait_until(settled, timeout, "the notice's text painted",
                       interval=0.3)
    inst.shots.append(path)
    return image


def gallery_notice(build, prefix, work, text, timeout=120):
    """The notice dialog with `text` as uikit_gallery draws it in the same
    prefix and on the same display (plain ASCII text): its screenshot once
    painted, after which its OK button ends it. Returns (Image, the
    rectangle of id_static_tip2 it reported, window coordinates as left,
    top, width, height). The gallery writes its own lines into the
    prefix's log: read the installer's log before."""
    exe = os.path.join(build, "tools", "uikit_gallery.exe")
    out_path = os.path.join(work, "gallery_notice.out")
    with open(out_path, "wb") as out:
        process = subprocess.Popen(
            [WINE_RUN, winpath(exe), "--dialog", "notice", "--message", text],
            env=prefix.env, stdin=subprocess.DEVNULL, stdout=out,
            stderr=subprocess.STDOUT)
    try:
        def lines():
            with open(out_path, "rb") as f:
                return f.read().decode("utf-8", "replace").splitlines()

        def reported():
            if process.poll() is not None:
                raise Failure("the gallery ended with %d: %r" % (
                    process.returncode, lines()))
            got = {}
            for line in lines():
                parts = line.split()
                if parts and parts[0] == "window":
                    got["window"] = tuple(int(v) for v in parts[1:5])
                elif parts[:2] == ["visible", "id_static_tip2"]:
                    got["tip2"] = tuple(int(v) for v in parts[2:6])
                elif parts[:2] == ["visible", "id_btn_quit"]:
                    got["quit"] = tuple(int(v) for v in parts[2:6])
            return got if len(got) == 3 else None
        got = wait_until(reported, timeout, "the gallery's notice")
        rect = got["window"]
        l, t, r, b = got["tip2"]
        tip2 = (l, t, r - l, b - t)
        path = os.path.join(work, "gallery_notice.png")
        state = {}

        def settled():
            image = screenshot(rect, path)
            mask = text_mask(image, tip2)
            same = state.get("mask") == mask and mask_size(mask) > 0
            state["mask"] = mask
            return image if same else None
        image = wait_until(settled, 60, "the gallery's notice painted",
                           interval=0.3)
        ql, qt, qr, qb = got["quit"]
        click(rect, (ql + qr) // 2, (qt + qb) // 2)
        try:
            process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            raise Failure("the gallery's notice did not end on OK")
        return image, tip2
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def check_notice_pixels(build, prefix, work, image, text, tolerance=0.02):
    """The installer's notice `image` (settled_notice) shows `text` in
    id_static_tip2 exactly as uikit_gallery draws it: the text pixels of
    the two rectangles agree but for `tolerance` of them."""
    gallery, tip2 = gallery_notice(build, prefix, work, text)
    check(tip2 == DIALOG_CONTROLS["id_static_tip2"],
          "the gallery reports id_static_tip2 at %r, the harness expects %r"
          % (tip2, DIALOG_CONTROLS["id_static_tip2"]))
    ours = text_mask(image, tip2)
    theirs = text_mask(gallery, tip2)
    differ = mask_difference(ours, theirs)
    size = max(mask_size(ours), mask_size(theirs))
    check(size > 0 and differ <= tolerance * size,
          "the notice's text differs from %r as the gallery draws it: %d of "
          "%d text pixels" % (text, differ, size))
    return differ, size


class PrivateDisplay:
    """An Xvfb screen of its own (1280 x 1024 at `depth` bits per pixel),
    reachable only from this network namespace: it listens on the abstract
    socket alone, which belongs to the namespace, and leaves the file
    socket /tmp/.X11-unix/X<n> alone. A display started in a private
    namespace (in_private_network) must not take that file: Xvfb servers of
    other namespaces pick the same number, and a client of a fresh
    namespace, which cannot reach their abstract sockets, follows the file
    to whichever server made it last (windows, screenshots and clicks of
    one run then land on another's screen). stop() ends it."""

    def __init__(self, depth=24):
        import select
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "1280x1024x%d" % depth, "-nolisten", "tcp", "-nolisten",
             "unix"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_end)
        number = b""
        deadline = time.time() + 60
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.time()
                ready = select.select([read_end], [], [], max(0, left))[0]
                chunk = os.read(read_end, 16) if ready else b""
                if not chunk:
                    raise Failure("Xvfb at depth %d did not start" % depth)
                number += chunk
        finally:
            os.close(read_end)
        self.name = ":" + number.decode().strip()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


# -- read-back ---------------------------------------------------------------

def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "replace")


def link_target_in(lnk_path, target):
    """Whether the shortcut file names `target` (its local path, as wide or
    narrow text)."""
    with open(lnk_path, "rb") as f:
        data = f.read()
    low = data.lower()
    return (target.lower().encode("utf-16-le") in low or
            target.lower().encode("latin-1", "replace") in low)


def list_links(folder):
    if not os.path.isdir(folder):
        return []
    return sorted(n for n in os.listdir(folder) if n.lower().endswith(".lnk"))


def json_dump(value):
    return json.dumps(value, indent=1, ensure_ascii=False)


# -- captions compared with a drawn reference --------------------------------

CAPTION_FONT = "/usr/share/wine/fonts/tahoma.ttf"  # the big font: Tahoma
# The big font is 16 pixels high as a GDI cell height (ascent + descent);
# Tahoma's em is 2048 of the 2472 units of its cell: 13 pixels.
CAPTION_PIXELS = 13


def ink_span(image, box, threshold=200):
    """(first, last) column of `box` holding a light pixel (caption text
    on a button), relative to the box; None without one."""
    x0, y0, w, h = box
    columns = [dx for dx in range(w)
               if any(min(image.pixel(x0 + dx, y0 + dy)) >= threshold
                      for dy in range(h))]
    return (columns[0], columns[-1]) if columns else None


def reference_caption(text, path):
    """The width in pixels of `text` drawn by ImageMagick in the font the
    big buttons use (light on black, saved at `path`)."""
    subprocess.run(["convert", "-background", "black", "-fill", "white",
                    "-font", CAPTION_FONT, "-pointsize", str(CAPTION_PIXELS),
                    "label:" + text, path], check=True)
    drawn = Image(path)
    span = ink_span(drawn, (0, 0, drawn.width, drawn.height), 128)
    check(span, "nothing drawn for %r" % text)
    return span[1] - span[0] + 1


def caption_width(image, control, controls=None):
    """Width of the light caption text inside a skinned button."""
    x, y, w, h = (controls or CONTROLS)[control]
    span = ink_span(image, (x + 2, y + 4, w - 4, h - 8))
    return span[1] - span[0] + 1 if span else 0


def caption_matches(width, reference, tolerance=0.15):
    """Whether a caption `width` pixels wide is the drawn reference's text:
    within `tolerance` of its width (GDI+ and FreeType space letters a
    little differently)."""
    return abs(width - reference) <= reference * tolerance
