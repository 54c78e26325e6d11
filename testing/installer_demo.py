#!/usr/bin/env python3
"""The demo's installer run (scripts/demo calls it): QivInstaller.exe under
wine in a fresh prefix, against the product server on 127.0.0.1, driven
like a user, then what it did.

  installer_demo.py --build BUILD_DIR --out OUT_DIR [--interactive]

The package answer names a resource pack (testing/resource_pack.py: a game
shortcut, a launch target and two preload packages) beside the install
pack. The installer runs twice, each time in a fresh prefix: in English and
in Chinese (LC_ALL=zh_CN.UTF-8).

Without --interactive each run happens on an Xvfb screen of its own: the
main page, the agreement opened through its link and closed, Install, the
download and install pages, the complete page, Start. The install pack's
parts past its first wait until the installer has read the resource pack's
preload list, so the preload packages always come. With --interactive the
window shows on the caller's own display ($DISPLAY) and the user clicks;
the read-back follows when the installer ends.

Prints for each run the pages seen (screenshots in OUT_DIR/installer-LANG),
the requests the server saw with their signature verdicts, the installed
tree against the pack, the registry values, the shortcuts, the preload
packages and the emulator stand-in's command line.
"""
import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installer_harness as h  # noqa: E402
import installer_e2e_test as e2e  # noqa: E402
import resource_pack  # noqa: E402
from installer_harness import Failure  # noqa: E402


def say(text=""):
    print("   " + text if text else "", flush=True)


def drive(inst, run_dir, skin, server):
    """The user's clicks; returns the pages seen. The install pack's hold
    is released once the installer has read the preload list."""
    pages = []

    def page(name, condition, what, timeout=60):
        inst.hover_away()
        inst.wait_shot("page_" + name, condition, timeout, what)
        pages.append(name)
        say("page %-11s screenshot %s" % (name, os.path.join(
            run_dir, "page_%s.png" % name)))

    inst.find_window()
    inst.wait(lambda: "id_panel_main" in inst.pages(), 90,
              "the main page logged as shown")
    inst.wait(lambda: any(h.request_name(r) == "infor"
                          for r in server.requests), 90, "the package query")
    page("main", lambda im: h.banner_painted(im, skin) and h.button_is(
        im, "id_install", h.INSTALL_NORMAL, inst.controls), "the main page")
    try:
        e2e.open_agreement(inst, timeout=15, on_frame=True)
        pages.append("agreement")
        say("page %-11s opened through its link, closed by a click; "
            "screenshot %s" % ("agreement", os.path.join(run_dir,
                                                         "agreement.png")))
    except Failure as failure:
        say("agreement link: %s" % failure)
    # The main page again, painted, before the next click.
    inst.hover_away()
    inst.wait_shot("page_main_again", lambda im: h.button_is(
        im, "id_install", h.INSTALL_NORMAL, inst.controls), 30,
        "the main page after the agreement")
    inst.click("id_install")
    inst.wait_log("User click to install immediately", 30)
    page("download", lambda im: not h.button_is(
        im, "id_install", h.INSTALL_NORMAL, inst.controls),
        "the download page")
    inst.wait_log("get apk download info success", 180)
    server.server.install_hold.release()
    say("preload list read: the install pack's remaining parts released")
    inst.wait(lambda: h.progress_fill(inst.shot("page_installing")) >= 376,
              240, "the install step (bar past 0.93)", interval=0.3)
    pages.append("installing")
    say("page %-11s screenshot %s" % ("installing", os.path.join(
        run_dir, "page_installing.png")))
    page("complete", h.complete_page,
         "the complete page", timeout=240)
    inst.click("id_btn_usenow")
    return pages


def report(prefix, server, pack, tree, exe, rc, language):
    print("== requests the product server saw")
    for r in server.requests:
        say(h.describe_request(r))
    wow64 = h.runs_under_wow64(exe)
    setup = (prefix.reg_query(e2e.registry_prefix(wow64) +
                              r"FelcoraOnline\SetupInfo") or {})
    install_dir = setup.get("InstallPath", "")
    print("== installed tree")
    if not install_dir:
        say("no install folder in the registry: nothing was installed")
        return 1
    unix_dir = prefix.unix(install_dir)
    files, size = h.tree_summary(tree)
    settings = dict(resource_pack.SETTINGS)
    extra = ["bin/conf.ini", "bin/" + settings["iconame"],
             "bin/" + settings["rccpathname"]] + [
        "bin/preload/" + p["name"] for p in rc["preloads"]]
    problems = h.compare_tree(tree, unix_dir, extra)
    say("%s: %s" % (install_dir, "identical to the pack's %d files "
                    "(%.1f MiB), besides the stand-ins' records" % (
                        files, size / 1048576.0) if not problems else
                    "; ".join(problems[:10])))
    say("resource pack files: %s" % ", ".join(
        e for e in extra if os.path.exists(os.path.join(unix_dir, e))))
    print("== registry")
    backup = prefix.reg_query(
        r"HKLM\SOFTWARE\Classes\RegNodMore.01lx") or {}
    table = e2e.expected_registry(install_dir, backup.get("backup", ""),
                                  os.path.getsize(pack), wow64,
                                  language == "zh")
    env, _, _ = h.LANGUAGES[language]
    read = e2e.read_registry(
        lambda key: prefix.reg_query(key, env=env, encoding="gbk" if
                                     language == "zh" else "utf-8"),
        sorted({k for k, _, _ in table}))
    bad = 0
    for key, name, wanted in table:
        got = (read.get(key) or {}).get(name)
        bad += got != wanted
        say("%s %-58s %-16s %s" % ("ok" if got == wanted else "!!", key,
                                   name or "(default)", got))
    run_key = prefix.reg_query(e2e.RUN_KEY) or {}
    say("autostart: %s" % run_key.get("Qiv", "(none)"))
    print("== shortcuts")
    for label, folder in (("desktop", prefix.desktop),
                          ("start menu", os.path.join(
                              prefix.start_menu, e2e.LINK_NAMES[language][3])),
                          ("taskbar", prefix.taskbar)):
        say("%-10s %s" % (label, ", ".join(h.list_links(folder)) or
                          "(none)"))
    preload = os.path.join(unix_dir, "bin", "preload")
    say("%-10s %s" % ("preloads", ", ".join(sorted(os.listdir(preload)))
                      if os.path.isdir(preload) else "(none)"))
    print("== the emulator stand-in")
    launch = os.path.join(unix_dir, "bin", "qiv_launch.txt")
    if os.path.exists(launch):
        lines = h.read_text(launch).split("\r\n")
        say("command line: %s" % lines[0])
        say("integrity:    %s" % (lines[1] if len(lines) > 1 else "?"))
    else:
        say("not started")
    registered = os.path.join(unix_dir, "bin", "sound_tap_registered.txt")
    say("audio component: %s" % ("registered" if os.path.exists(registered)
                                 else "not registered"))
    say("download folder after exit: %s" % (
        "still there" if os.path.exists(prefix.download_folder) else "gone"))
    logs = sorted(n for n in os.listdir(prefix.pack_folder)
                  if n.endswith(".log")) if os.path.isdir(
        prefix.pack_folder) else []
    say("log files in the pack folder: %s" % (", ".join(logs) or "none"))
    return 1 if problems or bad else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--interactive", action="store_true")
    args = parser.parse_args()
    # Interactive runs keep the machine's network: the user's display may
    # be reached over TCP.
    if not args.interactive:
        code = h.in_private_network([os.path.abspath(__file__)] +
                                    sys.argv[1:])
        if code is not None:
            return code
    build = os.path.abspath(args.build)
    out = os.path.abspath(args.out)
    display = os.environ.get("DISPLAY") if args.interactive else None
    if args.interactive and not display:
        print("demo: --interactive needs a display (DISPLAY is not set)")
        return 2
    pack, tree = h.ensure_pack(build)
    # The install pack and the resource pack with its preloads, served
    # from a folder of the demo's own.
    packs = os.path.join(out, "packs")
    shutil.rmtree(packs, ignore_errors=True)
    os.makedirs(packs)
    shutil.copyfile(pack, os.path.join(packs, os.path.basename(pack)))
    rc = resource_pack.make_resource_pack(packs)
    print("== the resource pack: %s (%d bytes), preloads %s" % (
        rc["name"], rc["size"], ", ".join(p["name"] for p in rc["preloads"])))
    status = 0
    for language, title in (("en", "English"), ("zh", "Chinese")):
        print("== %s interface" % title)
        status = run_once(args, build, out, packs, pack, tree, rc, language,
                          display) or status
    return status


def run_once(args, build, out, packs, pack, tree, rc, language, display):
    run_dir = os.path.join(out, "installer-" + language)
    shutil.rmtree(run_dir, ignore_errors=True)
    prefix = h.Prefix(build, "demo-" + language, display)
    server = h.Server(packs, os.path.join(run_dir + "-requests.jsonl"),
                      rc_pack=rc["name"],
                      hold_install_pack=False if args.interactive
                      else "by-hand")
    inst = None
    status = 0
    try:
        print("== QivInstaller.exe -unExternalQiv: in a fresh wine prefix "
              "(%s)%s" % (prefix.path, ", LC_ALL=zh_CN.UTF-8"
                          if language == "zh" else ""))
        inst = h.Installer(build, prefix, run_dir, language=language)
        if args.interactive:
            say("the installer's window is on display %s: install as a "
                "user would; the read-back follows when it ends" % display)
            inst.process.wait()
        else:
            pages = drive(inst, run_dir, os.path.join(build, "resources",
                                                      "skin"), server)
            say("pages seen: %s" % " -> ".join(pages))
        code = inst.wait_exit(120 if not args.interactive else 3600)
        say("QivInstaller.exe ended with %d (1: a normal run)" % code)
        prefix.wait_idle(120)
        say("pages the window logged: %s" % " -> ".join(inst.pages()))
    except Failure as failure:
        print("demo: %s" % failure)
        if inst:
            say("installer log: %s" % inst.log_tail(8))
        status = 1
    finally:
        if inst:
            inst.stop()
        server.stop()
    try:
        status = report(prefix, server, pack, tree, os.path.join(
            build, "app", "QivInstaller.exe"), rc, language) or status
    finally:
        prefix.shutdown()
    return status


if __name__ == "__main__":
    sys.exit(main())
