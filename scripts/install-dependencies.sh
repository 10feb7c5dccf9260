#!/usr/bin/env bash
# Installs, with apt-get, whichever of the given Debian packages are missing.
# Usage: scripts/install-dependencies.sh PACKAGE...
set -euo pipefail

missing=()
for package in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another process may hold the dpkg lock on a fresh machine: wait for it.
apt-get -o DPkg::Lock::Timeout=600 update
apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
