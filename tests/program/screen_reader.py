#!/usr/bin/python3
"""What a screen reader finds in the real console, through the desktop's own
accessibility bus (AT-SPI) under Xvfb: signed in against the local backend,
on each page every control a user can reach (buttons, switches, fields,
sliders, tabs, list rows, and whatever takes focus) has a role that says
what it is and a name. Needs the system's python3 with pyatspi."""
import os
import sys

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "walk"))
from walk_console import Child, Failure, console_arguments, shown, sign_in, until  # noqa: E402
from screen_session import ScreenSession  # noqa: E402

PAGES = [("/home", "homeScreen"), ("/devices", "devicesScreen"), ("/control", "controlScreen"),
         ("/history", "historyScreen"), ("/rewards", "rewardsScreen"), ("/settings", "settingsScreen"),
         ("/ai-recommendations", "aiRecommendationsScreen"), ("/change-consent", "changeConsentScreen")]

# Roles of what takes a click or a key; a node of these, or any that takes
# focus, must say what it is.
ACTIONABLE = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
              pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
              pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LINK,
              pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_SPIN_BUTTON}
# Roles that say nothing of what a control is.
VAGUE = {int(r) for r in (pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL, pyatspi.ROLE_INVALID)}


def console_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away meanwhile
            continue
    return None


# A scroll bar says what it is by its role and value alone.
SELF_NAMED = {int(pyatspi.ROLE_SCROLL_BAR)}


def controls(node, path=""):
    """(role, name, path) of every shown node that takes a click, a key or focus."""
    try:
        states = node.getState()
        role = node.getRole()
        name = node.name or ""
        here = f"{path}/{node.getRoleName()}"
    except Exception:
        return
    if not states.contains(pyatspi.STATE_SHOWING):
        return
    if role in ACTIONABLE or states.contains(pyatspi.STATE_FOCUSABLE):
        yield int(role), name, here
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from controls(child, here)


def check_page(app, route):
    found = list(controls(app))
    if not found:
        raise Failure(f"{route}: the screen reader sees no control at all")
    unnamed = [path for role, name, path in found
               if role in VAGUE or (not name.strip() and role not in SELF_NAMED)]
    if unnamed:
        raise Failure(f"{route}: controls without a role or a name:\n  " + "\n  ".join(unnamed))
    names = sorted({name for _, name, _ in found if name})
    print(f"{route}: {len(found)} controls, each named: " + ", ".join(names[:8]) + (" …" if len(names) > 8 else ""))


def read_pages(session, a):
    env = session.env
    # The accessibility bus of this (private) session, then a screen.
    session.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    session.screen()
    backend = Child([a.backend, "--port", str(a.port), "--app-key", a.app_key], env, "the local backend")
    session.started.append(backend.proc)
    backend.expect(r".", 30)
    console = session.console = Child([a.console], env, "the console")
    sign_in(console)
    until(console, lambda: console_app(console.proc.pid) is not None,
          "the console never showed up on the accessibility bus")
    app = console_app(console.proc.pid)
    for route, page in PAGES:
        console.ask(f"go {route}", r"^probe went$")
        until(console, lambda: shown(console, page), f"{route} showed no {page}")
        # The reader's view follows the window's: read until it holds still.
        previous = None
        for _ in range(50):
            now = sorted(controls(app))
            if now and now == previous:
                break
            previous = now
            console.ask("frames", r"^probe frames")
        check_page(app, route)


def main():
    a = console_arguments().parse_args()
    session = ScreenSession("kelvora-reader-", 120)
    # A reader is on: Qt makes its AT-SPI bridge without asking the desktop.
    session.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    return session.run(lambda s: read_pages(s, a), "every page's controls have a role and a name for a screen reader")


if __name__ == "__main__":
    sys.exit(main())
