#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the catalogue need.
# Non-interactive and idempotent; runs as root or through sudo.
set -euo pipefail

PACKAGES=(
  cmake ninja-build ccache gcc g++ pkg-config clang-format-14
  qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase libqt6sql6-mysql libqt6sql6-odbc libqt6svg6
  qt6-image-formats-plugins qt6-qpa-plugins
  libfbclient2 firebird3.0-server-core firebird3.0-server firebird3.0-utils firebird-dev
  mariadb-server mariadb-client
  tdsodbc unixodbc odbc-mdbtools
  xvfb xauth x11-utils xdotool dbus xdg-utils openbox imagemagick at-spi2-core python3-pyatspi
  libxcb1-dev libxcb-shape0-dev e2fsprogs util-linux mount procps
  fonts-liberation fonts-dejavu-core qt6-translations-l10n
  libgl1-mesa-dev libgif-dev libsodium-dev libarchive-dev
  poppler-utils dpkg-dev file desktop-file-utils g++-mingw-w64-x86-64-posix strace
  lintian help2man
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# The Firebird server package would otherwise start a system service; the catalogue only needs its embedded engine.
echo "firebird3.0-server-core firebird3.0-server-core/enable boolean false" | $SUDO debconf-set-selections 2>/dev/null || true
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
# The server binary is there for the tests of several seats, which start a private server of their own; the
# service its package enables on a fresh install stays off.
if [[ " ${missing[*]} " == *" firebird3.0-server "* ]] && command -v systemctl >/dev/null &&
  [ -d /run/systemd/system ]; then
  $SUDO systemctl disable --now firebird3.0 >/dev/null 2>&1 || true
fi
