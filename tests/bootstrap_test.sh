#!/usr/bin/env bash
# script/bootstrap's reading of what is installed, against dpkg status files
# of this test's own (DPKG_ADMINDIR), never this machine's: a package counts
# only when its copy for this machine's architecture (or an "all" one) is
# fully installed, or a package fully installed provides it; a name with an
# architecture asks for that copy.
#   bootstrap_test.sh SOURCE WORK
set -euo pipefail
source=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
native=$(dpkg --print-architecture)

# A dpkg database holding these packages: "name arch status [provides]" lines.
database() {
  local dir=$1
  shift
  mkdir -p "$dir/updates" "$dir/info"
  for line in "$@"; do
    read -r name arch status provides <<<"$line"
    printf 'Package: %s\nStatus: install ok %s\nArchitecture: %s\nVersion: 1\nMaintainer: nobody\nDescription: a fixture\n' \
      "$name" "$status" "$arch"
    [[ -z $provides ]] || echo "Provides: $provides"
    # Copies of one package for two architectures, as multiarch libraries are.
    [[ $arch == all ]] || echo "Multi-Arch: same"
    echo
  done >"$dir/status"
}

# What bootstrap --check says and its status, on a database.
check() {
  DPKG_ADMINDIR=$1 "$source/script/bootstrap" --check arm64 2>&1 && echo "exit 0" || echo "exit $?"
}

# Every package the tiers ask for, as bootstrap names them when none is installed.
database "$work/none"
wanted=$(check "$work/none" | sed -n 's/^bootstrap: missing //p')
[[ -n $wanted ]] || { echo "bootstrap --check named nothing missing from an empty database"; exit 1; }

# Each name as asked for, fully installed: its own architecture, else this machine's.
installed() {
  for p in $wanted; do
    [[ $p == *:* ]] && echo "${p%%:*} ${p#*:} installed" || echo "$p $native installed"
  done
}

failed=0
expect() {
  local what=$1 expected=$2
  shift 2
  database "$work/db" "$@"
  local seen
  seen=$(check "$work/db")
  if [[ $seen != "$expected" ]]; then
    echo "FAIL: $what: expected \"$expected\", saw \"$seen\""
    failed=1
  else
    echo "ok: $what"
  fi
}
mapfile -t all < <(installed)
expect "everything installed: silent" "exit 0" "${all[@]}"
expect "make as an \"all\" package counts" "exit 0" "${all[@]/#make $native /make all }"
expect "make provided by another installed package counts" "exit 0" \
  "${all[@]/#make $native installed/other-make $native installed make (= 4.3), other-tools}"
expect "make provided by a half-installed package does not" "bootstrap: missing make
exit 1" "${all[@]/#make $native installed/other-make $native half-installed make}"
# libglut-dev only as the arm64 copy, xvfb half-installed, libgl-dev:arm64 absent but for the native copy.
planted=()
for line in "${all[@]}"; do
  case $line in
    "libglut-dev $native "*) ;;
    "xvfb $native "*) planted+=("xvfb $native half-installed") ;;
    "libgl-dev arm64 "*) ;;
    *) planted+=("$line") ;;
  esac
done
expect "another architecture's copy, a half-installed package, a missing named copy" \
  "bootstrap: missing libglut-dev xvfb libgl-dev:arm64
exit 1" "${planted[@]}"
exit $failed
