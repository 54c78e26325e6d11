#!/usr/bin/env python3
"""Drives uikit_gallery.exe with the tab strip, animated static, rich edit
and tree fixtures on the wine display, with real input (xdotool), and checks
what the screen shows.

Cases:
  tabs     clicking tab "b" prints "selected b", shows page "b", hides page
           "a", and tab "b" keeps the pressed cell of TAB after the mouse
           has left it (pixels), tab "a" goes back to the normal cell.
  goround  each space bar press advances the animated static by one frame:
           frame 1 looks different from frame 0, and after ten presses the
           control shows exactly the pixels of frame 0 again.
  numbox   typing 1, 2, a, 3 into the rich edit's popup leaves "123": the
           text lines are 1, 12, 123 and never contain the letter.
  tree     (dialog host) the hover moves between a node and its nested
           child and back; a click selects the node under the pointer and
           clears the old selection (pixels of both rows).
Screenshots go to OUT/controls_<case>*.png for people to look at.
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from wine_ui import (Failure, Image, ProgramLines, check, close_to,  # noqa: E402
                     display_of, screenshot, winpath)

# Geometry of testing/fixtures/gallery/controls.xml, client coordinates.
TAB_A = (20, 60, 80, 28)
TAB_B = (104, 60, 80, 28)
PAGE_A = (20, 92, 300, 150)      # backcolor 46,74,62
PAGE_B = (20, 92, 200, 150)      # backcolor 74,46,62
PAGE_A_COLOUR = (46, 74, 62)
PAGE_B_COLOUR = (74, 46, 62)
ROUND = (340, 60, 32, 32)
NUMBER = (340, 122, 110, 30)
EMPTY = (250, 380)               # client area with no control, below the caption band

# Geometry of testing/fixtures/gallery/controls_tree.xml.
TREE = (10, 40, 280, 270)
TREE_ROW = 24
TREE_MARGIN = 4
TREE_ROWS = ["apps", "games", "tools", "settings", "display", "sound"]
SELECTED_FILL = (0, 150, 214)


class Gallery(ProgramLines):
    """The gallery process and its printed lines."""

    def __init__(self, args, description, extra, env):
        super().__init__([args.wine_run, args.exe, winpath(description),
                          "--seconds", "120"] + extra, env)

    def expect(self, wanted, timeout=60, prefix=False):
        """Waits for a line (or a line starting with `wanted`), skipping others."""
        return self.wait_line(
            lambda line: line == wanted or (prefix and line.startswith(wanted)),
            timeout, repr(wanted))[1]


def move(window, x, y):
    subprocess.run(["xdotool", "mousemove", str(window[0] + x), str(window[1] + y)], check=True)


def click(window, x, y):
    subprocess.run(["xdotool", "mousemove", str(window[0] + x), str(window[1] + y),
                    "click", "1"], check=True)


def wait_for_shot(window, path, condition, timeout=10):
    """Screenshots until `condition(shot)` raises no Failure; the last
    Failure when it never holds."""
    deadline = time.time() + timeout
    while True:
        shot = screenshot(window, path)
        try:
            condition(shot)
            return shot
        except Failure:
            if time.time() > deadline:
                raise
            time.sleep(0.2)


def region(shot, box):
    x0, y0, w, h = box
    return [shot.pixel(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)]


def start(args, description, extra=()):
    env = dict(os.environ)
    env["DISPLAY"] = display_of(args)
    os.environ["DISPLAY"] = env["DISPLAY"]
    os.makedirs(args.out, exist_ok=True)
    # The mouse starts away from the windows, so nothing is hovered.
    subprocess.run(["xdotool", "mousemove", "0", "0"], check=False)
    gallery = Gallery(args, os.path.join(args.fixtures, description), list(extra), env)
    gallery.expect("shown")
    window = tuple(int(v) for v in gallery.expect("window", prefix=True).split()[1:])
    return gallery, window


def shot_path(args, name):
    return os.path.join(args.out, "controls_%s.png" % name)


# --------------------------------------------------------------------------


def tab_cell_check(shot, tab_image, box, cell, name):
    """The tab at `box` shows cell `cell` of TAB (drawn 1:1: the tab is as
    large as a cell). Sampled left of the caption and on the bottom rows,
    where the selected cell has its accent bar."""
    cell_w = tab_image.width // 4
    for x, y in ((4, 6), (4, 20), (40, 26), (70, 26), (76, 14)):
        got = shot.pixel(box[0] + x, box[1] + y)
        want = tab_image.pixel(cell * cell_w + x, y)
        check(close_to(got, want, 8),
              "%s at (%d,%d): %r, cell %d of TAB has %r" % (name, x, y, got, cell, want))


def page_check(shot, shown):
    inside_both = (PAGE_B[0] + 150, PAGE_B[1] + 100)      # in both pages
    only_a = (PAGE_A[0] + 260, PAGE_A[1] + 100)           # right of page b
    colour = PAGE_A_COLOUR if shown == "a" else PAGE_B_COLOUR
    got = shot.pixel(*inside_both)
    check(close_to(got, colour, 8), "page %s not shown: %r" % (shown, got))
    got = shot.pixel(*only_a)
    if shown == "a":
        check(close_to(got, PAGE_A_COLOUR, 8), "page a not shown right of b: %r" % (got,))
    else:
        check(not close_to(got, PAGE_A_COLOUR, 20), "page a still shown: %r" % (got,))


def case_tabs(args):
    tab_image = Image(os.path.join(args.skin, "TAB.png"))
    # The cells compared must differ where sampled, or the check proves nothing.
    check(not close_to(tab_image.pixel(80 * 2 + 40, 26), tab_image.pixel(40, 26), 20),
          "TAB's pressed and normal cells look alike")
    gallery, window = start(args, "controls.xml")
    try:
        # The gallery selects the first tab as it builds the window.
        check("selected a" in gallery.log, "no 'selected a' (log %r)" % gallery.log)

        def before(shot):
            page_check(shot, "a")
            tab_cell_check(shot, tab_image, TAB_A, 2, "tab a (selected)")
            tab_cell_check(shot, tab_image, TAB_B, 0, "tab b")
        wait_for_shot(window, shot_path(args, "tabs_a"), before)

        click(window, TAB_B[0] + 40, TAB_B[1] + 14)
        # The selection is made on the release; the click is posted, so it
        # is printed after it.
        gallery.expect("selected b")
        gallery.expect("clicked b")
        # The mouse leaves the tab for empty space.
        move(window, *EMPTY)

        def after(shot):
            page_check(shot, "b")
            tab_cell_check(shot, tab_image, TAB_B, 2, "tab b (selected, mouse away)")
            tab_cell_check(shot, tab_image, TAB_A, 0, "tab a (no longer selected)")
        wait_for_shot(window, shot_path(args, "tabs_b"), after)
    finally:
        gallery.stop()


def case_goround(args):
    strip = Image(os.path.join(args.skin, "GOROUND.png"))
    gallery, window = start(args, "controls.xml")
    try:
        # Activate the window so that it gets the keys.
        click(window, *EMPTY)
        first = screenshot(window, shot_path(args, "goround_0"))
        frame0 = region(first, ROUND)
        # Frame 0 lights the dot at twelve o'clock: opaque accent in the strip.
        got = first.pixel(ROUND[0] + 16, ROUND[1] + 5)
        check(close_to(got, strip.pixel(16, 5), 12),
              "frame 0 top dot: %r, GOROUND has %r" % (got, strip.pixel(16, 5)))
        for step in range(1, 11):
            subprocess.run(["xdotool", "key", "space"], check=True)
            gallery.expect("frame id_round %d" % (step % 10))
            if step == 1:
                def differs(shot):
                    changed = sum(1 for a, b in zip(frame0, region(shot, ROUND))
                                  if not close_to(a, b, 40))
                    check(changed >= 20, "frame 1 looks like frame 0 (%d pixels differ)" % changed)
                wait_for_shot(window, shot_path(args, "goround_1"), differs)

        def same_as_first(shot):
            now = region(shot, ROUND)
            bad = [i for i, (a, b) in enumerate(zip(frame0, now)) if not close_to(a, b, 6)]
            check(not bad, "after ten advances %d pixels differ from frame 0 (first at %r)"
                  % (len(bad), divmod(bad[0], ROUND[2])[::-1] if bad else None))
        wait_for_shot(window, shot_path(args, "goround_10"), same_as_first)
    finally:
        gallery.stop()


def case_numbox(args):
    gallery, window = start(args, "controls.xml")
    try:
        click(window, NUMBER[0] + 40, NUMBER[1] + NUMBER[3] // 2)
        for key in ("1", "2", "a", "3"):
            subprocess.run(["xdotool", "key", key], check=True)
        gallery.expect("text id_number 1")
        gallery.expect("text id_number 12")
        gallery.expect("text id_number 123")
        # Leave the popup; its text stays.
        click(window, *EMPTY)
        screenshot(window, shot_path(args, "numbox"))
        texts = [line for line in gallery.log if line.startswith("text ")]
        check(texts == ["text id_number 1", "text id_number 12", "text id_number 123"],
              "text lines %r" % texts)
    finally:
        gallery.stop()


def row_point(row, x=200):
    return (TREE[0] + x, TREE[1] + TREE_MARGIN + row * TREE_ROW + TREE_ROW // 2)


def case_tree(args):
    gallery, window = start(args, "controls_tree.xml", ["--dialog-host"])
    try:
        apps, games, display = (TREE_ROWS.index(n) for n in ("apps", "games", "display"))
        move(window, *row_point(apps))
        gallery.expect("hover apps")
        move(window, *row_point(games))          # the nested child
        gallery.expect("hover games")
        move(window, *row_point(apps))           # back to its parent
        gallery.expect("hover apps")
        hovers = [line for line in gallery.log if line.startswith("hover ")]
        check(hovers == ["hover apps", "hover games", "hover apps"], "hover lines %r" % hovers)

        click(window, *row_point(games))
        gallery.expect("selected games")

        def games_selected(shot):
            check(close_to(shot.pixel(*row_point(games, 250)), SELECTED_FILL, 8),
                  "games row not selected: %r" % (shot.pixel(*row_point(games, 250)),))
            check(close_to(shot.pixel(*row_point(display, 250)), (255, 255, 255), 8),
                  "display row: %r" % (shot.pixel(*row_point(display, 250)),))
        wait_for_shot(window, shot_path(args, "tree_games"), games_selected)

        click(window, *row_point(display))
        gallery.expect("selected display")
        # Away from the tree, so that no row is hovered either.
        move(window, 150, 320)

        def display_selected(shot):
            check(close_to(shot.pixel(*row_point(display, 250)), SELECTED_FILL, 8),
                  "display row not selected: %r" % (shot.pixel(*row_point(display, 250)),))
            check(close_to(shot.pixel(*row_point(games, 250)), (255, 255, 255), 8),
                  "games row keeps a mark: %r" % (shot.pixel(*row_point(games, 250)),))
        wait_for_shot(window, shot_path(args, "tree_display"), display_selected)
    finally:
        gallery.stop()


CASES = {"tabs": case_tabs, "goround": case_goround, "numbox": case_numbox,
         "tree": case_tree}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--skin", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    args = parser.parse_args()
    try:
        CASES[args.case](args)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    print("ok", args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
