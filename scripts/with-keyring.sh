#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked
# gnome-keyring of its own, so the real credential store works without a
# desktop and parallel runs never share a keyring.
set -euo pipefail
if [ -z "${KV_IN_PRIVATE_BUS:-}" ]; then
  export KV_IN_PRIVATE_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi
keyring_home=$(mktemp -d)
# An empty password (one empty line: no input at all unlocks nothing)
# creates and unlocks the login keyring without a prompt.
printf '\n' | XDG_DATA_HOME="$keyring_home" XDG_RUNTIME_DIR="$keyring_home" \
  gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring_pid=$!
trap 'kill "$keyring_pid" 2>/dev/null; rm -rf "$keyring_home"' EXIT
for _ in $(seq 50); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true && break
  sleep 0.1
done
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
set +e
"$@"
