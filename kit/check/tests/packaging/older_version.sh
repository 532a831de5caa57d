#!/usr/bin/env bash
# Builds this tree at a lower version, for the upgrade tests: a clone of the
# work tree as it stands, its GAME_VERSION set to VERSION and its notes to one
# release of that version, then with preset package its Debian package
# (WORK/clone/build-package/package/), or with preset windows and FREEGLUT,
# the static freeglut script/windows built, its installer
# (WORK/clone/build-windows/package/).
#   older_version.sh SOURCE WORK VERSION package|windows [FREEGLUT]
set -euo pipefail
source=$1 work=$2 version=$3 preset=$4 freeglut=${5:-}

rm -rf "$work"
clone=$work/clone
source "$source/kit/check/tests/scripts/clone.sh"
clone_work_tree "$source" "$clone"
cd "$clone"
sed -i "s/^set(GAME_VERSION .*)/set(GAME_VERSION $version)/" game/Identity.cmake
printf -- '---\nVersion: %s\nDate: 2026-01-01\nDescription:\n- The older release, that the upgrade tests upgrade from.\n' \
  "$version" >game/NEWS
echo "older version: $version in $clone, preset $preset"
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
build() {
  case $preset in
    package) cmake --workflow --preset package ;;
    windows)
      cmake --preset windows -DFreeGLUT_DIR="$freeglut/lib/cmake/FreeGLUT" && cmake --build build-windows --parallel &&
        (cd build-windows && cpack -G NSIS)
      ;;
    *) echo "older_version.sh: no preset $preset" && return 2 ;;
  esac
}
if ! build >"$work/build.log" 2>&1; then
  cat "$work/build.log"
  exit 1
fi
find "$clone/build-$preset/package" -maxdepth 1 -type f
