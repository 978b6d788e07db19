#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Kyx need, when missing.
# Usage: scripts/install-deps.sh [extra-package ...]
set -euo pipefail
packages=(cmake ninja-build g++ ccache lld qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
          pkgconf libhunspell-dev hunspell-en-us breeze-icon-theme libqt6svg6 "$@")
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
