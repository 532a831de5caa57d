#!/usr/bin/env bash
# An upgrade as a player meets it, on this machine's own dpkg: the older
# version's package installed with apt, then the newer one over it. The
# package is then the newer version, every file it holds (the program, the
# desktop entry, the AppStream listing, ...) is the newer package's, and purging
# it leaves none of them behind. Needs root, as apt does; a machine that holds
# the package already is left alone (both skip, exit 77). Two suites at once
# take turns (a lock in /tmp), and apt waits for another apt's lock.
#   upgrade_test.sh NAME OLDER_DIR NEWER_DIR     (each DIR holding one .deb)
set -euo pipefail
name=$1
older=("$(realpath "$2")"/*.deb)
newer=("$(realpath "$3")"/*.deb)

if [[ $EUID -ne 0 ]]; then
  echo "skipped: installing packages needs root"
  exit 77
fi
for deb in "${older[@]}" "${newer[@]}"; do
  [[ -f $deb ]] || { echo "FAIL: no package $deb"; exit 1; }
done
exec 9>"/tmp/$name-upgrade-test.lock"
flock 9
if [[ $(dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null || true) == installed ]]; then
  echo "skipped: $name is installed on this machine already, and this test would purge it"
  exit 77
fi
work=$(mktemp -d)
purge() { apt-get purge -y -q -o DPkg::Lock::Timeout=300 "$name" >>"$work/apt.log" 2>&1; }
trap 'purge || true; rm -rf "$work"' EXIT
apt_install() {
  if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=300 \
    "$1" >>"$work/apt.log" 2>&1; then
    echo "FAIL: apt-get install $1:"
    cat "$work/apt.log"
    exit 1
  fi
}
installed_version() { dpkg-query -W -f='${Version}' "$name"; }
expect_version() {
  local deb=$1 expected
  expected=$(dpkg-deb -f "$deb" Version)
  if [[ $(installed_version) != "$expected" ]]; then
    echo "FAIL: after installing $(basename "$deb"), $name is at $(installed_version), not $expected"
    exit 1
  fi
  echo "ok: installed $(basename "$deb"): $name $expected"
}

apt_install "${older[0]}"
expect_version "${older[0]}"
apt_install "${newer[0]}"
expect_version "${newer[0]}"

# Every file the newer package holds is on the system as that package has it.
dpkg-deb -x "${newer[0]}" "$work/newer"
mapfile -t files < <(cd "$work/newer" && find . -type f -printf '/%P\n' | sort)
different=()
for file in "${files[@]}"; do
  cmp -s "$work/newer$file" "$file" || different+=("$file")
done
if [[ ${#different[@]} -gt 0 ]]; then
  echo "FAIL: after the upgrade these files are not the newer package's: ${different[*]}"
  exit 1
fi
echo "ok: the ${#files[@]} files of the newer package are in place, $(printf '%s\n' "${files[@]}" |
  grep -E '\.desktop$|\.metainfo\.xml$' | paste -sd ' ' -) among them"

purge
left=()
for file in "${files[@]}"; do
  [[ ! -e $file ]] || left+=("$file")
done
[[ ! -e /usr/share/doc/$name ]] || left+=("/usr/share/doc/$name")
status=$(dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null || true)
if [[ ${#left[@]} -gt 0 || ( -n $status && $status != not-installed ) ]]; then
  echo "FAIL: after purging, dpkg says \"$status\" and these are left: ${left[*]}"
  exit 1
fi
echo "ok: purged, nothing left of $name"
