#!/usr/bin/env bash
# Builds with SCRIPT (such as script/package) in two clones of the source's
# commit, at two different paths, one after the other, and fails unless each
# ARTIFACT (a path in the clone, globs allowed) is the same bytes in both;
# diffoscope then shows what differs. The first clone is kept, for the tests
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

rm -rf "$work"
clones=("$work/first" "$work/a/longer/path/to/the/second")
for clone in "${clones[@]}"; do
  git clone --quiet "$source" "$clone"
  for folder in "${reuse[@]}"; do
    mkdir -p "$(dirname "$clone/$folder")"
    cp -a "$source/$folder" "$clone/$folder"
  done
  echo "reproducible: $script in $clone"
  if ! "$clone/$script" >"$clone.log" 2>&1; then
    cat "$clone.log"
    exit 1
  fi
done
for artifact in "$@"; do
  # shellcheck disable=SC2086 # the artifact may be a glob
  first=$(ls "${clones[0]}"/$artifact)
  second=$(ls "${clones[1]}"/$artifact)
  if ! cmp -s "$first" "$second"; then
    echo "reproducible: the two $(basename "$first") differ"
    diffoscope --text - "$first" "$second" || true
    exit 1
  fi
  echo "reproducible: both $(basename "$first") $(sha256sum "$first" | cut -d' ' -f1)"
done
