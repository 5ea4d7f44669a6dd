#!/usr/bin/env python3
"""One console per user, with two (and more) real processes: a second start
raises the running console's window and ends with 0 without drawing; after
the first is killed (its socket left behind), the next start runs as the
first, and a start after that hands over to it again."""
import argparse
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


class Console:
    def __init__(self, path, env, name):
        self.name = name
        self.lines = queue.Queue()
        self.seen = []
        self.proc = subprocess.Popen([path], env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stderr:
            self.lines.put(line.rstrip("\n"))

    def wait_for(self, event, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=0.2)
            except queue.Empty:
                if self.proc.poll() is not None and self.lines.empty():
                    fail(f"{self.name} ended ({self.proc.returncode}) before 'probe {event}'; it said: {self.seen[-5:]}")
                continue
            self.seen.append(line)
            if line.startswith("probe " + event):
                return
        fail(f"{self.name}: no 'probe {event}' within {timeout} s; it said: {self.seen[-5:]}")

    def ends_with_zero(self, timeout):
        try:
            code = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            fail(f"{self.name} still runs after {timeout} s: it did not hand over to the running console")
        while not self.lines.empty():
            self.seen.append(self.lines.get())
        if code != 0:
            fail(f"{self.name} ended with {code}")
        if any(line.startswith("probe first-frame") for line in self.seen):
            fail(f"{self.name} drew a window of its own before ending")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--console", required=True)
    args = parser.parse_args()
    home = tempfile.mkdtemp(prefix="kv-instance-")
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "QML", "XDG_"))}
    env.update({"HOME": home, "XDG_DATA_HOME": os.path.join(home, "data"),
                "XDG_CONFIG_HOME": os.path.join(home, "config"), "XDG_CACHE_HOME": os.path.join(home, "cache"),
                "XDG_RUNTIME_DIR": runtime, "QT_QPA_PLATFORM": "offscreen", "KELVORA_PROBE": "1"})
    running = []
    try:
        first = Console(args.console, env, "the first start")
        running.append(first)
        first.wait_for("first-frame", 60)

        second = Console(args.console, env, "the second start")
        second.ends_with_zero(30)
        first.wait_for("raised", 10)
        print("a second start raised the first and ended with 0")

        first.proc.kill()
        first.proc.wait()
        if not os.listdir(runtime):
            fail("the killed console left no socket behind: the stale case is not being tried")
        third = Console(args.console, env, "the start after a crash")
        running.append(third)
        third.wait_for("first-frame", 60)
        fourth = Console(args.console, env, "the start after that")
        fourth.ends_with_zero(30)
        third.wait_for("raised", 10)
        print("a socket left by a killed console did not block the next start")

        third.proc.stdin.write("quit\n")
        third.proc.stdin.flush()
        if third.proc.wait(timeout=30) != 0:
            fail("the console did not quit cleanly")
    finally:
        for console in running:
            if console.proc.poll() is None:
                console.proc.kill()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
