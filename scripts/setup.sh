#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing; with
# --fuzz, clang and its fuzzing runtime too.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libxerces-c-dev libsodium-dev libgtest-dev libbenchmark-dev)
if [ "${1:-}" = "--fuzz" ]; then packages+=(clang libclang-rt-14-dev); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing packages: ${missing[*]} (apt-get) ..."
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
