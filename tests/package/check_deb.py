#!/usr/bin/env python3
"""Checks the .deb that CPack makes from a build tree. The package is only
extracted (dpkg-deb -x) into a scratch folder; nothing is installed.

  build     make the package and extract it; it must hold the console, the
            desktop entry, the metainfo and every icon, carry one version,
            and depend on what the console loads at run time, which
            dpkg-shlibdeps cannot see: every QML module it imports (directly
            or through another module) and the image plugin of every picture
            format among its files other than PNG
  start     start the extracted console offscreen until Qt reports its first
            rendered frame, then end it as the system would (SIGTERM)
  desktop   validate the extracted desktop entry; its program and icon exist
  metainfo  validate the extracted AppStream metainfo against the tree
"""
import argparse
import glob
import json
import os
import re
import selectors
import shutil
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ET


def fail(message, output=""):
    if output:
        print(output.rstrip())
    print("FAIL: " + message)
    sys.exit(1)


def need(tool):
    if shutil.which(tool) is None:
        fail(f"{tool} is not installed (scripts/install-deps.sh installs it)")


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


def root_of(a):
    return os.path.join(a.work, "root")


def deb_fields(a):
    debs = glob.glob(os.path.join(a.work, "cpack", "*.deb"))
    if len(debs) != 1:
        fail(f"expected one .deb in {a.work}/cpack, found {debs}")
    out = run(["dpkg-deb", "-f", debs[0]])
    fields, key = {}, None
    for line in out.stdout.splitlines():
        if line.startswith(" ") and key:
            fields[key] += "\n" + line.strip()
        elif ":" in line:
            key, value = line.split(":", 1)
            fields[key] = value.strip()
    return debs[0], fields


def package_names(relation):
    # "a (>= 1), b | c" -> {a, b, c}
    names = set()
    for alternative in re.split(r"[,|]", relation):
        name = alternative.strip().split(" ")[0].split(":")[0]
        if name:
            names.add(name)
    return names


# Modules that a Qt module loads from C++ when it runs, which no import names:
# where the desktop has no native dialog, QtQuick.Dialogs builds Qt's own QML
# dialogs from QtQuick.Dialogs.quickimpl, whose files import further modules.
RUNTIME_FALLBACKS = {"QtQuick.Dialogs": "QtQuick/Dialogs/quickimpl"}
OTHER_PLATFORM_STYLES = {"QtQuick.Controls.Windows", "QtQuick.Controls.macOS", "QtQuick.Controls.iOS"}


def scanned_modules(a, root):
    out = subprocess.run([a.scanner, "-rootPath", root, "-importPath", a.qml_import_dir],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if out.returncode != 0:
        fail("qmlimportscanner failed", out.stderr)
    modules, missing = {}, []
    for entry in json.loads(out.stdout):
        path, name = entry.get("path"), entry.get("name", "")
        if entry.get("type") != "module":
            continue
        # Our own module is compiled in; styles of other platforms are never loaded here.
        if path and path.startswith(a.qml_import_dir):
            modules[name] = path
        elif not path and name != "Kelvora" and name not in OTHER_PLATFORM_STYLES:
            missing.append(name)
    if missing:
        fail("QML modules the console can load are not installed here: " + ", ".join(sorted(missing)))
    return modules


def qml_module_packages(a):
    modules = scanned_modules(a, a.qml_root)
    for name, fallback in RUNTIME_FALLBACKS.items():
        if name in modules:
            root = os.path.join(a.qml_import_dir, fallback)
            modules[name + " (its fallback " + fallback.replace("/", ".") + ")"] = root
            modules.update(scanned_modules(a, root))
    if not modules:
        fail("the import scanner found no Qt QML module: nothing to check the dependencies against")
    qmldirs = {os.path.join(path, "qmldir"): name for name, path in modules.items()}
    packages = {}
    for path, package in owners_of(qmldirs).items():
        packages.setdefault(package, []).append(qmldirs[path])
    return packages


IMAGE_PLUGINS = {"svg": "svg", "jpg": "jpeg", "jpeg": "jpeg", "gif": "gif", "webp": "webp",
                 "ico": "ico", "tif": "tiff", "tiff": "tiff"}


def owners_of(paths):
    if not paths:
        return {}
    out = run(["dpkg-query", "-S"] + sorted(paths))
    if out.returncode != 0:
        fail("a file the console loads at run time belongs to no installed package", out.stdout)
    owners = {}
    for line in out.stdout.splitlines():
        package, path = line.split(": ", 1)
        owners[path.strip()] = package.split(":")[0]
    return owners


def image_plugin_packages(a):
    # PNG is read by Qt Gui itself; any other format needs its plugin.
    formats = set()
    for folder, _, files in os.walk(a.qml_root):
        for name in files:
            suffix = name.rsplit(".", 1)[-1].lower()
            if suffix in IMAGE_PLUGINS:
                formats.add(IMAGE_PLUGINS[suffix])
    plugins = {}
    for fmt in formats:
        plugin = os.path.join(a.qt_plugin_dir, "imageformats", f"libq{fmt}.so")
        if not os.path.isfile(plugin):
            fail(f"the console has {fmt} pictures but Qt has no plugin for them: {plugin}")
        plugins[plugin] = f"the {fmt} image plugin"
    packages = {}
    for path, package in owners_of(plugins).items():
        packages.setdefault(package, []).append(plugins[path])
    return packages


def step_build(a):
    for tool in ("dpkg-deb", "dpkg-query", "dpkg-shlibdeps"):
        need(tool)
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    out = run([a.cpack, "--config", os.path.join(a.build_dir, "CPackConfig.cmake"),
               "-G", "DEB", "-B", os.path.join(a.work, "cpack")])
    if out.returncode != 0:
        fail("cpack could not make the .deb", out.stdout)
    deb, fields = deb_fields(a)
    print(f"{os.path.basename(deb)}: {os.path.getsize(deb)} bytes")
    print("Depends: " + fields.get("Depends", ""))
    out = run(["dpkg-deb", "-x", deb, root_of(a)])
    if out.returncode != 0:
        fail("dpkg-deb could not extract the package", out.stdout)

    problems = []
    if fields.get("Version") != a.version:
        problems.append(f"package version {fields.get('Version')!r}, project version {a.version!r}")
    expected = {
        "usr/bin/kelvora-desktop": True,
        f"usr/share/applications/{a.app_id}.desktop": False,
        f"usr/share/metainfo/{a.app_id}.metainfo.xml": False,
    }
    icons = os.path.join(a.source_dir, "packaging", "icons")
    for icon in glob.glob(os.path.join(icons, "hicolor", "*", "apps", "*.png")):
        expected["usr/share/icons/" + os.path.relpath(icon, icons)] = False
    for path, executable in expected.items():
        full = os.path.join(root_of(a), path)
        if not os.path.isfile(full):
            problems.append(f"{path} is missing")
        elif executable and not os.access(full, os.X_OK):
            problems.append(f"{path} is not executable")

    metainfo = os.path.join(root_of(a), f"usr/share/metainfo/{a.app_id}.metainfo.xml")
    if os.path.isfile(metainfo):
        release = ET.parse(metainfo).getroot().find("releases/release")
        if release is None or release.get("version") != fields.get("Version"):
            problems.append("the metainfo's newest release is not the package version")

    depends = package_names(fields.get("Depends", ""))
    needed = qml_module_packages(a)
    for package, what in image_plugin_packages(a).items():
        needed.setdefault(package, []).extend(what)
    for package, what in sorted(needed.items()):
        if package not in depends:
            problems.append(f"Depends lacks {package}, which holds {', '.join(sorted(what))}")
    if problems:
        fail("the package is incomplete:\n  " + "\n  ".join(problems))
    print("package complete")


def step_start(a):
    exe = os.path.join(root_of(a), "usr", "bin", "kelvora-desktop")
    if not os.access(exe, os.X_OK):
        fail(f"{exe} is missing; the build step did not run or failed")
    home = os.path.join(a.work, "home")
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(os.path.join(home, "runtime"), mode=0o700)
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("QT_", "QML", "LD_LIBRARY_PATH", "XDG_", "DBUS_"))}
    env.update({
        "HOME": home,
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_RUNTIME_DIR": os.path.join(home, "runtime"),
        "QT_QPA_PLATFORM": "offscreen",
        # Qt's own line after each frame it has rendered and presented.
        "QT_LOGGING_RULES": "qt.scenegraph.time.renderloop=true",
        # No session bus: no stored session token can be read, so the
        # console starts signed out and sends nothing anywhere.
        "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(home, "no-bus"),
    })
    frame = re.compile(r"Frame rendered with '\w+' renderloop")
    proc = subprocess.Popen([exe], cwd=home, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, bufsize=1)
    lines, drawn = [], False
    selector = selectors.DefaultSelector()
    selector.register(proc.stdout, selectors.EVENT_READ)
    deadline = time.monotonic() + a.timeout
    while not drawn and time.monotonic() < deadline:
        if not selector.select(timeout=max(0.0, deadline - time.monotonic())):
            continue
        line = proc.stdout.readline()
        if not line:
            break
        lines.append(line)
        drawn = bool(frame.search(line))
    if not drawn:
        proc.kill()
        status = proc.wait()
        fail("the extracted console drew no frame " +
             (f"in {a.timeout} s" if status == -signal.SIGKILL else f"and ended with {status}"),
             "".join(lines))
    proc.send_signal(signal.SIGTERM)
    try:
        rest, _ = proc.communicate(timeout=15)
    except subprocess.TimeoutExpired:
        proc.kill()
        rest, _ = proc.communicate()
        fail("the extracted console drew its first frame but did not quit on SIGTERM",
             "".join(lines) + rest)
    if proc.returncode != 0:
        fail(f"the extracted console drew its first frame but ended with {proc.returncode} on SIGTERM",
             "".join(lines) + rest)
    print(f"first frame drawn: {frame.search(lines[-1]).group(0)}")


def step_desktop(a):
    need("desktop-file-validate")
    root = root_of(a)
    entry = os.path.join(root, f"usr/share/applications/{a.app_id}.desktop")
    if not os.path.isfile(entry):
        fail(f"{entry} is missing; the build step did not run or failed")
    out = run(["desktop-file-validate", entry])
    if out.returncode != 0 or re.search(r"\b(error|warning):", out.stdout):
        fail("desktop-file-validate refused the desktop entry", out.stdout)
    values = {}
    with open(entry, encoding="utf-8") as f:
        for line in f:
            if "=" in line:
                key, value = line.rstrip("\n").split("=", 1)
                values.setdefault(key, value)
    program = values.get("Exec", "").split(" ")[0]
    if not os.access(os.path.join(root, "usr/bin", program), os.X_OK):
        fail(f"Exec names {program!r}, which the package does not install in /usr/bin")
    icon = values.get("Icon", "")
    if not glob.glob(os.path.join(root, "usr/share/icons/hicolor/*/apps", icon + ".png")):
        fail(f"Icon names {icon!r}, which the package has no hicolor icon for")
    print("desktop entry valid")


def step_metainfo(a):
    need("appstreamcli")
    root = root_of(a)
    if not os.path.isdir(os.path.join(root, "usr/share/metainfo")):
        fail("no usr/share/metainfo in the extracted package; the build step did not run or failed")
    # validate-tree also checks that the launchable desktop entry is there.
    out = run(["appstreamcli", "validate-tree", "--no-net", "--explain", root])
    print(out.stdout.rstrip())
    if out.returncode != 0:
        fail("appstreamcli refused the metainfo")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("step", choices=["build", "start", "desktop", "metainfo"])
    p.add_argument("--work", required=True, help="scratch folder for the package and its contents")
    p.add_argument("--build-dir")
    p.add_argument("--source-dir")
    p.add_argument("--cpack", default="cpack")
    p.add_argument("--version")
    p.add_argument("--app-id")
    p.add_argument("--scanner", help="qmlimportscanner")
    p.add_argument("--qml-root", help="folder of the console's QML files and pictures")
    p.add_argument("--qml-import-dir", help="Qt's QML modules")
    p.add_argument("--qt-plugin-dir", help="Qt's plugins")
    p.add_argument("--timeout", type=float, default=60)
    a = p.parse_args()
    a.work = os.path.abspath(a.work)
    {"build": step_build, "start": step_start, "desktop": step_desktop, "metainfo": step_metainfo}[a.step](a)


if __name__ == "__main__":
    main()
