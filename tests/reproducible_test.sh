#!/usr/bin/env bash
# Builds with SCRIPT (such as script/package) in two clones of the source's
# work tree as it stands (script/snapshot: its commit, uncommitted changes
# included), at two different paths, one after the other, and fails unless each
# ARTIFACT (a path in the clone, globs allowed) is the same bytes in both;
# diffoscope then shows what differs. SCRIPT may carry arguments, as one
# word ("script/cross armhf"). The first clone is kept, for the tests
# of its artifacts. --reuse FOLDER copies the source's FOLDER into each clone
# first, for what the script would otherwise make again (a library's build).
#   reproducible_test.sh [--reuse FOLDER]... SOURCE WORK SCRIPT ARTIFACT...
set -euo pipefail
reuse=()
while [[ $1 == --reuse ]]; do
  reuse+=("$2")
  shift 2
done
source=$1 work=$2 script=$3
shift 3
read -ra command <<<"$script"

rm -rf "$work"
source "$source/tests/clone.sh"
snapshot=$("$source/script/snapshot")
echo "reproducible: $("$source/script/snapshot" --describe "$snapshot")"
clones=("$work/first" "$work/a/longer/path/to/the/second")
for clone in "${clones[@]}"; do
  clone_work_tree "$source" "$clone"
  for folder in "${reuse[@]}"; do
    mkdir -p "$(dirname "$clone/$folder")"
    cp -a "$source/$folder" "$clone/$folder"
  done
  echo "reproducible: $script in $clone"
  if ! "$clone/${command[0]}" "${command[@]:1}" >"$clone.log" 2>&1; then
    cat "$clone.log"
    exit 1
  fi
done
# Each artifact as the clone's build made it: a fresh clone holds no other.
for artifact in "$@"; do
  # shellcheck disable=SC2206 # the artifact may be a glob
  first=(${clones[0]}/$artifact)
  second=(${clones[1]}/$artifact)
  if [[ ${#first[@]} -ne 1 || ! -f ${first[0]} || ${#second[@]} -ne 1 || ! -f ${second[0]} ]]; then
    echo "reproducible: $script did not make exactly one $artifact in each clone"
    exit 1
  fi
  if ! cmp -s "${first[0]}" "${second[0]}"; then
    echo "reproducible: the two $(basename "${first[0]}") differ"
    diffoscope --text - "${first[0]}" "${second[0]}" || true
    exit 1
  fi
  echo "reproducible: both $(basename "${first[0]}") $(sha256sum "${first[0]}" | cut -d' ' -f1)"
done
