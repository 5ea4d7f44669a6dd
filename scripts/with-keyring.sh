#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked
# gnome-keyring, so the real credential store works without a desktop.
set -euo pipefail
if [ -z "${KV_IN_PRIVATE_BUS:-}" ]; then
  export KV_IN_PRIVATE_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi
# An empty password (one empty line: no input at all unlocks nothing)
# creates and unlocks the login keyring without a prompt.
eval "$(printf '\n' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
set +e
"$@"
rc=$?
kill "$(pgrep -u "$(id -u)" -n gnome-keyring-d 2>/dev/null)" 2>/dev/null
exit $rc
