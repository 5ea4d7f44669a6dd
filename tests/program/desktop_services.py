#!/usr/bin/python3
"""The tray and the notifications with a desktop's own services, under Xvfb
in a private D-Bus session: a tray bar that also watches for status-notifier
items (gtk-sni-tray) and the dunst notification daemon. Signed in against the
local backend: the console's item is in the tray with the hub and its export
power in its tooltip; when the hub stops reporting for longer than the
offline rule, one notification says so, one more when it reports again, and
none on the polls after."""
import json
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "walk"))
from walk_console import (STEP_TIMEOUT_S, Child, Failure, admin, console_arguments, shown, sign_in,  # noqa: E402
                          until)
from screen_session import ScreenSession  # noqa: E402

HUB = "KV-HUB-0001"
ADMIN_TOKEN = "desktop-admin"


def gdbus(env, *args):
    out = subprocess.run(["gdbus", "call", "--session", *args], env=env, capture_output=True, text=True,
                         timeout=STEP_TIMEOUT_S)
    return out.stdout.strip() if out.returncode == 0 else None


def wait_for_name(env, name, what):
    deadline = time.monotonic() + STEP_TIMEOUT_S
    while gdbus(env, "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                "--method", "org.freedesktop.DBus.NameHasOwner", name) != "(true,)":
        if time.monotonic() > deadline:
            raise Failure(f"{what} never took {name} on the session bus")
        time.sleep(0.1)


def tray_items(env):
    """(bus name, object path) of each item the watcher holds."""
    out = gdbus(env, "--dest", "org.kde.StatusNotifierWatcher", "--object-path", "/StatusNotifierWatcher",
                "--method", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                "RegisteredStatusNotifierItems") or ""
    items = []
    for entry in re.findall(r"'([^']+)'", out):
        service, _, path = entry.partition("/")
        items.append((service, "/" + path if path else "/StatusNotifierItem"))
    return items


def item_property(env, item, name):
    return gdbus(env, "--dest", item[0], "--object-path", item[1], "--method",
                 "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", name) or ""


def pid_of(env, service):
    out = gdbus(env, "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", service) or ""
    match = re.search(r"uint32 (\d+)", out)
    return int(match.group(1)) if match else None


def notifications(env):
    """(summary, body) of every notification dunst has been sent, oldest first."""
    subprocess.run(["dunstctl", "close-all"], env=env, timeout=STEP_TIMEOUT_S, check=False)
    out = subprocess.run(["dunstctl", "history"], env=env, capture_output=True, text=True,
                         timeout=STEP_TIMEOUT_S)
    if out.returncode != 0:
        raise Failure("dunstctl could not read the notifications: " + out.stderr.strip())
    # dunst's history is JSON; the newest first.
    history = json.loads(out.stdout)
    told = [(n["summary"]["data"], n["body"]["data"]) for n in history["data"][0]]
    return list(reversed(told))


def summary_fetches(backend):
    return sum(1 for _, line in list(backend.stamped) if re.search(r"GET \S*/summary\S* -> 200", line))


def meet_the_desktop(session, a):
    env = session.env
    session.screen()
    session.start(["gtk-sni-tray-standalone", "--watcher", "--bottom"])
    wait_for_name(env, "org.kde.StatusNotifierWatcher", "the tray bar")
    session.start(["dunst"])
    wait_for_name(env, "org.freedesktop.Notifications", "dunst")

    backend = Child([a.backend, "--port", str(a.port), "--app-key", a.app_key,
                     "--admin-token", ADMIN_TOKEN, "--log-requests"], env, "the local backend")
    session.started.append(backend.proc)
    backend.expect(r".", 30)
    console = session.console = Child([a.console], env, "the console")
    sign_in(console)

    def console_item():
        return next((i for i in tray_items(env) if pid_of(env, i[0]) == console.proc.pid), None)

    until(console, lambda: console_item() is not None,
          f"the console's item never reached the tray (the tray holds {tray_items(env)})")
    item = console_item()
    until(console, lambda: HUB in item_property(env, item, "ToolTip")
          and "export" in item_property(env, item, "ToolTip"),
          "the tray's tooltip never named the hub and its export")
    tip = re.search(r"'([^']*)', '[^']*'\)>", item_property(env, item, "ToolTip"))
    print("tray tooltip: " + (tip.group(1).replace("\\n", " / ") if tip else "?"))
    if "Active" not in item_property(env, item, "Status"):
        raise Failure("the tray item is not shown: " + item_property(env, item, "Status"))

    # A page that does not itself say the hub is offline, so the desktop is told.
    console.ask("go /settings", r"^probe went$")
    until(console, lambda: shown(console, "settingsScreen"), "/settings showed no settingsScreen")
    if notifications(env):
        raise Failure(f"notifications before anything happened: {notifications(env)}")
    admin(a.port, ADMIN_TOKEN, "switches", "PUT", {"last-seen": f"{HUB}=660"})
    until(console, lambda: len(notifications(env)) >= 1, "no notification that the hub went offline")
    admin(a.port, ADMIN_TOKEN, "switches", "PUT", {"last-seen": f"{HUB}=now"})
    until(console, lambda: len(notifications(env)) >= 2, "no notification that the hub is back")
    # Two more answered polls: nothing is told again.
    seen = summary_fetches(backend)
    until(console, lambda: summary_fetches(backend) >= seen + 2, "the console stopped polling", 60)
    told = notifications(env)
    for summary, body in told:
        print(f"notified: {summary}: {body}")
    if [summary for summary, _ in told] != ["Hub offline", "Hub back online"]:
        raise Failure(f"not one notification each for offline and back: {told}")
    if HUB not in told[0][1] or HUB not in told[1][1]:
        raise Failure(f"the notifications do not name the hub: {told}")


def main():
    a = console_arguments().parse_args()
    session = ScreenSession("kelvora-desktop-", 200)
    return session.run(lambda s: meet_the_desktop(s, a),
                       "the tray shows the hub; one notification when it went offline, one when it came back")


if __name__ == "__main__":
    sys.exit(main())
