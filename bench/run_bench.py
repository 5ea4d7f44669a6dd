#!/usr/bin/env python3
"""Measures the console against a bare Qt Quick window (the floor).

Run through scripts/bench.sh, which builds what this needs and starts a
private keyring. Prints one table, writes bench.json and bench.svg.
"""
import argparse
import json
import os
import queue
import shutil
import signal
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

PORT = 8787  # the demo build's API origin is fixed at configure time
DEMO_EMAIL = "demo@kelvora.example"
DEMO_PASSWORD = "kelvora-demo"
SUMMARY_PAUSE_S = 10  # FeedPauses in src/app/providers/hub_feed.h
ORACLE_PAUSE_S = 15
SECTIONS = ["/home", "/devices", "/control", "/history", "/rewards", "/settings"]
# Ratios to the floor: what any Qt Quick window costs is the floor, the rest is ours.
GOALS = {"first_frame": 1.3, "live_home": 2.2, "rss": 1.4, "pss": 2.0}
# Far enough past the goals that noise cannot reach them: the run fails.
LIMITS = {"first_frame": 2.5, "rss": 2.5, "idle_frames_per_3s": 5}
PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")
TICKS = os.sysconf("SC_CLK_TCK")


class Process:
    """A child whose lines (stdout and stderr together) are read as they come."""

    def __init__(self, argv, env, stdin=False):
        self.started = time.monotonic()
        self.proc = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     stdin=subprocess.PIPE if stdin else subprocess.DEVNULL)
        self.lines = queue.Queue()
        self.all = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            line = raw.decode(errors="replace").rstrip("\n")
            stamped = (time.monotonic(), line)
            self.all.append(stamped)
            self.lines.put(stamped)

    def wait_for(self, prefix, timeout):
        """Seconds from start until a line starting with prefix; raises on time-out or exit."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"no '{prefix}' within {timeout} s")
            try:
                at, line = self.lines.get(timeout=min(left, 0.5))
            except queue.Empty:
                if self.proc.poll() is not None:
                    tail = "\n".join(l for _, l in self.all[-15:])
                    raise RuntimeError(f"exited ({self.proc.returncode}) before '{prefix}':\n{tail}")
                continue
            if line.startswith(prefix):
                return at - self.started, line

    def send(self, command):
        self.proc.stdin.write((command + "\n").encode())
        self.proc.stdin.flush()

    def cpu_seconds(self):
        fields = Path(f"/proc/{self.proc.pid}/stat").read_text().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime

    def memory(self):
        status = {}
        for line in Path(f"/proc/{self.proc.pid}/status").read_text().splitlines():
            key, _, value = line.partition(":")
            status[key] = value.strip()
        pss = 0
        for line in Path(f"/proc/{self.proc.pid}/smaps_rollup").read_text().splitlines():
            if line.startswith("Pss:"):
                pss = int(line.split()[1])
        kib = lambda key: int(status[key].split()[0])
        return {"rss_mib": kib("VmRSS") / 1024, "peak_rss_mib": kib("VmHWM") / 1024, "pss_mib": pss / 1024}

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Bench:
    def __init__(self, args):
        self.args = args
        self.build = Path(args.build).resolve()
        self.console = self.build / "src" / "kelvora-desktop"
        self.floor = self.build / "bench" / "kelvora-bench-floor"
        self.tool = self.build / "bench" / "kelvora-bench-tool"
        self.history_fill = self.build / "tools" / "history-fill" / "kelvora-history-fill"
        self.backend_bin = self.build / "tools" / "dev-backend" / "kelvora-dev-backend"
        self.app_key = self._cache_value("APP_SHARED_KEY")
        self.home = Path(tempfile.mkdtemp(prefix="kelvora-bench-"))
        self.results = {}
        self.xvfb = None

    def _cache_value(self, name):
        for line in (self.build / "CMakeCache.txt").read_text().splitlines():
            if line.startswith(name + ":"):
                return line.split("=", 1)[1]
        raise SystemExit(f"{name} not in {self.build}/CMakeCache.txt")

    def env(self, platform, probe=True):
        env = dict(os.environ)
        # Preferences of the runs stay in a folder of their own.
        env["XDG_DATA_HOME"] = str(self.home / "data")
        env["XDG_CONFIG_HOME"] = str(self.home / "config")
        env["XDG_CACHE_HOME"] = str(self.home / "cache")
        env["QT_QPA_PLATFORM"] = platform
        if platform == "xcb":
            env["DISPLAY"] = self.display
        if probe:
            env["KELVORA_PROBE"] = "1"
        return env

    # -- set-up --------------------------------------------------------
    def start_xvfb(self):
        for number in range(91, 120):
            if not Path(f"/tmp/.X11-unix/X{number}").exists() and not Path(f"/tmp/.X{number}-lock").exists():
                break
        self.display = f":{number}"
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if Path(f"/tmp/.X11-unix/X{number}").exists():
                return
            time.sleep(0.05)
        raise SystemExit("Xvfb did not start")

    def start_backend(self):
        self.backend = Process([str(self.backend_bin), "--port", str(PORT), "--app-key", self.app_key,
                                "--log-requests"], dict(os.environ))
        self.backend.wait_for("", 10)  # its first line says it listens
        time.sleep(0.3)
        if self.backend.proc.poll() is not None:
            raise SystemExit(f"the local backend did not start (is port {PORT} taken?)")

    # -- figures ---------------------------------------------------------
    def start_until(self, argv, platform, line):
        p = Process(argv, self.env(platform))
        try:
            return p.wait_for(line, 60)[0]
        finally:
            p.stop()

    def interleaved(self, console_line, platform):
        # The console's and the floor's starts alternate, so a machine that
        # slows down or speeds up during the run moves both sides alike.
        console, floor = [], []
        for _ in range(self.args.runs):
            console.append(self.start_until([str(self.console)], platform, console_line))
            floor.append(self.start_until([str(self.floor)], platform, "probe first-frame"))
        return statistics.median(console), statistics.median(floor)

    def measure_first_frames(self):
        for platform in ("offscreen", "xcb"):
            console, floor = self.interleaved("probe first-frame", platform)
            self.results[f"first_frame_{platform}"] = {"console_s": console, "floor_s": floor,
                                                       "ratio": console / floor, "goal": 1.5}

    def sign_in(self):
        self.summary_file = self.home / "summary.json"
        subprocess.run([str(self.tool), "sign-in", f"http://127.0.0.1:{PORT}", self.app_key, DEMO_EMAIL,
                        DEMO_PASSWORD, str(self.summary_file)], env=self.env("offscreen", probe=False), check=True)

    def measure_live_home(self):
        live, floor = self.interleaved("probe live-home", "offscreen")
        self.results["live_home_restore"] = {"console_s": live, "floor_first_frame_s": floor,
                                             "ratio": live / floor, "goal": 3.0}

    def measure_start_with_history(self):
        # Live home on the restore path with a year of the demo account's
        # hubs in the history file against none, runs interleaved.
        days = 40 if self.args.quick else 365
        filled = self.build / "bench" / f"history-demo-{days}d.sqlite"
        if not filled.exists():
            filled.parent.mkdir(exist_ok=True)
            subprocess.run([str(self.history_fill), "--file", str(filled), "--days", str(days), "--step", "60",
                            "--email", DEMO_EMAIL], env=self.env("offscreen", probe=False), check=True,
                           capture_output=True)
            # What a year of hourly folding leaves is the data, not free pages.
            with sqlite3.connect(filled) as db:
                db.execute("VACUUM")
        target = self.home / "data" / "Kelvora" / "Kelvora Desktop" / "history.sqlite"
        if not target.exists():
            raise SystemExit(f"the console's history file is not at {target}")
        times = {"empty": [], "filled": []}
        for _ in range(self.args.runs):
            for kind, found in times.items():
                for suffix in ("", "-wal", "-shm"):
                    Path(str(target) + suffix).unlink(missing_ok=True)
                if kind == "filled":
                    shutil.copyfile(filled, target)
                p = Process([str(self.console)], self.env("offscreen"))
                try:
                    found.append(p.wait_for("probe live-home", 60)[0])
                finally:
                    p.stop()
        empty = statistics.median(times["empty"])
        full = statistics.median(times["filled"])
        self.results["start_with_history"] = {"days": days, "file_mb": filled.stat().st_size / 1e6,
                                              "empty_s": empty, "filled_s": full, "ratio": full / empty}

    def idle(self, p, seconds):
        p.send("frames")
        frames_before = int(p.wait_for("probe frames", 10)[1].split()[2])
        cpu_before = p.cpu_seconds()
        time.sleep(seconds)
        cpu = p.cpu_seconds() - cpu_before
        p.send("frames")
        frames_after = int(p.wait_for("probe frames", 10)[1].split()[2])
        # What keeps the animation timer going, drawn or not.
        p.send("animations")
        animations = p.wait_for("probe animations", 10)[1].split()[2:]
        return {"cpu_percent": 100.0 * cpu / seconds, "frames": frames_after - frames_before,
                "animations": animations}

    def measure_splash_idle(self):
        # Before sign-in no token is stored: the console rests on the splash.
        p = Process([str(self.console)], self.env("offscreen"), stdin=True)
        try:
            p.wait_for("probe first-frame", 60)
            time.sleep(self.args.settle)
            self.results.setdefault("idle", {})["/splash"] = self.idle(p, self.args.idle)
        finally:
            p.stop()

    def measure_console(self):
        p = Process([str(self.console)], self.env("offscreen"), stdin=True)
        floor = Process([str(self.floor)], self.env("offscreen"))
        try:
            p.wait_for("probe live-home", 60)
            floor.wait_for("probe first-frame", 60)
            time.sleep(self.args.periods_for_memory * SUMMARY_PAUSE_S)
            console_mem, floor_mem = p.memory(), floor.memory()
            self.results["memory_live_home"] = {
                "console": console_mem, "floor": floor_mem,
                "ratio_rss": console_mem["rss_mib"] / floor_mem["rss_mib"],
                "ratio_pss": console_mem["pss_mib"] / floor_mem["pss_mib"],
                "ratio_peak_rss": console_mem["peak_rss_mib"] / floor_mem["peak_rss_mib"], "goal": 1.6}
            floor.stop()

            # Requests while resting on home: a feed period is its pause, so
            # one request per period is a mean gap of one pause.
            seen = len(self.backend.all)
            window = self.args.request_periods * ORACLE_PAUSE_S
            time.sleep(window)
            # "GET /v1/app/devices/KV-HUB-0001/summary -> 200"
            requests = [(at, line.split(" ")[1]) for at, line in self.backend.all[seen:] if " -> " in line]

            def per_period(suffix, pause):
                stamps = [at for at, path in requests if path.endswith(suffix)]
                if len(stamps) < 2:
                    return 0.0
                return pause / ((stamps[-1] - stamps[0]) / (len(stamps) - 1))

            self.results["requests_per_period"] = {
                "window_s": window,
                "summary": per_period("/summary", SUMMARY_PAUSE_S),
                "oracle": per_period("/rwa-summary", ORACLE_PAUSE_S),
                "other": sum(1 for _, path in requests if not path.endswith("summary")), "goal": 1.0}

            idle = self.results.setdefault("idle", {})
            for section in SECTIONS:
                p.send(f"go {section}")
                p.wait_for("probe went", 10)
                time.sleep(self.args.settle)
                idle[section] = self.idle(p, self.args.idle)

            before = p.memory()["rss_mib"]
            p.send(f"switch {self.args.switches}")
            _, line = p.wait_for("probe switched", 30 + self.args.switches)
            after = p.memory()["rss_mib"]
            words = line.split()
            figures = dict(zip(words[3::2], words[4::2]))  # probe switched N frames F p50 …
            self.results["section_switching"] = {
                "switches": self.args.switches, "rss_before_mib": before, "rss_after_mib": after,
                "rss_growth_mib": after - before, "frames": int(figures["frames"]),
                "render_p50_ms": float(figures["p50"]), "render_p99_ms": float(figures["p99"]),
                "render_max_ms": float(figures["max"]), "frames_over_16_7_ms": int(figures["over16.7"])}
        finally:
            p.stop()
            floor.stop()

    def measure_decode(self):
        rounds = 1000 if not self.args.quick else 50
        out = subprocess.run([str(self.tool), "decode", str(self.summary_file), str(rounds)],
                             env=self.env("offscreen", probe=False), check=True, capture_output=True, text=True)
        points = len(json.loads(self.summary_file.read_text()).get("traces", {}).get("export_w", {}).get("ts", []))
        self.results["decode_and_build_home"] = {"microseconds": float(out.stdout.split()[0]), "rounds": rounds,
                                                 "trace_points": points, "goal_us": 1000}

    def measure_history(self):
        # A year of one hub (a quick run: 40 days), kept beside the build so
        # later runs skip the fill.
        days = 40 if self.args.quick else 365
        db = self.build / "bench" / f"history-{days}d.sqlite"
        db.parent.mkdir(exist_ok=True)
        out = subprocess.run([str(self.tool), "history", str(db), str(self.summary_file), str(days)],
                             env=self.env("offscreen", probe=False), check=True, capture_output=True, text=True)
        self.results["history"] = dict(json.loads(out.stdout), days=days)

    # -- report ----------------------------------------------------------
    def table(self):
        r = self.results
        rows = []
        for platform in ("offscreen", "xcb"):
            f = r[f"first_frame_{platform}"]
            rows.append((f"first frame, {platform}", f"{f['console_s'] * 1000:.0f} ms",
                         f"{f['floor_s'] * 1000:.0f} ms", f"{f['ratio']:.2f} ×", f"≤ {GOALS['first_frame']} ×"))
        f = r["live_home_restore"]
        rows.append(("live home, restore path", f"{f['console_s'] * 1000:.0f} ms",
                     f"{f['floor_first_frame_s'] * 1000:.0f} ms (first frame)", f"{f['ratio']:.2f} ×", f"≤ {GOALS['live_home']} ×"))
        h = r["start_with_history"]
        rows.append((f"  the same with {h['days']} days of history ({h['file_mb']:.0f} MB)",
                     f"{h['filled_s'] * 1000:.0f} ms", f"{h['empty_s'] * 1000:.0f} ms (none)",
                     f"{h['ratio']:.2f} ×", "≤ 1.10 ×"))
        m = r["memory_live_home"]
        for key, label, goal in (("rss_mib", "RSS", GOALS["rss"]), ("peak_rss_mib", "peak RSS", GOALS["rss"]),
                                 ("pss_mib", "PSS", GOALS["pss"])):
            ratio = m["console"][key] / m["floor"][key]
            rows.append((f"{label} on live home", f"{m['console'][key]:.1f} MiB", f"{m['floor'][key]:.1f} MiB",
                         f"{ratio:.2f} ×", f"≤ {goal} ×"))
        for where, figures in r["idle"].items():
            running = "".join(f", {a}" for a in figures.get("animations", []))
            rows.append((f"idle CPU {where}", f"{figures['cpu_percent']:.2f} % ({figures['frames']} frames{running})",
                         "", "", "< 0.5 %, 0 frames"))
        d = r["decode_and_build_home"]
        rows.append((f"decode {d['trace_points']}-point summary + home view", f"{d['microseconds']:.0f} µs", "", "",
                     "< 1000 µs"))
        s = r["section_switching"]
        rows.append((f"{s['switches']} section switches: RSS growth", f"{s['rss_growth_mib']:+.1f} MiB", "", "",
                     "noise"))
        rows.append(("  render time p50 / p99 / max", f"{s['render_p50_ms']:.1f} / {s['render_p99_ms']:.1f} / "
                     f"{s['render_max_ms']:.1f} ms", "", f"{s['frames_over_16_7_ms']} over 16.7 ms", "none over"))
        h = r["history"]
        rows.append((f"history, {h['days']} days: file", f"{h['file_mb']:.1f} MB", "", "", "< 100 MB a year"))
        rows.append(("  one summary stored: window's thread / on its own", f"{h['store_gui_ms']:.2f} / "
                     f"{h['store_ms']:.2f} ms", "", "", "< 2 ms (window)"))
        rows.append(("  open a day / a month's bars / a year's months", f"{h['open_day_ms']:.1f} / "
                     f"{h['month_bars_ms']:.1f} / {h['year_totals_ms']:.1f} ms", "", "", "< 30 / 50 / 100 ms"))
        q = r["requests_per_period"]
        rows.append(("requests per feed period", f"summary {q['summary']:.2f}, oracle {q['oracle']:.2f}",
                     "", f"{q['other']} other", "1 each"))
        header = ("figure", "console", "floor", "ratio", "goal")
        widths = [max(len(str(row[i])) for row in rows + [header]) for i in range(5)]
        lines = [" | ".join(str(c).ljust(w) for c, w in zip(header, widths)),
                 "-|-".join("-" * w for w in widths)]
        lines += [" | ".join(str(c).ljust(w) for c, w in zip(row, widths)) for row in rows]
        return "\n".join(lines)

    def far_past_goals(self):
        """What is so far past its goal that noise cannot explain it."""
        r = self.results
        found = []
        for platform in ("offscreen", "xcb"):
            ratio = r[f"first_frame_{platform}"]["ratio"]
            if ratio > LIMITS["first_frame"]:
                found.append(f"first frame ({platform}) {ratio:.2f} × the floor, limit {LIMITS['first_frame']} ×")
        ratio = r["memory_live_home"]["ratio_rss"]
        if ratio > LIMITS["rss"]:
            found.append(f"RSS on live home {ratio:.2f} × the floor, limit {LIMITS['rss']} ×")
        # A shown age ticks once a second: the limit is a rate, 5 frames in 3 s.
        for where, figures in r["idle"].items():
            if figures["frames"] * 3 / self.args.idle > LIMITS["idle_frames_per_3s"]:
                found.append(f"{where} drew {figures['frames']} frames in {self.args.idle} s while idle, "
                             f"limit {LIMITS['idle_frames_per_3s']} in 3 s")
        return found

    def svg(self):
        bars = [(f"first frame ({p})", self.results[f"first_frame_{p}"]["ratio"], GOALS["first_frame"])
                for p in ("offscreen", "xcb")]
        bars.append(("live home", self.results["live_home_restore"]["ratio"], GOALS["live_home"]))
        bars.append(("RSS", self.results["memory_live_home"]["ratio_rss"], GOALS["rss"]))
        bars.append(("PSS", self.results["memory_live_home"]["ratio_pss"], GOALS["pss"]))
        top = max(max(v, g) for _, v, g in bars) * 1.15
        width, row = 640, 34
        parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{row * len(bars) + 40}" '
                 'font-family="sans-serif" font-size="13">',
                 '<text x="10" y="20">console ÷ floor (bar) and goal (line)</text>']
        for i, (label, value, goal) in enumerate(bars):
            y = 32 + i * row
            scale = (width - 260) / top
            colour = "#2bb0d6" if value <= goal else "#d6792b"
            parts.append(f'<text x="10" y="{y + 17}">{label}</text>')
            parts.append(f'<rect x="170" y="{y + 4}" width="{value * scale:.1f}" height="18" fill="{colour}"/>')
            parts.append(f'<line x1="{170 + goal * scale:.1f}" x2="{170 + goal * scale:.1f}" y1="{y}" '
                         f'y2="{y + 26}" stroke="#333" stroke-width="2"/>')
            parts.append(f'<text x="{176 + value * scale:.1f}" y="{y + 17}">{value:.2f}</text>')
        parts.append("</svg>")
        return "\n".join(parts)

    def run(self):
        try:
            self.start_xvfb()
            self.start_backend()
            self.measure_first_frames()
            self.measure_splash_idle()
            self.sign_in()
            self.measure_live_home()
            self.measure_start_with_history()
            self.measure_console()
            self.measure_decode()
            self.measure_history()
        finally:
            if getattr(self, "backend", None):
                self.backend.stop()
            if self.xvfb:
                self.xvfb.terminate()
            shutil.rmtree(self.home, ignore_errors=True)
        out = self.build / "bench"
        out.mkdir(exist_ok=True)
        self.results["settings"] = vars(self.args)
        (out / "bench.json").write_text(json.dumps(self.results, indent=2, ensure_ascii=False))
        (out / "bench.svg").write_text(self.svg())
        print(self.table())
        print(f"\nwritten: {out / 'bench.json'}, {out / 'bench.svg'}")
        problems = self.far_past_goals()
        for problem in problems:
            print(f"FAR PAST ITS GOAL: {problem}")
        return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True, help="the build folder of the demo configuration")
    parser.add_argument("--runs", type=int, default=10, help="starts per timed figure (median)")
    parser.add_argument("--quick", action="store_true", help="two runs and short waits: proves it works")
    args = parser.parse_args()
    if args.quick:
        args.runs = min(args.runs, 2)
    args.idle = 3 if args.quick else 20          # seconds of idle CPU per place
    args.settle = 1 if args.quick else 3         # seconds after arriving somewhere
    args.periods_for_memory = 1 if args.quick else 3
    args.request_periods = 2 if args.quick else 5
    args.switches = 20 if args.quick else 200
    return Bench(args).run()


if __name__ == "__main__":
    sys.exit(main())
