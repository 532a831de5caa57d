#!/usr/bin/env bash
# Fails, naming the file, the line and the path, on every repository path a
# Markdown FILE names that ROOT does not hold: each `quoted` path (its first
# word) whose first folder is one of ROOT's folders, at any depth (so that a
# path to a folder since moved, `harness/desktop.cpp` for
# `kit/check/harness/desktop.cpp`, is named), read from ROOT; and each link's
# target relative to FILE. Paths with a placeholder (<name>, *, $VAR) and web addresses are
# not the repository's; what builds make (build*/, dist/) is not checked,
# but for the artifacts: a file named after the game in an artifact's folder,
# anywhere in a line, is one of kit/ship/packaging/artifacts.txt's files, so that a
# new version or name leaves no stale download in the docs.
#   doc_paths.sh ROOT FILE...
set -euo pipefail
root=$1
shift
# The names of the tree's folders, at any depth: a clone's, or an unpacked
# source archive's (tree_git).
mapfile -t folders < <(source "$root/script/lib.sh" && tree_git ls-files --cached --others --exclude-standard |
  awk -F/ '{ for (i = 1; i < NF; i++) print $i }' | sort -u)

# Each file's candidates in one pass ("line<TAB>q|l<TAB>path"), so that the
# check stays quick however long the docs grow and however busy the machine.
candidates() {
  awk '{
    rest = $0
    while (match(rest, /`[^`]*`/)) {
      quoted = substr(rest, RSTART + 1, RLENGTH - 2)
      rest = substr(rest, RSTART + RLENGTH)
      sub(/ .*/, "", quoted)
      print NR "\tq\t" quoted
    }
    rest = $0
    while (match(rest, /\]\([^)]*\)/)) {
      target = substr(rest, RSTART + 2, RLENGTH - 3)
      rest = substr(rest, RSTART + RLENGTH)
      sub(/#.*/, "", target)
      print NR "\tl\t" target
    }
  }' "$1"
}

# shellcheck source=script/lib.sh
artifact_files=$(cd "$root" && source script/lib.sh && artifacts | cut -d'|' -f3)
game=$(cd "$root" && source script/lib.sh && identity NAME)
mapfile -t artifact_dirs < <(while read -r path; do echo "${path%/*}"; done <<<"$artifact_files" | sort -u)

missing=0
for file in "$@"; do
  found=$(candidates "$file")
  while IFS=$'\t' read -r number kind path; do
    if [[ $kind == q ]]; then
      [[ $path == */* && " ${folders[*]} " == *" ${path%%/*} "* ]] || continue
      path=$root/$path
    else
      [[ -n $path && $path != *://* && $path != mailto:* ]] || continue
      path=$(dirname "$file")/$path
    fi
    [[ $path != *[\<\>\*\$]* ]] || continue
    if [[ ! -e $path ]]; then
      echo "$file:$number: names ${path#"$root"/}, which the repository does not hold"
      missing=1
    fi
  done <<<"$found"
  for dir in "${artifact_dirs[@]}"; do
    # The path to its end, less a sentence's full stop; a name's . and + as themselves.
    start=${dir//./\\.}/${game//./\\.}
    while IFS=: read -r number path; do
      path=${path%.}
      if ! grep -qxF "$path" <<<"$artifact_files"; then
        echo "$file:$number: names $path, which is no artifact's file; kit/ship/packaging/artifacts.txt's in $dir/:" \
          "$(grep "^$dir/[^/]*\$" <<<"$artifact_files" | paste -sd' ')"
        missing=1
      fi
    done < <(grep -noE "${start//+/\\+}[^][:space:]\`'\"()|,;]*" "$file" || true)
  done
done
exit "$missing"
