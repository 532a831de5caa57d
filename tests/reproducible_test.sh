#!/usr/bin/env bash
# Builds the Debian package with script/package in two clones of the source's
# commit, at two different paths, one after the other, and fails unless both
# are the same bytes; diffoscope then shows what differs. The first is kept as
# OUTPUT for the tests of the package's contents.
#   reproducible_test.sh SOURCE WORK OUTPUT
set -euo pipefail
source=$1 work=$2 output=$3

rm -rf "$work"
clones=("$work/first" "$work/a/longer/path/to/the/second")
for clone in "${clones[@]}"; do
  git clone --quiet "$source" "$clone"
  echo "reproducible: script/package in $clone"
  if ! "$clone/script/package" >"$clone.log" 2>&1; then
    cat "$clone.log"
    exit 1
  fi
done
# The .deb each clone's script/package made, as it names it.
made() { sed -n 's/^package: \(\/.*\.deb\)$/\1/p' "$1.log"; }
first=$(made "${clones[0]}")
second=$(made "${clones[1]}")
if [[ ! -f $first || ! -f $second ]]; then
  echo "reproducible: script/package named no .deb it made (first: '$first', second: '$second')"
  exit 1
fi
if ! cmp -s "$first" "$second"; then
  echo "reproducible: the two packages differ"
  diffoscope --text - "$first" "$second" || true
  exit 1
fi
mkdir -p "$(dirname "$output")"
cp "$first" "$output"
echo "reproducible: both $(sha256sum "$first" | cut -d' ' -f1)"
