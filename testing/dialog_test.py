#!/usr/bin/env python3
"""Drives the installer's dialogs in uikit_gallery.exe (--dialog) on the wine
display with real input (xdotool) and checks what they show and return.

Cases (LANG is en or zh; zh runs with LC_ALL=zh_CN.UTF-8, as the installer
picks its descriptions by the system language):
  modes_LANG      each of the four modes of the quit and notice dialog shows
                  exactly its controls; quit: id_btn_ok gives 1, id_btn_cancal
                  0; notice (with a long message, which must wrap inside
                  id_static_tip2): clicks where hidden controls would be do
                  nothing, id_btn_quit gives 1; cancel: id_btn_cancal gives 0;
                  old data: the close button gives 0.
  backup          old-data mode: "Backup" starts the stand-in manager placed
                  at the default folder + \\qiv\\bin\\Stagehand.exe (its record
                  appears) and the dialog stays open (OK then gives 1); with no
                  manager there, "start Stagehand failed" is logged under
                  UICannotDown.cpp and the dialog stays open (close gives 0).
  agreement_LANG  the text starts to rise about 0.6 s after the dialog opens,
                  stops at its limit, one wheel step moves it by 7 pixels each
                  way, and a click (on the text in English, on the frame in
                  Chinese) ends the dialog.
Screenshots go to OUT/dialog_<case>_<lang>.png for people to look at.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_ui import (Failure, Grabber, Image, ProgramLines, check,  # noqa: E402
                     display_of, screenshot)

VISIBLE = {
    "quit": {"id_btn_close", "id_static_tip1", "id_btn_ok", "id_btn_cancal"},
    "notice": {"id_static_tip2", "id_btn_quit"},
    "cancel": {"id_btn_close", "id_static_tip3", "id_static_tip4", "id_btn_ok",
               "id_btn_cancal"},
    "olddata": {"id_btn_close", "id_static_tip2", "id_btn_backup", "id_btn_yes",
                "id_static_tip5", "id_link_help"},
}
# Where hidden controls of the notice mode sit (client coordinates): clicks
# there must not end the dialog.
NOTICE_DEAD_SPOTS = [(355, 27), (160, 155), (240, 160), (110, 165), (20, 215)]
LONG_MESSAGE = ("The installation cannot go on because the download server "
                "answered with a package that does not match its size.")
LONG_MESSAGE_ZH = "安装无法继续：下载服务器返回的安装包与其声明的大小不一致。"


def escaped(text):
    """Text for --message that survives wine's decoding of the command line
    whatever the host's locales: every non-ASCII character as \\uXXXX."""
    return "".join(c if ord(c) < 128 else "\\u%04x" % ord(c) for c in text)


class Dialog(ProgramLines):
    """One uikit_gallery --dialog run and the lines it prints."""

    def __init__(self, args, kind, env, message=None):
        command = [args.wine_run, args.exe, "--dialog", kind]
        if message is not None:
            command += ["--message", message]
        super().__init__(command, env)
        self.shown_at = None
        self.window = None
        self.content = None
        self.visible = {}

    def expect(self, prefix, timeout=60):
        """(arrival time, line) of the next line starting with `prefix`; a
        result line first fails."""
        when, line, _ = self.wait_line(
            lambda line: line.startswith(prefix), timeout, repr(prefix),
            fails=lambda line: line.startswith("result"))
        return when, line

    def wait_shown(self, count, settle=True):
        """Reads "shown", "window", "content" and the first `count` visible
        lines. With `settle`, a second without another line then ends the
        list (so that extra visible lines are seen); without it, the caller
        checks self.log for extra ones later."""
        self.opening_at, _ = self.expect("opening")
        self.shown_at, _ = self.expect("shown")
        _, line = self.expect("window")
        self.window = tuple(int(v) for v in line.split()[1:])
        while True:
            if len(self.visible) >= count:
                if not settle:
                    return
                when, line = self.next_line(time.time() + 1.0)
                if line is None:
                    return
            else:
                when, line = self.next_line(time.time() + 10)
            if line is None:
                raise Failure("too few visible lines (log %r)" % self.log)
            parts = line.split()
            if parts[0] == "content":
                self.content = tuple(int(v) for v in parts[1:])
            elif parts[0] == "visible":
                self.visible[parts[1]] = tuple(int(v) for v in parts[2:])
            else:
                raise Failure("unexpected line %r after window" % line)

    def click_control(self, control, dx=None, dy=None):
        left, top, right, bottom = self.visible[control]
        x = left + (dx if dx is not None else (right - left) // 2)
        y = top + (dy if dy is not None else (bottom - top) // 2)
        click_at(self.window[0] + x, self.window[1] + y)

    def end(self, timeout=30):
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the gallery did not end (log %r)" % self.log)
        check(code == 0, "exit code %d (log %r)" % (code, self.log))


def click_at(x, y, button=1):
    # --sync: the pointer has arrived before the button goes down, so wine
    # sees the press at the new place.
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y),
                    "click", str(button)], check=True)


def shot_of(dialog, out, name):
    return screenshot(dialog.window, os.path.join(out, name))


def text_rows(shot, box, threshold=150):
    """Rows of `box` (x0, y0, x1, y1) holding light (text) pixels."""
    x0, y0, x1, y1 = box
    return [y for y in range(y0, y1)
            if any(min(shot.pixel(x, y)) >= threshold for x in range(x0, x1))]


def row_groups(rows):
    groups = []
    for y in rows:
        if groups and y == groups[-1][-1] + 1:
            groups[-1].append(y)
        else:
            groups.append([y])
    return groups


def open_mode(args, env, kind, lang, message=None):
    dialog = Dialog(args, kind, env, message)
    dialog.wait_shown(len(VISIBLE[kind]))
    got = set(dialog.visible)
    check(got == VISIBLE[kind], "%s (%s): visible %r, want %r" %
          (kind, lang, sorted(got), sorted(VISIBLE[kind])))
    w = dialog.window
    check((w[2] - w[0], w[3] - w[1]) == (382, 232), "dialog rectangle %r" % (w,))
    return dialog


def check_wraps(shot, rect, lang):
    left, top, right, bottom = rect
    rows = text_rows(shot, (left, top, right, bottom))
    lines = row_groups(rows)
    check(len(lines) >= 2, "notice (%s): text on %d line(s) of id_static_tip2, want "
          "more than one (rows %r)" % (lang, len(lines), rows))
    # Nothing of the message spills to the right of the rectangle.
    spill = text_rows(shot, (right + 1, top, min(right + 20, shot.width), bottom))
    check(not spill, "notice (%s): text right of id_static_tip2 at rows %r" % (lang, spill))


def case_modes(args, env, lang):
    # Quit: OK confirms.
    for control, want in (("id_btn_ok", "result 1"), ("id_btn_cancal", "result 0")):
        dialog = open_mode(args, env, "quit", lang)
        try:
            if control == "id_btn_ok":
                shot_of(dialog, args.out, "dialog_quit_%s.png" % lang)
            dialog.click_control(control)
            _, line = dialog.expect("result")
            check(line == want, "quit (%s) %s: %r, want %r" % (lang, control, line, want))
            dialog.end()
        finally:
            dialog.stop()

    # Notice: a long message wraps; clicks on hidden controls do nothing.
    dialog = open_mode(args, env, "notice", lang,
                       escaped(LONG_MESSAGE_ZH) if lang == "zh" else LONG_MESSAGE)
    try:
        shot = shot_of(dialog, args.out, "dialog_notice_%s.png" % lang)
        check_wraps(shot, dialog.visible["id_static_tip2"], lang)
        for x, y in NOTICE_DEAD_SPOTS:
            click_at(dialog.window[0] + x, dialog.window[1] + y)
        subprocess.run(["xdotool", "key", "Escape", "Return"], check=True)
        # Input is handled in order: a dead spot that ended the dialog would
        # have printed its result before this one.
        dialog.click_control("id_btn_quit")
        _, line = dialog.expect("result")
        check(line == "result 1", "notice (%s): %r, want result 1 from id_btn_quit"
              % (lang, line))
        dialog.end()
    finally:
        dialog.stop()

    dialog = open_mode(args, env, "cancel", lang)
    try:
        shot_of(dialog, args.out, "dialog_cancel_%s.png" % lang)
        dialog.click_control("id_btn_cancal")
        _, line = dialog.expect("result")
        check(line == "result 0", "cancel (%s): %r" % (lang, line))
        dialog.end()
    finally:
        dialog.stop()

    dialog = open_mode(args, env, "olddata", lang, "C:\\Qiv")
    try:
        shot_of(dialog, args.out, "dialog_olddata_%s.png" % lang)
        dialog.click_control("id_btn_close")
        _, line = dialog.expect("result")
        check(line == "result 0", "old data (%s) close: %r" % (lang, line))
        dialog.end()
    finally:
        dialog.stop()


def unix_path(args, env, windows_path):
    out = subprocess.run([args.wine_run, "winepath", "-u", windows_path], env=env,
                         check=True, stdout=subprocess.PIPE).stdout
    return out.decode().strip()


def default_folder(args, env):
    """The installer's default folder on this prefix (Windows 7: APPDATA)."""
    out = subprocess.run([args.wine_run, "cmd", "/c", "echo", "%APPDATA%"], env=env,
                         check=True, stdout=subprocess.PIPE).stdout
    return unix_path(args, env, out.decode().strip())


def case_backup(args, env):
    qiv = os.path.join(default_folder(args, env), "qiv")
    check(not os.path.exists(qiv), "%s exists before the test" % qiv)
    bin_dir = os.path.join(qiv, "bin")
    record = os.path.join(bin_dir, "Stagehand_started.txt")
    try:
        os.makedirs(bin_dir)
        shutil.copy(args.stagehand, os.path.join(bin_dir, "Stagehand.exe"))
        dialog = open_mode(args, env, "olddata", "en", "Old data")
        try:
            dialog.click_control("id_btn_backup")
            deadline = time.time() + 30
            while not os.path.exists(record) and time.time() < deadline:
                time.sleep(0.1)
            check(os.path.exists(record), "Backup did not start Stagehand.exe (log %r)"
                  % dialog.log)
            # Still open: OK is the next thing that ends it.
            dialog.click_control("id_btn_yes")
            _, line = dialog.expect("result")
            check(line == "result 1", "old data OK after Backup: %r" % line)
            dialog.end()
            check(not any("start Stagehand failed" in l for l in dialog.log),
                  "failure logged although Stagehand started: %r" % dialog.log)
        finally:
            dialog.stop()
    finally:
        shutil.rmtree(qiv, ignore_errors=True)

    dialog = open_mode(args, env, "olddata", "en", "Old data")
    try:
        dialog.click_control("id_btn_backup")
        # The start's own failure may be logged first (the tool is started
        # without administrator rights, by the emulator's route); the
        # dialog's line must follow, and no result before it.
        _, line, _ = dialog.wait_line(
            lambda line: "start Stagehand failed" in line,
            60, "\"start Stagehand failed\"",
            fails=lambda line: line.startswith("result"))
        check("UICannotDown.cpp(" in line,
              "log line %r, want \"start Stagehand failed\" from UICannotDown.cpp" % line)
        dialog.click_control("id_btn_close")
        _, line = dialog.expect("result")
        check(line == "result 0", "old data close after a failed Backup: %r" % line)
        dialog.end()
    finally:
        dialog.stop()


def text_box(dialog):
    """The agreement text's rectangle on screen."""
    c = dialog.content
    return (c[0] + 35, c[1], c[0] + 580, c[3])


def shift_between(before, after, largest=30):
    """How many pixels the rows moved up from `before` to `after` (exact
    match of the overlapping rows), or None."""
    n = len(before)
    for s in range(-largest, largest + 1):
        lo, hi = max(0, s), min(n, n + s)
        rows = [(before[y], after[y - s]) for y in range(lo + 2, hi - 2)]
        if rows and all(a == b for a, b in rows) and any(a for a, _ in rows):
            if s != 0 or before == after:
                return s
    return None


def wait_change(grab, box, before, what, timeout=10):
    deadline = time.time() + timeout
    while True:
        now = grab.rows(box)
        if now != before:
            return now
        check(time.time() < deadline, "%s within %d s" % (what, timeout))
        time.sleep(0.02)


def wait_shift(grab, box, before, what, timeout=10):
    """The rows once they show `before` shifted: a look that catches the
    text window's repaint half done (a busy machine) is looked at again."""
    deadline = time.time() + timeout
    while True:
        now = grab.rows(box)
        if now != before and shift_between(before, now) is not None:
            return now
        check(time.time() < deadline, "%s within %d s" % (what, timeout))
        time.sleep(0.02)


def case_agreement(args, env, lang):
    dialog = Dialog(args, "agreement", env)
    try:
        dialog.wait_shown(1, settle=False)
        # The runner has made sure of the display by now (it starts Xvfb
        # when the one of its state file is gone).
        grab = Grabber(display_of(args))
        w = dialog.window
        check((w[2] - w[0], w[3] - w[1]) == (644, 360), "frame rectangle %r" % (w,))
        c = dialog.content
        check(c is not None and (c[0] - w[0], c[1] - w[1]) == (20, 47)
              and (c[2] - c[0], c[3] - c[1]) == (600, 288), "text window %r" % (c,))
        box = text_box(dialog)
        name = "dialog_agreement_%s.png" % lang
        # The first tick moves the text 0.7 s after creation (0.6 s start
        # delay, then 0.1 s per pixel); creation follows "opening" at once.
        # The text window paints on its own, just after the frame; a look
        # may catch that paint half done, so a change that is not a shift
        # upwards only replaces the first look.
        first = wait_change(grab, box, [0] * (box[3] - box[1]), "the text appeared")
        first_at = time.time() - dialog.opening_at
        while True:
            now = grab.rows(box)
            if now != first:
                up = shift_between(first, now)
                if up is not None and up > 0:
                    break
                first = now
                first_at = time.time() - dialog.opening_at
            # Only a bound on the wait: a text that never rises fails here,
            # one that rises late on a loaded machine does not.
            check(time.time() - dialog.opening_at < 10, "the text did not move within 10 s")
            time.sleep(0.02)
        moved = time.time() - dialog.opening_at
        # The start delay is a promised wait: never sooner.
        check(moved >= 0.6, "the text moved %.2f s after the dialog was opened, "
              "want 0.6 s at the earliest" % moved)
        # A pixel a tick, not a jump: a look that comes a second late on a
        # loaded machine still finds at most ten.
        check(up <= 10, "the first look after a tick found the text %d pixels higher" % up)
        screenshot(w, os.path.join(args.out, name))
        # It rises to the limit (240 pixels in 24 s) and then stays: a tick
        # moves it every 0.1 s, so it has stopped once it has not moved for
        # several seconds (a busy machine can hold the ticks back for a
        # while; two equal looks half a second apart do not show the end).
        deadline = time.time() + 60
        last = now
        still_since = time.time()
        while time.time() - still_since < 5:
            time.sleep(0.2)
            now = grab.rows(box)
            if now != last:
                still_since = time.time()
                last = now
            check(time.time() < deadline, "the text still moves after 60 s")
        # From offset 0 to the limit of 240. A first look that came after
        # the first tick (0.7 s; a busy machine) may have missed the pixels
        # risen by then: one per 0.1 s.
        total = shift_between(first, now, 260)
        missed = 0 if first_at < 0.7 else int((first_at - 0.6) / 0.1) + 1
        check(total is not None and 240 - missed <= total <= 240,
              "the text rose %r pixels in all, want 240 (first look at %.2f s)"
              % (total, first_at))
        screenshot(w, os.path.join(args.out, "dialog_agreement_end_%s.png" % lang))
        # One wheel step each way: 7 pixels. The frame has the focus, so the
        # wheel reaches it wherever the pointer is over the dialog.
        subprocess.run(["xdotool", "mousemove", "--sync", str(c[0] + 300),
                        str(c[1] + 150), "click", "4"], check=True)
        after_up = wait_shift(grab, box, now, "wheel up moved the text")
        check(shift_between(now, after_up) == -7, "wheel up moved the text by %r, want 7 down"
              % shift_between(now, after_up))
        subprocess.run(["xdotool", "click", "5"], check=True)
        after_down = wait_shift(grab, box, after_up, "wheel down moved the text")
        check(shift_between(after_up, after_down) == 7,
              "wheel down moved the text by %r, want 7 up" % shift_between(after_up, after_down))
        if lang == "en":
            click_at(c[0] + 300, c[1] + 100)  # on the text
        else:
            click_at(w[0] + 100, w[1] + 20)  # on the frame, beside the title
        _, line = dialog.expect("result")
        check(line == "result 0", "agreement: %r" % line)
        dialog.end()
        visible = [l for l in dialog.log if l.startswith("visible")]
        check(len(visible) == 1 and visible[0].startswith("visible id_static_tip1 "),
              "visible %r, want the title alone" % visible)
    finally:
        dialog.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--stagehand", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--case", required=True,
                        choices=["modes_en", "modes_zh", "backup", "agreement_en",
                                 "agreement_zh"])
    args = parser.parse_args()
    env = dict(os.environ)
    env["DISPLAY"] = display_of(args)
    os.environ["DISPLAY"] = env["DISPLAY"]
    lang = "zh" if args.case.endswith("_zh") else "en"
    if lang == "zh":
        env["LC_ALL"] = "zh_CN.UTF-8"
    else:
        env.pop("LC_ALL", None)
        env["LANG"] = "en_US.UTF-8"
    os.makedirs(args.out, exist_ok=True)
    # The mouse starts away from where the dialogs open.
    subprocess.run(["xdotool", "mousemove", "0", "0"], env=env, check=False)
    try:
        if args.case.startswith("modes"):
            case_modes(args, env, lang)
        elif args.case == "backup":
            case_backup(args, env)
        else:
            case_agreement(args, env, lang)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    print("ok", args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
