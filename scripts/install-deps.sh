#!/usr/bin/env bash
# Installs every Debian 12 package the console needs to build, run, test and
# package, and to fuzz its decoders (clang with libFuzzer, llvm-symbolizer);
# a desktop's tray bar and notification daemon for the console to meet.
# Idempotent: does nothing when all are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-httpserver-dev qt6-websockets-dev qt6-svg-dev qt6-shadertools-dev
  qcoro-qt6-dev qtkeychain-qt6-dev libquazip1-qt6-dev libgl-dev libvulkan-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qtquick-shapes qml6-module-qtquick-dialogs
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qt-labs-folderlistmodel
  qml6-module-qt-labs-platform
  qt6-qpa-plugins libqt6sql6-sqlite libgl1-mesa-dri
  dbus dbus-x11 gnome-keyring libsecret-1-0
  fonts-dejavu-core fonts-roboto-unhinted xvfb xauth python3
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  haskell-gtk-sni-tray-utils dunst
  dpkg-dev file appstream desktop-file-utils
  clang libclang-rt-14-dev llvm lld
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
