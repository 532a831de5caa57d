#!/usr/bin/env bash
# Fails, saying what the artifact was built from and what rebuilds it, unless
# the commit recorded beside it (by script/snapshot, when it was built) holds
# the same sources as the work tree of SOURCE as it stands now: the same
# files of what the artifacts are built from (script/lib.sh's
# artifact_inputs: the game, kit/ship/, the scripts and the root's files).
#   from_this_tree.sh SOURCE RECORD WHAT REBUILD
#   from_this_tree.sh --inputs        prints the pathspecs of the sources, one a line
set -euo pipefail
# shellcheck source=script/lib.sh
source "$(dirname "$0")/../../../../script/lib.sh"
mapfile -t inputs < <(artifact_inputs)
if [[ ${1:-} == --inputs ]]; then
  printf '%s\n' "${inputs[@]}"
  exit 0
fi
source=$1 record=$2 what=$3 rebuild=$4

if [[ ! -f $record ]]; then
  echo "$what: no $record says what it was built from: $rebuild builds it"
  exit 1
fi
built=$(cat "$record")
now=$("$source/script/snapshot")
source "$source/script/lib.sh"
if [[ $built != "$now" ]] && ! tree_git diff --quiet "$built" "$now" -- "${inputs[@]}" 2>/dev/null; then
  echo "$what: built from $("$source/script/snapshot" --describe "$built"),"
  echo "  not from the tree under test, $("$source/script/snapshot" --describe "$now");"
  if tree_git cat-file -e "$built^{commit}" 2>/dev/null; then
    echo "  they differ in $(tree_git diff --name-only "$built" "$now" -- "${inputs[@]}" | head -10 | paste -sd' ' -)"
  fi
  echo "  $rebuild rebuilds it"
  exit 1
fi
echo "$what: built from $("$source/script/snapshot" --describe "$built"), whose sources are the tree's under test"
