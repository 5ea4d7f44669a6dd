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
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "walk"))
from walk_console import (STEP_TIMEOUT_S, Child, Failure, admin, console_arguments, shown, sign_in,  # noqa: E402
                          until, user_env)

HUB = "KV-HUB-0001"
ADMIN_TOKEN = "desktop-admin"


def free_display():
    for number in range(200, 280):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(f"/tmp/.X{number}-lock"):
            return number
    raise Failure("no free X display")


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


def main():
    a = console_arguments().parse_args()
    home = tempfile.mkdtemp(prefix="kelvora-desktop-")
    display = free_display()
    env = user_env(home)
    env.update({"DISPLAY": f":{display}", "QT_QPA_PLATFORM": "xcb"})
    started = []
    console = None
    try:
        started.append(subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        deadline = time.monotonic() + STEP_TIMEOUT_S
        while not os.path.exists(f"/tmp/.X11-unix/X{display}"):
            if time.monotonic() > deadline or started[0].poll() is not None:
                raise Failure("Xvfb did not start")
            time.sleep(0.1)
        started.append(subprocess.Popen(["gtk-sni-tray-standalone", "--watcher", "--bottom"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for_name(env, "org.kde.StatusNotifierWatcher", "the tray bar")
        started.append(subprocess.Popen(["dunst"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for_name(env, "org.freedesktop.Notifications", "dunst")

        backend = Child([a.backend, "--port", str(a.port), "--app-key", a.app_key,
                         "--admin-token", ADMIN_TOKEN, "--log-requests"], env, "the local backend")
        started.append(backend.proc)
        backend.expect(r".", 30)
        console = Child([a.console], env, "the console")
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
        console.send("quit")
        console.proc.wait(timeout=STEP_TIMEOUT_S)
    except (Failure, subprocess.TimeoutExpired) as e:
        print("FAIL:", e)
        if console:
            print("--- console output ---\n" + "\n".join(console.all[-40:]))
        return 1
    finally:
        if console:
            console.stop()
        for proc in reversed(started):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    proc.kill()
        shutil.rmtree(home, ignore_errors=True)
    print("the tray shows the hub; one notification when it went offline, one when it came back")
    return 0


if __name__ == "__main__":
    sys.exit(main())
