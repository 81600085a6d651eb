#!/usr/bin/env bash
# Installs the Debian packages the project needs that are not installed yet.
# The one place that lists them: the run command, the test command and CI use it.
set -euo pipefail

PACKAGES=(
  build-essential cmake
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
  libsqlite3-dev
  postgresql libqt6sql6-psql
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xdg-utils python3
  libxlsxwriter-dev poppler-utils python3-openpyxl
  qt6-translations-l10n
  libzint-dev zbar-tools
  libminizip-dev libexpat1-dev python3-ezdxf
  desktop-file-utils appstream dpkg-dev file
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
