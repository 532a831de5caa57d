#!/usr/bin/env bash
# Makes each ARTIFACT, a name of kit/ship/packaging/artifacts.txt (deb, windows-zip,
# ...), in a clone of the source's work tree as it stands (script/snapshot:
# its commit, uncommitted changes included) and in the source archive of
# that clone (script/source) unpacked as a packager unpacks it, with the
# command the first's row names, which makes the others too (script/windows,
# the Windows zip and installer); side by side, by two builders as unlike as
# Reproducible Builds' reprotest makes them; and fails unless each ARTIFACT is
# the same bytes in both, diffoscope then showing what differs. The second
# builder differs in every way the bytes must not depend on: no git
# repository of its own but another project's, into which the archive is
# imported and committed; another build path, holding a space and a letter
# beyond ASCII; umask, time zone, locale, home and CPU count; and a file
# system that lists each folder in a shuffled order (disorderfs). The clone
# is kept, for the tests of its artifacts. --reuse FOLDER copies the source's FOLDER into each clone
# first, for what the command would otherwise make again (a library's build).
#   reproducible_test.sh [--reuse FOLDER]... SOURCE WORK ARTIFACT...
set -euo pipefail
reuse=()
while [[ $1 == --reuse ]]; do
  reuse+=("$2")
  shift 2
done
source=$1 work=$2
shift 2
script=$(cd "$source" && source script/lib.sh && artifact_command "$1")
read -ra command <<<"$script"

shuffled=$work/a/longer/path/to
# fusermount: FUSE 2's, with which disorderfs mounts; FUSE 3 has one too.
unmount() { ! mountpoint -q "$shuffled" || fusermount -u "$shuffled"; }
unmount 2>/dev/null || true
rm -rf "$work"
trap unmount EXIT
# The second clone on a view of a folder that lists its entries shuffled.
mkdir -p "$work/unshuffled" "$shuffled"
if ! disorderfs --shuffle-dirents=yes --multi-user=no "$work/unshuffled" "$shuffled" >"$work/disorderfs.log" 2>&1; then
  echo "reproducible: disorderfs could not shuffle the second clone's folders (it needs FUSE, /dev/fuse):"
  cat "$work/disorderfs.log"
  exit 1
fi
source "$source/kit/check/tests/scripts/clone.sh"
snapshot=$("$source/script/snapshot")
echo "reproducible: $("$source/script/snapshot" --describe "$snapshot")"
# Each builder: its umask, the environment and the CPUs it builds on (the
# first all of this test's, the second one of them).
cpus=$(taskset -pc $$ | sed 's/.*: //')
masks=(0022 0002)
environments=("TZ=UTC LC_ALL=C" "TZ=XXX-14 LC_ALL=C.UTF-8")
homes=("$work/home-first" "$work/home-second")
cpu_sets=("$cpus" "${cpus%%[-,]*}")
# The clone, its archive, and the archive unpacked in another project's
# repository, above the archive's folder, by the second builder's umask.
first=$work/first outer="$shuffled/the second, ñ"
clone_work_tree "$source" "$first"
(cd "$first" && script/source) >"$work/source.log" 2>&1 || { cat "$work/source.log"; exit 1; }
archive=$(cd "$first" && source script/lib.sh && artifact_path source)
mkdir -p "$outer"
(umask "${masks[1]}" && tar -xzf "$archive" -C "$outer")
git -C "$outer" init --quiet
git -C "$outer" add --all
git -C "$outer" -c user.name=packager -c user.email=packager@example.org commit --quiet \
  -m "Another project's import of the archive" --date=@946684800
clones=("$first" "$outer/$(basename "$archive" .tar.gz)")
for i in 0 1; do
  mask=${masks[$i]} cpus=${cpu_sets[$i]}
  read -ra environment <<<"${environments[$i]}"
  environment+=("HOME=${homes[$i]}")
  mkdir -p "${homes[$i]}"
  clone=${clones[$i]}
  for folder in "${reuse[@]}"; do
    mkdir -p "$(dirname "$clone/$folder")"
    cp -a "$source/$folder" "$clone/$folder"
  done
  echo "reproducible: $script in $clone (umask $mask, ${environment[*]}, CPUs $cpus)"
  (umask "$mask" && env "${environment[@]}" taskset -c "$cpus" "$clone/${command[0]}" "${command[@]:1}") \
    >"$work/build-$i.log" 2>&1 &
  builders[i]=$!
done
# Both end before any is reported, so that none still builds on the
# shuffled view when it is unmounted.
status=(0 0)
for i in 0 1; do
  wait "${builders[$i]}" || status[i]=$?
done
for i in 0 1; do
  if [[ ${status[$i]} -ne 0 ]]; then
    echo "reproducible: $script failed in ${clones[$i]}:"
    cat "$work/build-$i.log"
    exit 1
  fi
done
# Each artifact's file, as the clone's table names it.
for wanted in "$@"; do
  made=()
  for clone in "${clones[@]}"; do
    file=$(cd "$clone" && source script/lib.sh && artifact_path "$wanted")
    if [[ ! -f $file ]]; then
      echo "reproducible: $script did not make $file, the artifact $wanted"
      exit 1
    fi
    made+=("$file")
  done
  if ! cmp -s "${made[0]}" "${made[1]}"; then
    echo "reproducible: the two $(basename "${made[0]}") differ"
    diffoscope --text - "${made[0]}" "${made[1]}" || true
    exit 1
  fi
  echo "reproducible: both $(basename "${made[0]}") $(sha256sum "${made[0]}" | cut -d' ' -f1)"
done
