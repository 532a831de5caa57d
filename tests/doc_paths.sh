#!/usr/bin/env bash
# Fails, naming the file, the line and the path, on every repository path a
# Markdown FILE names that ROOT does not hold: each `quoted` path (its first
# word) under one of ROOT's tracked folders, and each link's target relative
# to FILE. Paths with a placeholder (<name>, *, $VAR) and web addresses are
# not the repository's; what builds make (build*/, dist/) is not checked.
#   doc_paths.sh ROOT FILE...
set -euo pipefail
root=$1
shift
mapfile -t folders < <(git -C "$root" ls-files | sed -n 's|/.*||p' | sort -u)

missing=0
for file in "$@"; do
  number=0
  while IFS= read -r line; do
    number=$((number + 1))
    paths=()
    while IFS= read -r quoted; do
      quoted=${quoted%% *}
      [[ $quoted == */* && " ${folders[*]} " == *" ${quoted%%/*} "* ]] && paths+=("$root/$quoted")
    done < <(grep -o '`[^`]*`' <<<"$line" | tr -d '`')
    while IFS= read -r target; do
      target=${target%%#*}
      [[ -z $target || $target == *://* || $target == mailto:* ]] || paths+=("$(dirname "$file")/$target")
    done < <(grep -o '\]([^)]*)' <<<"$line" | sed 's/^](//; s/)$//')
    for path in "${paths[@]}"; do
      [[ $path != *[\<\>\*\$]* ]] || continue
      if [[ ! -e $path ]]; then
        echo "$file:$number: names ${path#"$root"/}, which the repository does not hold"
        missing=1
      fi
    done
  done <"$file"
done
exit "$missing"
