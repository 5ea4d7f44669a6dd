"""One check of the real console on a screen of its own (Xvfb): the user's
home, the processes it starts, and their ending in reverse order whatever
happens."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "walk"))
from walk_console import STEP_TIMEOUT_S, Failure, user_env  # noqa: E402


def free_display(first):
    for number in range(first, first + 80):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(f"/tmp/.X{number}-lock"):
            return number
    raise Failure("no free X display")


class ScreenSession:
    def __init__(self, prefix, first_display):
        self.home = tempfile.mkdtemp(prefix=prefix)
        self.display = free_display(first_display)
        self.env = user_env(self.home)
        self.env.update({"DISPLAY": f":{self.display}", "QT_QPA_PLATFORM": "xcb"})
        self.started = []
        self.console = None

    def start(self, argv):
        """A helper of the session (a bus, a tray, a daemon), ended with it."""
        proc = subprocess.Popen(argv, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.started.append(proc)
        return proc

    def screen(self):
        xvfb = self.start(["Xvfb", f":{self.display}", "-screen", "0", "1280x800x24", "-nolisten", "tcp"])
        deadline = time.monotonic() + STEP_TIMEOUT_S
        while not os.path.exists(f"/tmp/.X11-unix/X{self.display}"):
            if time.monotonic() > deadline or xvfb.poll() is not None:
                raise Failure("Xvfb did not start")
            time.sleep(0.1)

    def run(self, check, passed):
        """check(session); 0 and `passed` printed, or 1 with what failed and the console's last words."""
        try:
            check(self)
            if self.console:
                self.console.send("quit")
                self.console.proc.wait(timeout=STEP_TIMEOUT_S)
        except (Failure, subprocess.TimeoutExpired) as e:
            print("FAIL:", e)
            if self.console:
                print("--- console output ---\n" + "\n".join(self.console.all[-40:]))
            return 1
        finally:
            self.close()
        print(passed)
        return 0

    def close(self):
        if self.console:
            self.console.stop()
        for proc in reversed(self.started):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    proc.kill()
        shutil.rmtree(self.home, ignore_errors=True)
