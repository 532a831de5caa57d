#!/usr/bin/env bash
# The source archive as a packager meets it, made by script/source in a clone
# of the work tree and unpacked where there is no repository of the project:
# in a folder of its own, and in another project's repository, the import
# committed there and not, each in a path with a space and letters beyond
# ASCII. In each the scripts take the clone's commit and time from the
# archive, never the other repository's, into which they write nothing; the
# archive made again there is the clone's, byte for byte; the work tree reads
# as the archive as it came, as does an archive made in a clone of one. Then
# what the caller sets: a SOURCE_DATE_EPOCH
# wins over the commit's, and one that is no time is refused. Then the
# refusals: a changed file stops script/release, which says so, as does a
# host's release tag; a tree that is neither a clone nor an archive stops the
# builds, naming both.
#   source_archive_test.sh SOURCE WORK
set -euo pipefail
source=$1 work=$2
unset SOURCE_DATE_EPOCH RELEASE_TAG RELEASE_SIGNING_KEY

rm -rf "$work"
clone=$work/clone
source "$source/kit/check/tests/scripts/clone.sh"
clone_work_tree "$source" "$clone"
source "$source/kit/check/tests/scripts/outcome.sh"
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.org GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.org

in_tree() { (cd "$1" && source script/lib.sh && "${@:2}"); }
(cd "$clone" && script/source >/dev/null)
archive=$(in_tree "$clone" artifact_path source)
commit=$(git -C "$clone" rev-parse HEAD)
date=$(git -C "$clone" log -1 --format=%ct)
prefix=$(basename "$archive" .tar.gz)

# unpacked WHERE [uncommitted|committed]: the archive unpacked in WHERE, in
# a repository of another project whose top is WHERE's parent when asked.
unpacked() {
  local where=$1 outer=${2:-}
  mkdir -p "$where"
  tar -xzf "$archive" -C "$where"
  if [[ -n $outer ]]; then
    git -C "$(dirname "$where")" init --quiet
    echo "another project" >"$(dirname "$where")/README"
    git -C "$(dirname "$where")" add README
    [[ $outer == uncommitted ]] || git -C "$(dirname "$where")" add --all
    git -C "$(dirname "$where")" commit --quiet -m "Another project's commit" --date=@946684800
  fi
  echo "$where/$prefix"
}
for row in "a folder of its own|alone" "another repository, not committed|uncommitted" \
  "another repository, committed|committed"; do
  IFS='|' read -r where outer <<<"$row"
  [[ $outer != alone ]] || outer=
  tree=$(unpacked "$work/$where/dé paquet" ${outer:+"$outer"})
  objects=$(git -C "$work/$where" count-objects -v 2>/dev/null | sed -n 's/^count: //p' || true)
  outcome "in $where: the archive's commit" pass "$commit" in_tree "$tree" tree_commit
  outcome "in $where: the archive's time" pass "$date" in_tree "$tree" tree_date
  outcome "in $where: the files as they came" pass "the source archive of commit ${commit:0:7}, as it came" \
    "$tree/script/snapshot" --describe
  (cd "$tree" && script/source >/dev/null)
  outcome "in $where: the archive made again is the clone's" pass "" cmp "$archive" "$(in_tree "$tree" artifact_path source)"
  if [[ -n $outer ]]; then
    outcome "in $where: no object written into it" pass "" \
      test "$(git -C "$work/$where" count-objects -v | sed -n 's/^count: //p')" = "$objects"
  fi
done
tree="$work/a folder of its own/dé paquet/$prefix"

# A clone of an unpacked archive, as the suite's tests clone it there, makes
# an archive that reads as it came too.
again=$work/again
clone_work_tree "$tree" "$again/clone"
(cd "$again/clone" && script/source >/dev/null)
mkdir -p "$again/unpacked"
tar -xzf "$(in_tree "$again/clone" artifact_path source)" -C "$again/unpacked"
outcome "an archive made in a clone of an archive: the files as they came" pass \
  "the source archive of commit $(git -C "$again/clone" rev-parse --short=7 HEAD), as it came" \
  "$again/unpacked/$prefix/script/snapshot" --describe

# What the caller sets, over the commit's time.
# shellcheck disable=SC2016 # the inner shell's arguments
outcome "a SOURCE_DATE_EPOCH the caller set" pass "2001-09-09" \
  sh -c 'cd "$1" && SOURCE_DATE_EPOCH=1000000000 script/source >/dev/null && TZ=UTC tar -tvzf "$2" | head -1' \
  sh "$tree" "$(in_tree "$tree" artifact_path source)"
# shellcheck disable=SC2016 # the inner shell's arguments
outcome "a SOURCE_DATE_EPOCH that is no time" fail \
  "SOURCE_DATE_EPOCH is \"yesterday\", not a time in whole seconds since 1970" \
  sh -c 'cd "$1" && SOURCE_DATE_EPOCH=yesterday script/source' sh "$tree"

# The refusals.
outcome "a host's release of an archive" fail "RELEASE_TAG is v0.0.0, a tag of a git repository, and this is a source archive" \
  env RELEASE_TAG=v0.0.0 "$tree/script/release"
echo "// changed" >>"$tree/main.cpp"
outcome "an archive with a changed file: its files" pass "the source archive of commit ${commit:0:7}, with changes" \
  "$tree/script/snapshot" --describe
outcome "an archive with a changed file: the release" fail \
  "the files differ from those of the source archive of commit ${commit:0:7} (.source-archive)" "$tree/script/release"
neither=$work/neither/$prefix
mkdir -p "$(dirname "$neither")"
cp -r "$work/a folder of its own/dé paquet/$prefix" "$neither"
rm -rf "$neither/build" "$neither/.source-archive"
outcome "a tree that is neither" fail "is neither a git clone of the project nor its source archive unpacked (no .source-archive)" \
  "$neither/script/package"

rm -rf "$work"
exit "$failed"
