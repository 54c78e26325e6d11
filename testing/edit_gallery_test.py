#!/usr/bin/env python3
"""Drives the layered edits of uikit_gallery.exe with real input on the wine
display (testing/fixtures/gallery/layedit.xml).

A click on the path field opens the popup EDIT over its text box, white on
RGB(69,68,73), holding the path; each typed character posts one checkpath
whose handler already reads the new text; Enter posts a return (and a tab
only for the field that has `tab`); the popup stays open until the focus
goes elsewhere, and then the text is taken back and the popup destroyed
through the gallery's "destroy later" window. The password field shows one
dot per character while closed and the plain text while open. The numeric
and hot-key fields take keys once clicked.
Screenshots go to OUT/layedit_*.png for people to look at.
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_ui import (Failure, ProgramLines, check, click, close_to,  # noqa: E402
                     display_of, screenshot, winpath)

# Window coordinates of the fixture: the panel sits at (6,246).
PATH_FIELD = (97, 273, 365, 303)
PATH_BOX = (107, 278, 355, 301)    # its text box, where the popup goes
PWD_FIELD = (97, 326, 365, 356)
PWD_BOX = (107, 331, 355, 354)
NUM_FIELD = (378, 273, 478, 303)
HOTKEY_FIELD = (286, 362, 476, 390)
AWAY = (150, 385)                  # inside the panel, on no control
POPUP_BACK = (69, 68, 73)
PATH = "C:\\Program Files\\Qiv"


class Gallery(ProgramLines):
    def __init__(self, args, env):
        description = os.path.join(args.fixtures, "layedit.xml")
        # Blanks at a line's end are part of a typed text: only the line
        # break goes.
        super().__init__([args.wine_run, args.exe, winpath(description), "--seconds", "120"],
                         env, strip=lambda line: line.rstrip("\r\n"))

    def until(self, wanted, timeout=60):
        """Lines up to and including `wanted` (prefix match for "window")."""
        return self.wait_line(
            lambda line: line == wanted or (wanted == "window" and line.startswith("window ")),
            timeout, repr(wanted))[2]


def visible_windows():
    """Geometry (x, y, w, h) of every visible window of the gallery."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname",
                            "uikit_gallery"], stdout=subprocess.PIPE, check=False)
    result = []
    for wid in found.stdout.decode().split():
        shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid],
                               stdout=subprocess.PIPE, check=False).stdout.decode()
        values = dict(l.split("=", 1) for l in shell.split() if "=" in l)
        try:
            result.append(tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT")))
        except (KeyError, ValueError):
            pass
    return result


def wait_for(condition, what, timeout=20):
    deadline = time.time() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.time() > deadline:
            raise Failure("%s within %d s" % (what, timeout))
        time.sleep(0.1)


def popup_geometry(window):
    """The popup's screen rectangle: the one visible gallery window that is
    not the main window."""
    main = (window[0], window[1], window[2] - window[0], window[3] - window[1])
    others = [w for w in visible_windows() if w != main]
    return others[0] if len(others) == 1 else None


def bright_columns(shot, box, threshold=170):
    """Runs of adjacent columns of `box` (l, t, r, b) that hold a light pixel:
    one run per glyph that stands apart (the password dots do)."""
    left, top, right, bottom = box
    runs, inside = 0, False
    for x in range(left, right):
        lit = any(min(shot.pixel(x, y)) >= threshold for y in range(top, bottom))
        if lit and not inside:
            runs += 1
        inside = lit
    return runs


def lit_rows(shot, box, threshold=170):
    left, top, right, bottom = box
    return sum(1 for y in range(top, bottom)
               if any(min(shot.pixel(x, y)) >= threshold for x in range(left, right)))


def text_right(shot, box):
    """The rightmost column of `box` holding dark text, or -1."""
    left, top, right, bottom = box
    for x in range(right - 3, left, -1):
        if any(max(shot.pixel(x, y)) < 170 for y in range(top + 3, bottom - 3)):
            return x
    return -1


def changed_pixels(a, b, box):
    left, top, right, bottom = box
    return sum(1 for y in range(top, bottom) for x in range(left, right)
               if not close_to(a.pixel(x, y), b.pixel(x, y), 10))


def light_pixels(shot, box, threshold=170):
    left, top, right, bottom = box
    return sum(1 for y in range(top, bottom) for x in range(left, right)
               if min(shot.pixel(x, y)) >= threshold)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "150", text], check=True)


def key(name):
    subprocess.run(["xdotool", "key", name], check=True)


def check_popup_over(window, box, out, name, field_differs=True):
    """The popup covers `box` exactly, white text on RGB(69,68,73)."""
    want = (window[0] + box[0], window[1] + box[1], box[2] - box[0], box[3] - box[1])
    got = wait_for(lambda: popup_geometry(window), "a popup window")
    check(got == want, "popup at %r, the text box is at %r" % (got, want))
    shot = screenshot(window, os.path.join(out, name))
    left, top, right, bottom = box
    # The right end of the box holds no text: all of it is the popup's back.
    for x in (right - 3, right - 20):
        for y in (top + 1, (top + bottom) // 2, bottom - 2):
            check(close_to(shot.pixel(x, y), POPUP_BACK, 3),
                  "popup background at (%d,%d): %r" % (x, y, shot.pixel(x, y)))
    if field_differs:
        # Just outside the box is the field's image, not the popup.
        outside = shot.pixel(right + 3, (top + bottom) // 2)
        check(not close_to(outside, POPUP_BACK, 3), "popup wider than the box: %r" % (outside,))
    return shot


def run(args):
    env = dict(os.environ)
    env["DISPLAY"] = display_of(args)
    os.environ["DISPLAY"] = env["DISPLAY"]
    os.makedirs(args.out, exist_ok=True)
    subprocess.run(["xdotool", "mousemove", "0", "0"], check=False)
    gallery = Gallery(args, env)
    try:
        gallery.until("shown")
        window = tuple(int(v) for v in gallery.until("window")[-1].split()[1:])
        closed = screenshot(window, os.path.join(args.out, "layedit_closed.png"))
        dots = bright_columns(closed, PWD_BOX)
        check(dots == 5, "password field: %d dots for 5 characters" % dots)
        check(light_pixels(closed, PATH_BOX) >= 40, "path field: no text drawn")

        # Open: the popup over the text box, holding the path.
        click(window, PATH_FIELD[0] + 60, PATH_FIELD[1] + 15)
        shot = check_popup_over(window, PATH_BOX, args.out, "layedit_open.png")
        check(light_pixels(shot, PATH_BOX) >= 40, "popup: no white text")

        # Each character: exactly one checkpath, whose handler reads the text
        # with the character in it (the caret starts after the path).
        type_text("ab")
        seen = gallery.until("checkpath 1 " + PATH + "ab")
        checks = [l for l in seen if l.startswith("checkpath")]
        check(checks == ["checkpath 1 " + PATH + "a", "checkpath 1 " + PATH + "ab"],
              "checkpath lines %r" % (checks,))
        # Enter: return (no tab: the field has none); the popup stays.
        key("Return")
        seen = gallery.until("return id_edit_installpath")
        check(not any(l.startswith("tab") for l in seen), "tab without `tab`: %r" % (seen,))
        check(popup_geometry(window) is not None, "the popup closed on Enter")

        # Focus elsewhere: text taken back, popup destroyed later.
        click(window, *AWAY)
        seen = gallery.until("destroyed later")
        gallery.until("edit id_edit_installpath " + PATH + "ab")
        wait_for(lambda: popup_geometry(window) is None, "the popup gone")
        checks = [l for l in gallery.log if l.startswith("checkpath")]
        check(len(checks) == 3, "checkpath lines in all %r" % (checks,))

        # The password field: plain text in the popup, a tab with its index
        # on Enter, no checkpath, one more dot once closed.
        click(window, PWD_FIELD[0] + 60, PWD_FIELD[1] + 15)
        shot = check_popup_over(window, PWD_BOX, args.out, "layedit_pwd_open.png",
                                field_differs=False)
        # Plain text: letters and digits are taller than the dots.
        open_rows, dot_rows = lit_rows(shot, PWD_BOX), lit_rows(closed, PWD_BOX)
        check(open_rows >= 8 and dot_rows <= 6,
              "password popup: text %d rows high, dots %d rows" % (open_rows, dot_rows))
        type_text("x")
        key("Return")
        seen = gallery.until("return id_edit_pwd")
        check("tab id_edit_pwd 7" in seen, "no tab with index 7: %r" % (seen,))
        click(window, *AWAY)
        gallery.until("destroyed later")
        gallery.until("edit id_edit_pwd abc12x")
        checks = [l for l in gallery.log if l.startswith("checkpath")]
        check(len(checks) == 3, "the password field posted checkpath: %r" % (checks,))

        def six_dots():
            shot = screenshot(window, os.path.join(args.out, "layedit_closed_after.png"))
            return bright_columns(shot, PWD_BOX) == 6
        wait_for(six_dots, "six dots in the password field")

        # The drawn fields take keys from the window's key dispatch once
        # clicked. Screenshot for looking at; the hot-key field must come to
        # show the whole combination.
        before = screenshot(window, os.path.join(args.out, "layedit_fields_before.png"))
        click(window, NUM_FIELD[0] + 50, NUM_FIELD[1] + 15)
        key("3")
        click(window, HOTKEY_FIELD[0] + 50, HOTKEY_FIELD[1] + 15)
        key("ctrl+shift+F5")

        def hotkey_changed():
            shot = screenshot(window, os.path.join(args.out, "layedit_fields_keys.png"))
            # "Ctrl + Shift + F5" reaches 12 pixels further right than
            # "Ctrl + Shift + " (measured: 98 and 86 past the field's left).
            return (changed_pixels(before, shot, HOTKEY_FIELD) > 30 and
                    text_right(shot, HOTKEY_FIELD) >= HOTKEY_FIELD[0] + 94)
        wait_for(hotkey_changed, "the hot-key field showing the keys")

        key("alt+F4")
        try:
            code = gallery.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("the gallery did not end after Alt+F4")
        check(code == 0, "exit code %d" % code)
    finally:
        gallery.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    try:
        run(args)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    print("ok layedit")
    return 0


if __name__ == "__main__":
    sys.exit(main())
