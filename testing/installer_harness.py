"""Runs the real QivInstaller.exe under wine like a user and reads back
what it did.

The pieces, each usable alone (testing/installer_e2e_test.py and
scripts/demo use them together):

  template_prefix(build)   a pristine wine prefix, made once per build tree
                           (fonts as scripts/wine-run makes them; the user's
                           shell folders are real folders inside the
                           prefix, not links to the Unix home)
  Prefix                   a fresh copy of the template for one run: wine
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

Geometry: the main window is 492 x 402 (492 x 472 on the custom page),
centred on the screen; page controls sit in the panel at (6, 246); controls
aligned right count from the right edge. CONTROLS holds the English
description's rectangles in window coordinates.
"""
import fcntl
import glob
import json
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import product_server  # noqa: E402
from wine_ui import (SLOWDOWN, Failure, Image, check, click,  # noqa: E402,F401
                     close_to, display_of, find_windows, is_viewable, move_to,
                     screenshot, wait_until, window_rect, window_state,
                     winpath, xdotool)

WINE_RUN = os.path.join(REPO, "scripts", "wine-run")
WINESERVER = "/usr/lib/wine/wineserver64"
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

# Where a click lands on each control: the check box's mark (20 x 20 at
# the left), the start of a link's text, a button's middle.
def click_point(control):
    x, y, w, h = CONTROLS[control]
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


# -- a loopback of our own ----------------------------------------------------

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


def _display(build):
    """The build's Xvfb display, started by the wine runner when missing."""
    state = os.path.join(build, "wine", "xvfb-display")
    if not os.path.exists(state):
        subprocess.run([os.path.join(build, "wine-run"), "cmd", "/c", "exit"],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
    return display_of(os.path.join(build, "wine-run"))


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
        env = _wine_env(path, _display(build))
        # The runner makes the prefix (wineboot, fonts, font links).
        subprocess.run([WINE_RUN, "cmd", "/c", "exit"], env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        check(os.path.exists(os.path.join(path, ".qiv-ready")),
              "the wine runner did not make the prefix %s" % path)
        subprocess.run([WINESERVER, "-w"], env=env, check=False)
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
    the build's Xvfb display or on `display`.

    With QIV_E2E_PREFIX in the environment, that prefix is used in place
    instead, on the caller's display (DISPLAY): a throw-away prefix made
    elsewhere, such as one of the 32-bit virtual machine's (whose disk is a
    snapshot that no run keeps). It is not copied and not removed, and the
    wine runner takes it as it is (no fonts added)."""

    def __init__(self, build, name, display=None):
        build = os.path.abspath(build)
        self.build = build
        self.in_place = bool(os.environ.get("QIV_E2E_PREFIX"))
        if self.in_place:
            self.path = os.environ["QIV_E2E_PREFIX"]
            self.display = display or os.environ.get("DISPLAY", "")
        else:
            template = template_prefix(build)
            self.path = os.path.join(build, "wine", "e2e-" + name)
            self.display = display or _display(build)
        # The X tools of this process act on the same display.
        os.environ["DISPLAY"] = self.display
        self.env = _wine_env(self.path, self.display)
        self.shutdown()
        if self.in_place:
            _real_shell_folders(self.path)
            open(os.path.join(self.path, ".qiv-ready"), "a").close()
        else:
            shutil.rmtree(self.path, ignore_errors=True)
            subprocess.run(["cp", "-a", "--reflink=auto", template,
                            self.path], check=True)
        users = [u for u in glob.glob(os.path.join(self.path, "drive_c",
                                                   "users", "*"))
                 if os.path.basename(u) != "Public"]
        self.user = users[0]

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

    def run(self, *args, timeout=120):
        out = subprocess.run([WINE_RUN] + list(args), env=self.env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL,
                             timeout=timeout * SLOWDOWN)
        return out.returncode, out.stdout.decode("utf-8", "replace")

    def reg_query(self, key):
        """Values of one registry key (64-bit view) as {name: data}; the
        unnamed value is "". None when the key is missing."""
        code, text = self.run("reg", "query", key, "/reg:64")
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
            if name in ("(Default)", "(default)"):
                name = ""
            values[name] = parts[2] if len(parts) > 2 else ""
        return values

    def wait_idle(self, timeout=60):
        """Waits until every process of the prefix has ended."""
        timeout *= SLOWDOWN
        try:
            subprocess.run([WINESERVER, "-w"], env=self.env, timeout=timeout,
                           check=False)
        except subprocess.TimeoutExpired:
            raise Failure("processes of the prefix still run after %d s"
                          % timeout)

    def shutdown(self):
        """Ends the prefix's wineserver and whatever still runs in it."""
        if os.path.isdir(self.path):
            subprocess.run([WINESERVER, "-k"], env=self.env, check=False,
                           stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)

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
PACK_VM_WAIT_MS = 3000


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
    with _locked(os.path.join(folder, "pack.lock")):
        if os.path.exists(pack) and os.path.isdir(tree) and \
                os.path.getmtime(pack) >= newest:
            return pack, tree
        shutil.rmtree(tree, ignore_errors=True)
        os.makedirs(os.path.dirname(pack), exist_ok=True)
        subprocess.run([sys.executable, os.path.join(
            REPO, "testing", "product", "make_install_pack.py"),
            "--build", build, "--bulk-mib", str(PACK_BULK_MIB),
            "--vm-wait-ms", str(PACK_VM_WAIT_MS), "--tree", tree,
            "--out", pack], check=True, stdout=subprocess.DEVNULL)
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
    server serving the same file)."""

    def __init__(self, packs_folder, record_path, ignore_ranges=False,
                 scenario="good", rc_pack=None, hold_install_pack=False,
                 pack_url_base=None):
        if os.path.exists(record_path):
            os.remove(record_path)
        self.record_path = record_path
        self.server = product_server.ProductServer(
            packs_folder, record_path, scenario, "127.0.0.1", API_PORT,
            WEB_PORT, rc_pack=rc_pack, hold_install_pack=hold_install_pack,
            pack_url_base=pack_url_base)
        self.server.ignore_ranges = ignore_ranges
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
    copy named `exe_name` in the work folder `work` (its current folder)."""

    def __init__(self, build, prefix, work, exe_name="QivInstaller.exe",
                 args=("-unExternalQiv:",), exe=None):
        self.prefix = prefix
        self.exe_name = exe_name
        os.makedirs(work, exist_ok=True)
        self.work = work
        self.exe = os.path.join(work, exe_name)
        shutil.copyfile(exe or os.path.join(build, "app", "QivInstaller.exe"),
                        self.exe)
        env = dict(prefix.env)
        env["KalmorDebug1549"] = "1"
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
            stderr=subprocess.STDOUT)
        self.xid = None
        self.rect = None
        self.shots = []

    # the window
    def find_window(self, timeout=90):
        def found():
            if self.process.poll() is not None:
                raise Failure("the installer ended with %d before its window "
                              "showed (log: %s)" % (self.process.returncode,
                                                    self.log_tail()))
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
        x, y = click_point(control)
        click(self.rect, x, y)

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
                lines += f.read().decode("cp1252", "replace").splitlines()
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


# -- pixels of the English window ------------------------------------------

INSTALL_NORMAL = (23, 99, 193)
INSTALL_DISABLED = (55, 59, 67)
CYAN = (0, 213, 254)
RED = (255, 0, 0)


def button_colour(image, control):
    """Colour of a skinned button's face, a few pixels in from its left
    edge at mid height (away from its caption)."""
    x, y, w, h = CONTROLS[control]
    return image.pixel(x + 3, y + h // 2)


def button_is(image, control, colour):
    return close_to(button_colour(image, control), colour, 8)


def check_mark(image, control):
    """Whether a check box shows its check mark (white middle)."""
    x, y, w, h = CONTROLS[control]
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


def banner_painted(image, skin):
    """The banner image APP is on screen at (6, 6)."""
    app = Image(os.path.join(skin, "APP.png"))
    return all(close_to(image.pixel(6 + x, 6 + y), app.pixel(x, y), 8)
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
