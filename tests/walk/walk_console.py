#!/usr/bin/env python3
"""Walks a console program through every page and opens every dialog.

Starts the local backend and the given console (the build's, or the one
extracted from the .deb) as a user's machine would run it: offscreen, with no
platform theme, so Qt's own QML dialogs stand in for the desktop's. Drives it
through its probe (KELVORA_PROBE): signs in, visits each route of the route
table, opens each dialog and closes it with Escape. Fails on a crash, on a
QML module that is not installed, on a component that fails to load, and on
a dialog that does not open or close. With --outage, the service then fails
for that long while home is shown: the connection bar must come, the retries
back off, and the figures come back by themselves.
"""
import argparse
import datetime
import json
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

DEMO_EMAIL = "demo@kelvora.example"
DEMO_PASSWORD = "kelvora-demo"
STEP_TIMEOUT_S = 60  # generous: a loaded machine runs several tests at once

# What is wrong whenever it is printed.
FATAL_LINES = [re.compile(r'module "[^"]+" is not installed'), re.compile(r"Failed to load")]

# Every route of the route table, with the item that shows its page and the
# openers of its dialogs ("header>opener": the opener shows once the header is
# clicked). A route missing here fails the walk.
PAGES = [
    ("/home", "homeScreen", ["exportCsv"]),
    ("/devices", "devicesScreen", []),
    ("/control", "controlScreen", ["autoSwitch"]),
    ("/rewards", "rewardsScreen", []),
    ("/history", "historyScreen", ["historyExport"]),
    ("/settings", "settingsScreen", ["pollingRow", "aiCardHeader>autonomyRow", "exportLogsRow", "deleteHistoryRow", "termsLink",
                                        "privacyLink"]),
    ("/consent-privacy", "consentPrivacyScreen", []),
    ("/change-consent", "changeConsentScreen", []),
    ("/ai-recommendations", "aiRecommendationsScreen", []),
    ("/rec/sell", "recDetailsScreen", ["recApplyButton"]),
    ("/rec/store", "recDetailsScreen", []),
    ("/rec/shift", "recDetailsScreen", []),
    ("/inverter-setup?device_id=KV-HUB-0001", "inverterSetupScreen", []),
    ("/sell-kvt", "sellKvtScreen", []),
    ("/transak-setup", "transakSetupScreen", ["countryDropdown"]),
    ("/device-picker", "mobilePlaceholderScreen", []),
    ("/connector-setup", "mobilePlaceholderScreen", []),
    ("/onboarding", "mobilePlaceholderScreen", []),
    ("/register", "registerScreen", []),
    ("/forgot-password", "passwordResetScreen", []),
    ("/reset-password?token=walk", "passwordResetScreen", []),
    ("/splash", "homeScreen", []),  # a signed-in owner is sent on home
    ("/signin", "signInScreen", []),
]


class Failure(Exception):
    pass


class Broken(Failure):
    """The console printed what is always wrong: no retry can mend it."""


class Child:
    """A process whose output lines are collected as they come."""

    def __init__(self, argv, env, name):
        self.name = name
        self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)
        self.lines = queue.Queue()
        self.all = []
        self.stamped = []  # (monotonic time of arrival, line)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            line = raw.decode(errors="replace").rstrip("\n")
            self.all.append(line)
            self.stamped.append((time.monotonic(), line))
            self.lines.put(line)
        self.lines.put(None)

    def send(self, command):
        self.proc.stdin.write((command + "\n").encode())
        self.proc.stdin.flush()

    def expect(self, pattern, timeout=STEP_TIMEOUT_S):
        """The first new line matching pattern; raises on time-out or exit."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure(f"{self.name}: no line like {pattern!r} within {timeout} s")
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise Failure(f"{self.name} ended ({self.proc.wait()}) while waiting for {pattern!r}")
            match = re.search(pattern, line)
            if match:
                return match

    def ask(self, command, answer):
        self.send(command)
        return self.expect(answer)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def fatal_lines(console):
    return [line for line in console.all if any(r.search(line) for r in FATAL_LINES)]


def until(console, check, what, timeout=STEP_TIMEOUT_S):
    """Asks again until check() holds: the console decides when, not a fixed wait."""
    deadline = time.monotonic() + timeout
    while not check():
        fatal = fatal_lines(console)
        if fatal:
            raise Broken("the console could not load what it needs:\n  " + "\n  ".join(fatal))
        if time.monotonic() > deadline:
            raise Failure(f"{what} within {timeout} s")
        time.sleep(0.1)


def shown(console, name):
    return console.ask(f"text {name}", rf"^probe (text|missing) {re.escape(name)}\b").group(1) == "text"


def box(console, name):
    match = console.ask(f"where {name}", rf"^probe (at|missing) {re.escape(name)}\b(.*)")
    return match.group(2).strip() if match.group(1) == "at" else None


def at_rest(console, name):
    """Two readings of the item's place, a few frames apart, agree."""
    first = box(console, name)
    time.sleep(0.1)
    return first is not None and box(console, name) == first


def popups(console):
    return int(console.ask("popups", r"^probe popups (\d+)").group(1))


def open_and_close(console, opener):
    reveal, _, opener = opener.rpartition(">")
    if reveal and not shown(console, opener):
        console.ask(f"click {reveal}", rf"^probe clicked {re.escape(reveal)}$")
    until(console, lambda: shown(console, opener), f"no {opener} to open a dialog with")
    # Clicked once it stays put: a click on a card still unfolding lands elsewhere.
    until(console, lambda: at_rest(console, opener), f"{opener} never came to rest")
    until(console, lambda: popups(console) == 0, f"a popup still open before {opener}")
    # A click while the page still moves (a card unfolding) can miss; a user
    # clicks again, and so does the walk, until the dialog is open.
    deadline = time.monotonic() + STEP_TIMEOUT_S
    while True:
        console.ask(f"click {opener}", rf"^probe clicked {re.escape(opener)}$")
        try:
            until(console, lambda: popups(console) > 0, f"{opener} opened no dialog", timeout=3)
            break
        except Broken:
            raise
        except Failure:
            if time.monotonic() > deadline:
                raise
    console.ask("key Escape", r"^probe keyed Escape$")
    until(console, lambda: popups(console) == 0, f"Escape did not close what {opener} opened")
    print(f"  {opener}: opened, closed by Escape")


def routes_of(route_table):
    with open(route_table, encoding="utf-8") as f:
        return set(re.findall(r'\{"(/[^"]*)",\s*"\w+Screen"', f.read()))


def take_shots(console, route, page, shots):
    """The page at each size, as PNGs named by route and size."""
    name = route.strip("/").split("?")[0].replace("/", "_") or "root"
    for size in shots["sizes"]:
        width, height = size.split("x")
        console.ask(f"size {width} {height}", r"^probe sized$")
        until(console, lambda: at_rest(console, page), f"{route} did not settle at {size}")
        path = os.path.join(shots["dir"], f"{name}_{size}.png")
        console.ask(f"shot {path}", r"^probe shot$")


def sign_in(console):
    """From the first frame through the splash and the sign-in page to live home."""
    console.expect(r"^probe first-frame", 120)
    until(console, lambda: shown(console, "splashSignIn"), "no splash with its sign-in")
    console.ask("click splashSignIn", r"^probe clicked splashSignIn$")
    until(console, lambda: shown(console, "emailField"), "no sign-in page")
    console.ask(f"type emailField {DEMO_EMAIL}", r"^probe typed emailField$")
    console.ask(f"type passwordField {DEMO_PASSWORD}", r"^probe typed passwordField$")
    console.ask("click signInButton", r"^probe clicked signInButton$")
    console.expect(r"^probe live-home")
    print("signed in, home live")


def user_env(home):
    """A user's session: no Qt settings of the test run, no platform theme (so
    no native dialogs), folders of its own under `home`; the bus is kept for
    the token."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "QML", "LD_LIBRARY_PATH", "XDG_"))}
    env.update({
        "HOME": home,
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "QT_QPA_PLATFORM": "offscreen",
        "KELVORA_PROBE": "1",
        "TZ": midday_zone(),
    })
    # A sanitized console: every report but leaks still ends it. Quitting
    # with a request in flight leaves its frame to the exit, which is no leak
    # of the running program; the suite's own teardown checks those.
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":detect_leaks=0"
    return env


def walk(console, shots=None):
    sign_in(console)
    for route, page, openers in PAGES:
        console.ask(f"go {route}", r"^probe went$")
        until(console, lambda: shown(console, page), f"{route} showed no {page}")
        print(f"{route}: shown")
        if shots:
            take_shots(console, route, page, shots)
        for opener in openers:
            open_and_close(console, opener)


# The pauses after each failed fetch, in seconds.
BACKOFF_S = [5, 10, 20, 40, 60]


def admin(port, token, what, method, body=None):
    """Changes the local backend while it runs: its fault plan or its hubs' switches."""
    request = urllib.request.Request(f"http://127.0.0.1:{port}/__admin/{what}", method=method,
                                     data=json.dumps(body).encode() if body else None,
                                     headers={"x-admin-token": token, "Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=STEP_TIMEOUT_S) as answer:
        if answer.status != 200:
            raise Failure(f"the backend refused the change of its {what} ({answer.status})")


def text_of(console, name):
    match = console.ask(f"text {name}", rf"^probe (text|missing) {re.escape(name)}\b ?(.*)")
    return match.group(2) if match.group(1) == "text" else None


def outage(console, backend, port, token, seconds):
    """Every API call fails for `seconds` while home is shown, then answers
    again; then the hub stops reporting while the service answers."""
    console.ask("go /home", r"^probe went$")
    until(console, lambda: shown(console, "homeScreen"), "/home showed no homeScreen")
    until(console, lambda: not shown(console, "connectionText"), "a connection bar before the outage")
    start = time.monotonic()
    admin(port, token, "faults", "PUT", {"rules": [{"path": "/v1/*", "fault": "status", "status": 503}]})
    until(console, lambda: shown(console, "connectionText"), "no connection bar while the service failed")
    print("  service failing: connection bar shown")
    # The outage itself lasts this long: the scenario, not a wait for the console.
    time.sleep(max(0.0, seconds - (time.monotonic() - start)))
    admin(port, token, "faults", "DELETE")
    back = time.monotonic()
    until(console, lambda: not shown(console, "connectionText"),
          "the connection bar still shown after the service came back")
    took = time.monotonic() - back
    asked = []
    for at, line in list(backend.stamped):
        match = re.search(r"GET \S*/summary\S* -> (\d+)", line)
        if match and at >= start:
            asked.append((at, int(match.group(1))))
    failed = [at for at, status in asked if status == 503]
    answered = [at for at, status in asked if status == 200 and failed and at > failed[0]]
    if not failed or not answered:
        raise Failure(f"no failed summary fetch followed by an answered one: {asked}")
    times = failed + answered[:1]
    gaps = [round(b - a, 1) for a, b in zip(times, times[1:])]
    # Timers fire late on a busy machine, never early.
    for gap, pause in zip(gaps, BACKOFF_S):
        if gap < pause - 0.5 or gap > pause + 10:
            raise Failure(f"summary retries after {gaps} s, not after {BACKOFF_S[:len(gaps)]} s")
    if took > 60:
        raise Failure(f"the figures came back {took:.0f} s after the service, not within 60 s")
    print(f"  retries after {gaps} s; figures back {took:.0f} s after the service, bar gone")

    # The service answers but the hub stopped reporting six minutes ago:
    # the page says since when, and no connection bar.
    admin(port, token, "switches", "PUT", {"last-seen": "KV-HUB-0001=360"})
    until(console, lambda: (text_of(console, "hubNotice") or "").startswith("Hub offline since"),
          "no \"Hub offline since …\" once the hub stopped reporting")
    if shown(console, "connectionText"):
        raise Failure("a connection bar while the service answers and only the hub is silent")
    print(f"  hub silent: \"{text_of(console, 'hubNotice')}\", no connection bar")


def midday_zone(now=None):
    """A fixed-offset zone (POSIX TZ) in which it is early afternoon now.

    The simulated hubs export only while their sun shines and home's
    "Export CSV..." shows once today's chart has some export, so the walk
    runs the backend and the console where today already had its morning,
    whatever the hour of the run."""
    now = now or datetime.datetime.now(datetime.timezone.utc)
    offset = (13 - now.hour) % 24
    if offset > 14:
        offset -= 24
    # POSIX counts the other way: "UTC-5" is five hours ahead of UTC.
    return f"WALK{-offset}"


def console_arguments():
    """The console to run and the local backend it talks to."""
    p = argparse.ArgumentParser()
    p.add_argument("--console", required=True)
    p.add_argument("--backend", required=True)
    p.add_argument("--port", required=True, type=int)
    p.add_argument("--app-key", required=True)
    return p


def main():
    p = console_arguments()
    p.add_argument("--route-table", required=True)
    p.add_argument("--shots", help="also save every page at each size into this folder")
    p.add_argument("--history-fill", help="fill the console's history with simulated days with this tool first")
    p.add_argument("--sizes", default="900x640,1280x800,1920x1080")
    p.add_argument("--outage", type=float, default=0,
                   help="after the walk, let the service fail for this many seconds while home is shown")
    a = p.parse_args()
    shots = {"dir": os.path.abspath(a.shots), "sizes": a.sizes.split(",")} if a.shots else None
    if shots:
        os.makedirs(shots["dir"], exist_ok=True)

    missing = routes_of(a.route_table) - {route.split("?")[0] for route, _, _ in PAGES}
    if missing:
        print("the walk does not visit: " + ", ".join(sorted(missing)))
        return 1

    home = tempfile.mkdtemp(prefix="kelvora-walk-")
    env = user_env(home)
    if a.history_fill:
        # Past days as the demo's first run has them, so the history page
        # shows weeks and the home chart reads its day from the file.
        subprocess.run([a.history_fill, "--days", "14", "--email", "demo@kelvora.example"], env=env,
                       check=True, timeout=STEP_TIMEOUT_S, stdout=subprocess.DEVNULL)
    admin_token = "walk-admin"
    backend_argv = [a.backend, "--port", str(a.port), "--app-key", a.app_key]
    if a.outage:
        backend_argv += ["--admin-token", admin_token, "--log-requests"]
    backend = Child(backend_argv, env, "the local backend")
    console = None
    try:
        backend.expect(r".", 30)  # its first line says it listens
        console = Child([a.console], env, "the console")
        walk(console, shots)
        if a.outage:
            outage(console, backend, a.port, admin_token, a.outage)
        console.send("quit")
        status = console.proc.wait(timeout=STEP_TIMEOUT_S)
        if status != 0:
            raise Failure(f"the console ended with {status} after quit")
        console.lines.put(None)
    except (Failure, subprocess.TimeoutExpired) as e:
        print("FAIL:", e)
        if console:
            console.stop()
            print("--- console output ---\n" + "\n".join(console.all[-60:]))
        return 1
    finally:
        if console:
            console.stop()
        backend.stop()
        shutil.rmtree(home, ignore_errors=True)
    fatal = fatal_lines(console)
    if fatal:
        print("FAIL: the console could not load what it needs:\n  " + "\n  ".join(fatal))
        return 1
    print("every page shown, every dialog opened and closed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
