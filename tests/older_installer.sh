#!/usr/bin/env bash
# Builds the Windows installer of this tree configured with a lower version,
# for the installer tests: preset windows, into WORK, with the static freeglut
# script/windows built.
#   older_installer.sh SOURCE WORK VERSION
set -euo pipefail
source=$1 work=$2 version=$3

rm -rf "$work"
mkdir -p "$work"
log=$work.log
cd "$source"
echo "older installer: version $version in $work"
if ! { cmake --preset windows -B "$work" -DCMAKE_PROJECT_INCLUDE="$source/tests/older_version.cmake" \
  -DOLDER_VERSION="$version" && cmake --build "$work" --parallel && (cd "$work" && cpack -G NSIS); } >"$log" 2>&1; then
  cat "$log"
  exit 1
fi
ls "$work"/package/*-setup.exe
