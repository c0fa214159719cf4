#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs (apt-get update first only
# when something is missing). Sourced by the build and test scripts.
set -euo pipefail

TUNEWRIGHT_PACKAGES=(
  cmake ninja-build g++ lld pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-multimedia-dev fonts-dejavu-core libxcb1-dev
  # The desktop the message-box and window tests run under: an X server and a
  # window manager that frames windows (the tests read it through libxcb and
  # move the pointer through its test extension).
  xvfb openbox libxcb-xtest0-dev
)

tw_install_deps() {
  local missing=() package
  for package in "${TUNEWRIGHT_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
      missing+=("$package")
    fi
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}
