#!/usr/bin/env python3
"""Keeps the console on home against the local backend while its faults change.

Run through scripts/soak.sh. Every --switch-every seconds the backend's fault
plan moves to the next entry of FAULTS (a clean phase between each); after a
failing phase the soak retries a failed feed the way a user would (Retry or
F5 on its error). It samples the console's memory, counts the requests open
at once per path (from the backend's arrival and answer lines) and prints a
short report; the exit status is 1 when the console died, a path ever had two
requests open, a feed did not come back after a clean phase, or the resident
memory grew by more than --rss-slack-mib after the first minute.
"""
import argparse
import json
import sys
import time
import urllib.request
from pathlib import Path

from run_bench import PORT, Bench, Process

ADMIN_TOKEN = "soak-admin"

# Faults that leave the session alone (401/403 would sign out by design) and
# end within a phase (a stalled request would outlive it).
FAULTS = [
    ("summary 503", [{"path": "*/summary", "fault": "status", "status": 503}]),
    ("summary malformed", [{"path": "*/summary", "fault": "malformed"}]),
    ("oracle 500", [{"path": "*/rwa-summary", "fault": "status", "status": 500}]),
    ("both slow (4 s)", [{"path": "*summary", "fault": "delay", "delay_ms": 4000}]),
    ("summary dropped", [{"path": "*/summary", "fault": "drop"}]),
    ("oracle trickling", [{"path": "*/rwa-summary", "fault": "trickle", "interval_ms": 20}]),
    ("summary too large", [{"path": "*/summary", "fault": "size", "bytes": 8 * 1024 * 1024}]),
    ("oracle wrong body", [{"path": "*/rwa-summary", "fault": "body", "status": 200,
                            "text": "{\"oracle_device\": [1, 2], \"ekwh_balance\": \"lots\"}"}]),
]


def set_faults(rules):
    request = urllib.request.Request(
        f"http://127.0.0.1:{PORT}/__admin/faults", method="POST",
        data=json.dumps({"latency_ms": 0, "rules": rules}).encode(),
        headers={"content-type": "application/json", "x-admin-token": ADMIN_TOKEN})
    with urllib.request.urlopen(request, timeout=5) as answer:
        if answer.status != 200:
            raise SystemExit(f"the fault plan was refused: {answer.status}")


class Soak(Bench):
    def start_backend(self):
        self.backend = Process([str(self.backend_bin), "--port", str(PORT), "--app-key", self.app_key,
                                "--admin-token", ADMIN_TOKEN, "--log-requests"], {**self.env("offscreen", False)})
        self.backend.wait_for("", 10)
        time.sleep(0.3)
        if self.backend.proc.poll() is not None:
            raise SystemExit(f"the local backend did not start (is port {PORT} taken?)")

    def most_open_at_once(self):
        """The largest number of requests to one path open at the same time."""
        open_now, most = {}, {}
        for _, line in self.backend.all:
            words = line.split(" ")
            if len(words) < 4 or words[2] not in ("<-", "->"):
                continue
            path = words[1]
            open_now[path] = open_now.get(path, 0) + (1 if words[2] == "<-" else -1)
            most[path] = max(most.get(path, 0), open_now[path])
        return most

    def answered_since(self, index, suffix):
        return sum(1 for _, line in self.backend.all[index:]
                   if " -> 200" in line and line.split(" ")[1].endswith(suffix))

    def run(self):
        problems = []
        samples = []
        try:
            self.start_backend()
            self.sign_in()
            p = Process([str(self.console)], self.env("offscreen"), stdin=True)
            try:
                p.wait_for("probe live-home", 60)
                started = time.monotonic()
                end = started + self.args.minutes * 60
                phase = 0
                next_switch = started + self.args.switch_every
                clean_from = None  # backend line index where the current clean phase began
                while time.monotonic() < end:
                    time.sleep(min(5, max(0.1, next_switch - time.monotonic())))
                    if p.proc.poll() is not None:
                        problems.append(f"the console exited ({p.proc.returncode})")
                        break
                    samples.append((time.monotonic() - started, p.memory()["rss_mib"]))
                    if time.monotonic() < next_switch:
                        continue
                    # Even phases are clean, odd ones carry the next fault.
                    if phase % 2 == 0:
                        if clean_from is not None:
                            for suffix in ("/summary", "/rwa-summary"):
                                if self.answered_since(clean_from, suffix) == 0:
                                    problems.append(f"no {suffix} answered after fault {FAULTS[(phase // 2 - 1) % len(FAULTS)][0]!r}")
                        name, rules = FAULTS[(phase // 2) % len(FAULTS)]
                        print(f"{time.monotonic() - started:6.0f} s  RSS {samples[-1][1]:6.1f} MiB  fault: {name}",
                              flush=True)
                        set_faults(rules)
                    else:
                        print(f"{time.monotonic() - started:6.0f} s  RSS {samples[-1][1]:6.1f} MiB  clean", flush=True)
                        set_faults([])
                        p.send("retry")
                        p.wait_for("probe retried", 10)
                        clean_from = len(self.backend.all)
                    phase += 1
                    next_switch += self.args.switch_every
                if p.proc.poll() is None:
                    set_faults([])
                    p.send("quit")
                    p.proc.wait(timeout=10)
            finally:
                p.stop()
        finally:
            if getattr(self, "backend", None):
                self.backend.stop()

        most = self.most_open_at_once()
        for path, count in sorted(most.items()):
            if count > 1:
                problems.append(f"{count} requests to {path} open at once")
        after_minute = next((rss for at, rss in samples if at >= 60), samples[0][1] if samples else 0)
        final = samples[-1][1] if samples else 0
        growth = final - after_minute
        if growth > self.args.rss_slack_mib:
            problems.append(f"RSS grew {growth:.1f} MiB after the first minute")
        requests = sum(1 for _, line in self.backend.all if " <- " in line)
        print(f"\nsoak: {self.args.minutes} min, faults every {self.args.switch_every} s, {requests} requests")
        print(f"RSS after 1 min {after_minute:.1f} MiB, at the end {final:.1f} MiB "
              f"(growth {growth:+.1f} MiB), peak {max((r for _, r in samples), default=0):.1f} MiB")
        print("most requests open at once per path: "
              + ", ".join(f"{path} {count}" for path, count in sorted(most.items())))
        for problem in problems:
            print(f"PROBLEM: {problem}")
        print("soak: " + ("passed" if not problems else "failed"))
        return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True, help="the build folder of the demo configuration")
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--switch-every", type=float, default=30, help="seconds between fault changes")
    parser.add_argument("--rss-slack-mib", type=float, default=8, help="allowed growth after the first minute")
    args = parser.parse_args()
    soak = Soak(args)
    try:
        return soak.run()
    finally:
        import shutil
        shutil.rmtree(soak.home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
