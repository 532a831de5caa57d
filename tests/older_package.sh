#!/usr/bin/env bash
# Builds the Debian package of this tree at a lower version, for the upgrade
# test: a clone of the work tree as it stands, its GAME_VERSION set to VERSION
# and its notes to one release of that version, made with the workflow preset
# package into WORK/clone/build-package/package/.
#   older_package.sh SOURCE WORK VERSION
set -euo pipefail
source=$1 work=$2 version=$3

rm -rf "$work"
clone=$work/clone
snapshot=$("$source/script/snapshot")
git clone --quiet --shared --no-checkout "$source" "$clone"
git -C "$clone" checkout --quiet --detach "$snapshot"
cd "$clone"
sed -i "s/^set(GAME_VERSION .*)/set(GAME_VERSION $version)/" cmake/Identity.cmake
printf -- '---\nVersion: %s\nDate: 2026-01-01\nDescription:\n- The older release, that the upgrade test upgrades from.\n' \
  "$version" >NEWS
echo "older package: version $version in $clone"
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
if ! cmake --workflow --preset package >"$work/build.log" 2>&1; then
  cat "$work/build.log"
  exit 1
fi
ls "$clone"/build-package/package/*.deb
