#!/usr/bin/env python3
"""Checks retry_sim.exe under wine: two processes started together draw
different retry delays (each process seeds its own random source), every
delay within its attempt's bounds; and a small crowd runs through an outage
with both rules.

  retry_sim_test.py --wine-run W --exe E
"""
import argparse
import os
import subprocess
import sys
import tempfile

# (lowest, highest) delay in ms of attempts 1, 2, ... of a transfer that
# keeps failing without progress (net/retry_rule.h); from the sixth on the
# last pair.
BOUNDS = ((500, 1500), (1000, 2000), (2000, 4000), (4000, 8000),
          (8000, 16000), (15000, 30000))
DELAYS = 12

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def delays_of_two_processes(args):
    """Starts two processes at once; returns the delays each printed."""
    command = [args.wine_run, args.exe, "--delays", str(DELAYS)]
    started = [subprocess.Popen(command, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE) for _ in range(2)]
    printed = []
    for process in started:
        out, err = process.communicate(timeout=150)
        check(process.returncode == 0, "--delays ended with %d: %s" % (
            process.returncode, err.decode(errors="replace")[-500:]))
        printed.append([int(x) for x in out.decode().split()])
    return printed


def check_not_in_step(args):
    first, second = delays_of_two_processes(args)
    for delays in (first, second):
        check(len(delays) == DELAYS, "printed %r" % delays)
        for attempt, delay in enumerate(delays, 1):
            low, high = BOUNDS[min(attempt, len(BOUNDS)) - 1]
            check(low <= delay <= high, "attempt %d waited %d ms, outside "
                  "%d..%d" % (attempt, delay, low, high))
    # Each draw spans a thousand values or more: two independent sources
    # agree on one now and then, sources seeded alike on every one.
    same = sum(1 for a, b in zip(first, second) if a == b)
    check(same <= 2, "two processes drew the same delay %d times of %d: "
          "%r and %r" % (same, DELAYS, first, second))


def check_small_crowd(args):
    with tempfile.TemporaryDirectory(prefix="retry_sim_test.") as work:
        series = os.path.join(work, "series.txt")
        done = subprocess.run(
            [args.wine_run, args.exe, "--clients", "2000", "--outage-s", "60",
             "--capacity", "500", "--series",
             "Z:" + series.replace("/", "\\")],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=150)
        check(done.returncode == 0, "the crowd ended with %d" % done.returncode)
        figures = {}
        for line in done.stdout.decode().splitlines():
            fields = dict(f.split("=", 1) for f in line.split())
            name = fields.pop("rule", "?")
            figures[name] = {k: float(v) for k, v in fields.items()}
        check(set(figures) == {"fixed", "rule"}, "printed %r" % figures)
        if failures:
            return
        fixed, rule = figures["fixed"], figures["rule"]
        # The fixed delays send 4 parts x 2000 installers every 1.1 s or so.
        check(6000 < fixed["outage_mean_per_s"] < 8000,
              "fixed delays: %r requests/s" % fixed["outage_mean_per_s"])
        check(rule["outage_mean_per_s"] < fixed["outage_mean_per_s"] / 5,
              "the rule sends %r requests/s" % rule["outage_mean_per_s"])
        for name, f in figures.items():
            check(0 <= f["recovery_p99_s"] <= f["recovery_all_s"],
                  "%s: recovery %r" % (name, f))
        check(rule["peak_per_s"] <= 500, "the rule's peak %r above the "
              "capacity" % rule["peak_per_s"])
        with open(series) as f:
            lines = [line.split() for line in f]
        check(len(lines) > 60 and all(len(x) == 3 for x in lines),
              "series of %d lines" % len(lines))
        total = sum(int(x[1]) for x in lines[:60])
        check(abs(total - fixed["outage_mean_per_s"] * 60) <= 6,
              "the series (%d requests) does not add up to the printed "
              "mean" % total)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--exe", required=True)
    args = parser.parse_args()
    check_not_in_step(args)
    check_small_crowd(args)
    for message in failures:
        print("FAIL: " + message)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
