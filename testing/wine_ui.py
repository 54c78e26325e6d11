"""What the end-to-end tests do on the wine display: find a program's
window, take screenshots, read their pixels, move the mouse and click.

Shared by testing/gallery_test.py (the toolkit gallery) and
testing/installer_harness.py (the real installer). Everything runs the X
tools (xdotool, ImageMagick's import and convert) on the display that
scripts/wine-run starts for a build.
"""
import ctypes
import os
import queue
import subprocess
import threading
import time

# Every bound of a wait is multiplied by QIV_E2E_SLOWDOWN (default 1): a
# machine that runs wine several times slower than the one the bounds were
# set on (the 32-bit virtual machine under software emulation) says so once.
SLOWDOWN = max(1.0, float(os.environ.get("QIV_E2E_SLOWDOWN") or 1))


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(condition, timeout, what, interval=0.1):
    """Polls `condition` (a function) until it returns something true and
    returns that; raises Failure naming `what` after `timeout` seconds
    (times SLOWDOWN)."""
    timeout *= SLOWDOWN
    deadline = time.time() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.time() > deadline:
            raise Failure("%s: not within %d s" % (what, timeout))
        time.sleep(interval)


class ProgramLines:
    """A program started with `command` (its output and errors together)
    whose lines a thread of its own reads as they come: each is kept in
    `log` and queued with the time it arrived, so that a test waits for the
    next line with a bound and knows when the program printed it. Lines lose
    their surrounding blanks (`strip`, default str.strip).

    Used from the test's own thread; stop() ends the program."""

    def __init__(self, command, env=None, strip=str.strip):
        self.log = []
        self._lines = queue.Queue()
        self._strip = strip
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, env=env)
        threading.Thread(target=self._reader, daemon=True).start()

    def _reader(self):
        for raw in self.process.stdout:
            line = self._strip(raw.decode("utf-8", "replace"))
            self.log.append(line)
            self._lines.put((time.time(), line))
        self._lines.put((time.time(), None))

    def next_line(self, deadline):
        """(arrival time, line) of the next line, or (now, None) when the
        output has ended or nothing came before `deadline` (time.time())."""
        try:
            return self._lines.get(timeout=max(0.1, deadline - time.time()))
        except queue.Empty:
            return time.time(), None

    def wait_line(self, matches, timeout, what, fails=lambda line: False):
        """Reads lines until `matches(line)` and returns (arrival time, line,
        the lines read, that one included). A line for which `fails(line)`
        holds, the end of the output and `timeout` seconds each raise
        Failure naming `what`."""
        seen = []
        deadline = time.time() + timeout
        while time.time() < deadline:
            when, line = self.next_line(deadline)
            if line is None:
                break
            seen.append(line)
            if matches(line):
                return when, line, seen
            if fails(line):
                raise Failure("expected %s, got %r (log %r)" % (what, line,
                                                                self.log))
        raise Failure("no %s within %d s (log %r)" % (what, timeout, self.log))

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def read_ppm(png_path):
    """RGB pixels of an image as (width, height, bytes)."""
    # 8 bits a channel whatever the file holds (a screenshot of a 16-bit
    # display is saved with 16 bits a channel).
    data = subprocess.run(["convert", png_path, "-alpha", "off", "-depth", "8",
                           "ppm:-"],
                          check=True, stdout=subprocess.PIPE).stdout
    # Header: "P6" width height maxval, each followed by one whitespace byte;
    # the pixels start right after the maxval's (they may look like spaces).
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1: pos + 1 + width * height * 3]


class Image:
    def __init__(self, path):
        self.path = path
        self.width, self.height, self.bytes = read_ppm(path)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.bytes[i:i + 3])

    def pixels(self, box):
        x0, y0, w, h = box
        return [self.pixel(x, y) for y in range(y0, y0 + h)
                for x in range(x0, x0 + w)]

    def bright_pixels(self, box, threshold=190):
        return sum(1 for p in self.pixels(box) if min(p) >= threshold)

    def count_close(self, box, colour, tolerance):
        return sum(1 for p in self.pixels(box)
                   if close_to(p, colour, tolerance))


def close_to(a, b, tolerance=6):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def display_of(wine_run):
    """The display of a build's wine runner (the Xvfb it started), else
    the caller's own. `wine_run` is the runner's path, or parsed arguments
    that carry it as `wine_run`."""
    wine_run = getattr(wine_run, "wine_run", wine_run)
    state = os.path.join(os.path.dirname(wine_run), "wine", "xvfb-display")
    if os.path.exists(state):
        return ":" + open(state).read().strip()
    return os.environ.get("DISPLAY", "")


def xdotool(*args, check_result=True):
    out = subprocess.run(["xdotool"] + [str(a) for a in args],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         check=check_result)
    return out.stdout.decode("utf-8", "replace")


def screenshot(window, path):
    """Saves the screen area of `window` (left, top, right, bottom) as a
    PNG at `path` and returns it as an Image."""
    left, top, right, bottom = window
    subprocess.run(["import", "-window", "root", "-crop",
                    "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                    path], check=True)
    return Image(path)


def click(window, x, y):
    """A left click at client point (x, y) of `window`. --sync: the pointer
    has arrived before the button goes down; without it a loaded machine
    may deliver the press where the pointer was before (a click on the
    banner instead of the close button)."""
    xdotool("mousemove", "--sync", window[0] + x, window[1] + y, "click", 1)


def move_to(window, x, y):
    xdotool("mousemove", window[0] + x, window[1] + y)


def find_windows(class_name):
    """Visible top-level windows whose WM_CLASS is `class_name` (wine sets
    it to the program's file name)."""
    out = xdotool("search", "--onlyvisible", "--classname", class_name,
                  check_result=False)
    return [int(w) for w in out.split()]


def window_rect(xid):
    """(left, top, right, bottom) of an X window on the screen, or None."""
    out = xdotool("getwindowgeometry", "--shell", xid, check_result=False)
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    try:
        x, y = int(values["X"]), int(values["Y"])
        return (x, y, x + int(values["WIDTH"]), y + int(values["HEIGHT"]))
    except (KeyError, ValueError):
        return None


def window_state(xid):
    """The _NET_WM_STATE / WM_STATE atoms of a window as text."""
    out = subprocess.run(["xprop", "-id", str(xid), "WM_STATE",
                          "_NET_WM_STATE"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
    return out.stdout.decode("utf-8", "replace")


def is_viewable(xid):
    out = subprocess.run(["xwininfo", "-id", str(xid)],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return b"IsViewable" in out.stdout


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Grabber:
    """Reads screen pixels straight from the X server (XGetImage): a few
    milliseconds, where `import` takes more than half a second, too slow to
    see the text start moving."""

    def __init__(self, display):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = x.XOpenDisplay(display.encode())
        check(self.display, "cannot open display %s" % display)
        self.root = x.XDefaultRootWindow(self.display)

    def bgra(self, box):
        """The pixels of `box` (x0, y0, x1, y1, screen) as (bytes, bytes per
        line): 4 bytes a pixel, blue first."""
        x0, y0, x1, y1 = box
        image = self.x.XGetImage(self.display, self.root, x0, y0, x1 - x0, y1 - y0,
                                 0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        check(bool(image), "XGetImage failed")
        img = image.contents
        check(img.bits_per_pixel == 32, "%d bits per pixel" % img.bits_per_pixel)
        data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        stride = img.bytes_per_line
        self.x.XFree(ctypes.c_void_p(img.data))
        self.x.XFree(ctypes.cast(image, ctypes.c_void_p))
        return data, stride

    def count_close(self, box, colour, tolerance):
        """How many pixels of `box` are within `tolerance` of the RGB
        `colour`."""
        data, stride = self.bgra(box)
        r, g, b = colour
        count = 0
        for y in range(box[3] - box[1]):
            line = data[y * stride: y * stride + 4 * (box[2] - box[0])]
            for i in range(0, len(line), 4):
                if abs(line[i] - b) <= tolerance and \
                        abs(line[i + 1] - g) <= tolerance and \
                        abs(line[i + 2] - r) <= tolerance:
                    count += 1
        return count

    def rows(self, box):
        """Per row of `box` (x0, y0, x1, y1, screen): the count of light
        pixels (every channel at least 150) in every second column."""
        x0, y0, x1, y1 = box
        data, stride = self.bgra(box)
        out = []
        for y in range(y1 - y0):
            line = data[y * stride: y * stride + 4 * (x1 - x0)]
            out.append(sum(1 for i in range(0, len(line), 8)
                           if line[i] >= 150 and line[i + 1] >= 150 and line[i + 2] >= 150))
        return out
