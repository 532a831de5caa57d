#!/usr/bin/env bash
# script/release's refusals, in a clone of the work tree as it stands: an
# uncommitted change of each kind, a version without notes and notes without
# the version, notes dated ahead of the day, a version whose tag marks another commit, a host's release
# started by another version's tag, a signing key that cannot sign (unknown,
# expired, revoked, its public half alone) and a host's release of a tag
# without a signature where the key is committed each stop it before it
# builds anything, naming the cause; neither that nor a build that fails
# touches the folder of the release before, or leaves one aside. The release's
# check of its folder's files (script/check-release) names each fault of a
# faulty folder, and lintian's warnings fail a package as its errors do.
# Then its checksums and signature (write_sums of script/lib.sh) on a folder
# of the test's own: sha256sum -c accepts SHA256SUMS and catches a changed
# file; with a throwaway key in a private GNUPGHOME named in
# RELEASE_SIGNING_KEY, gpgv accepts SHA256SUMS.asc and catches a changed
# SHA256SUMS; with no key named nothing is signed.
#   release_test.sh SOURCE WORK
set -euo pipefail
source=$1 work=$2
unset RELEASE_TAG RELEASE_SIGNING_KEY

rm -rf "$work"
clone=$work/clone
source "$source/kit/check/tests/scripts/clone.sh"
clone_work_tree "$source" "$clone"
snapshot=$(git -C "$clone" rev-parse HEAD)
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.org GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.org
cd "$clone"
version=$(cmake -P kit/ship/cmake/Identity.cmake | sed -n 's/^VERSION=//p')

source "$source/kit/check/tests/scripts/outcome.sh"
# expect WHAT SEEN CHANGE...: after CHANGE, on the commit as checked out,
# script/release fails saying SEEN.
expect() {
  local what=$1 seen=$2
  shift 2
  git checkout --quiet --detach --force "$snapshot"
  git clean --quiet -fdx
  git tag -d "v$version" >/dev/null 2>&1 || true
  "$@"
  outcome "$what" fail "$seen" script/release
}
# The changes, called through expect's "$@".
# shellcheck disable=SC2317
uncommitted() { echo "// changed" >>game/main.cpp; }
# shellcheck disable=SC2317
untracked() { echo "new" >notes.txt; }
# shellcheck disable=SC2317
staged() { echo "// changed" >>game/main.cpp && git add game/main.cpp; }
# shellcheck disable=SC2317
deleted() { git rm --quiet README.md; }
# shellcheck disable=SC2317
noted_ahead() {
  sed -i "0,/^---$/s//---\nVersion: 99.0.0\nDate: 2026-12-23\nDescription:\n- Ahead.\n---/" game/NEWS
  git commit --quiet -am "Notes of 99.0.0, the identity's version left"
}
# shellcheck disable=SC2317
dated_ahead() {
  sed -i "0,/^Date: .*/s//Date: 2099-01-01/" game/NEWS
  git commit --quiet -am "Notes dated ahead"
}
# shellcheck disable=SC2317
unnoted() {
  sed -i "s/^set(GAME_VERSION .*)/set(GAME_VERSION 99.0.0)/" game/Identity.cmake
  git commit --quiet -am "99.0.0 without notes"
}
# shellcheck disable=SC2317
tagged_elsewhere() {
  git tag "v$version"
  echo "changed" >>README.md
  git commit --quiet -am "After the release"
}

expect "an uncommitted change" "the tree has uncommitted changes; commit them, or stash them, first: M game/main.cpp" \
  uncommitted
expect "an untracked file" "the tree has uncommitted changes; commit them, or stash them, first: ?? notes.txt" untracked
expect "a staged change" "the tree has uncommitted changes; commit them, or stash them, first: M game/main.cpp" staged
expect "a deleted file" "the tree has uncommitted changes; commit them, or stash them, first: D README.md" deleted
expect "notes of a version above the identity's" "The version is $version in $clone/game/Identity.cmake (GAME_VERSION), but the newest release in $clone/game/NEWS is 99.0.0" \
  noted_ahead
expect "notes dated ahead of the day" "game/NEWS line $(grep -n -m1 "^Date:" game/NEWS | cut -d: -f1) dates $version 2099-01-01, which is not yet anywhere" dated_ahead
expect "a version without notes" "The version is 99.0.0 in $clone/game/Identity.cmake (GAME_VERSION), but the newest release in $clone/game/NEWS is $version" \
  unnoted
expect "a version tagged on another commit" "the tag v$version already marks another commit" tagged_elsewhere
RELEASE_TAG=v99.0.0 expect "started by another version's tag" \
  "started by the tag v99.0.0, but the tree's version is $version (tag v$version)" true

# A release that fails leaves the folder of the one before as it was: a
# signing key gpg does not hold is refused before anything is built, and a
# build that fails stops before the folder is touched.
name=$(cmake -P kit/ship/cmake/Identity.cmake | sed -n 's/^NAME=//p')
before=$work/before
mkdir -p "$before"
echo "the last good release" >"$before/SHA256SUMS"
echo "its signature" >"$before/SHA256SUMS.asc"
# shellcheck disable=SC2317
last_release_in_place() {
  rm -rf "dist/$name-$version"
  mkdir -p dist
  cp -r "$before" "dist/$name-$version"
}
# shellcheck disable=SC2317
a_build_that_fails() {
  last_release_in_place
  echo "#error a fault of the build" >>game/main.cpp
  git commit --quiet -am "A fault of the build"
}
RELEASE_SIGNING_KEY=no-such-key@example.org expect "a signing key gpg does not hold" \
  "RELEASE_SIGNING_KEY names \"no-such-key@example.org\", which cannot sign: gpg holds no key of that name" last_release_in_place
outcome "the folder after the refused key" pass "" diff -r "$before" "dist/$name-$version"
expect "a build that fails" "a fault of the build" a_build_that_fails
outcome "the folder after the failed build" pass "" diff -r "$before" "dist/$name-$version"
outcome "no folder aside after the failed build" fail "" test -e "dist/$name-$version.partial"

# The release's check of its folder's files, on a folder of faults: a
# package of another version whose copyright lacks the licence's lines, a
# zip whose readme lacks them, a web zip whose page is in a folder, notes of
# another release, a file that is no
# artifact, the other artifacts missing.
source script/lib.sh
deb=$(artifact_path deb)
zip=$(artifact_path windows-zip)
installer=$(artifact_path windows-installer)
web=$(artifact_path web)
archive=$(artifact_path source)
deb=${deb##*/} zip=${zip##*/} installer=${installer##*/} web=${web##*/} archive=${archive##*/}
native=$(dpkg --print-architecture)
faulty=$work/faulty
mkdir -p "$faulty/deb/DEBIAN" "$faulty/deb/usr/share/doc/$name" "$faulty/zip/$name" "$faulty/release"
printf 'Package: %s\nVersion: 0.0.1-1\nArchitecture: %s\nMaintainer: A <a@example.org>\nDescription: a fixture\n' \
  "$name" "$native" >"$faulty/deb/DEBIAN/control"
echo "Copyright: 2026 Someone else" >"$faulty/deb/usr/share/doc/$name/copyright"
printf '%s (0.0.1-1) unstable; urgency=medium\n\n  * A fixture.\n\n -- A <a@example.org>  Thu, 01 Jan 2026 00:00:00 +0000\n' \
  "$name" | gzip -9n >"$faulty/deb/usr/share/doc/$name/changelog.Debian.gz"
dpkg-deb --root-owner-group -b "$faulty/deb" "$faulty/release/$deb" >/dev/null
echo "Another readme" >"$faulty/zip/$name/README.txt"
(cd "$faulty/zip" && cmake -E tar cf "$faulty/release/$zip" --format=zip "$name")
echo "# Another game 0.0.1" >"$faulty/release/RELEASE-NOTES.md"
mkdir -p "$faulty/web/$name"
echo "<!doctype html>" >"$faulty/web/$name/index.html"
(cd "$faulty/web" && cmake -E tar cf "$faulty/release/$web" --format=zip "$name")
echo "stray" >"$faulty/release/notes.txt"
# Named relative to where it is run from, as script/release names its folder.
said=$(cd "$faulty" && "$clone/script/check-release" release 2>&1) && status=0 || status=$?
license_line=$(grep -m1 '^Copyright ' LICENSE)
title=$(cmake -P kit/ship/cmake/Identity.cmake | sed -n 's/^TITLE=//p')
for fault in "$deb fails lintian" \
  "$deb's copyright file lacks the line \"${license_line#Copyright (c) }\"" \
  "$deb's changelog begins with 0.0.1-1, not $version-1" \
  "$zip's README.txt lacks the line \"$license_line\"" \
  "$zip's README.txt lacks the line \"What is new in $version\"" \
  "RELEASE-NOTES.md begins \"# Another game 0.0.1\", not \"# $title $version\"" \
  "$web holds no index.html at its root" \
  "notes.txt is no artifact of $name $version" "$installer is missing" \
  "$archive is missing"; do
  if [[ $status -eq 0 || $said != *"$fault"* ]]; then
    echo "FAIL: the release's check of its folder: expected it to fail saying \"$fault\"; exited $status saying:"
    echo "$said"
    failed=1
  else
    echo "ok: the release's check of its folder: $fault"
  fi
done

# lintian's warnings fail a package as its errors do: one of warnings alone.
mkdir -p "$faulty/warned/DEBIAN" "$faulty/warned/usr/share/doc/fixture"
printf 'Package: fixture\nVersion: 1.0-1\nArchitecture: all\nMaintainer: A B <a@example.org>\nSection: games\nPriority: optional\nDescription: a fixture\n A package with nothing in it.\n' \
  >"$faulty/warned/DEBIAN/control"
printf 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n\nFiles: *\nCopyright: 2026 A B\nLicense: MIT\n Permission is granted.\n' \
  >"$faulty/warned/usr/share/doc/fixture/copyright"
printf 'fixture (1.0-1) unstable; urgency=medium\n\n  * A fixture. (Closes: #1)\n\n -- A B <a@example.org>  Thu, 01 Jan 2026 00:00:00 +0000\n' |
  gzip -9n >"$faulty/warned/usr/share/doc/fixture/changelog.Debian.gz"
dpkg-deb --root-owner-group -b "$faulty/warned" "$faulty/warned.deb" >/dev/null
outcome "a package lintian only warns of" fail "W: fixture: empty-binary-package" lint_deb "$faulty/warned.deb"

# The checksums and the signature.
folder=$work/release
mkdir -p "$folder"
echo "a package" >"$folder/a_1.0-1_amd64.deb"
echo "the notes" >"$folder/RELEASE-NOTES.md"
unset RELEASE_SIGNING_KEY
write_sums "$folder" >/dev/null
outcome "sha256sum -c accepts SHA256SUMS" pass "" sh -c "cd '$folder' && sha256sum -c --strict SHA256SUMS"
outcome "SHA256SUMS names every other file" pass "" \
  sh -c "cd '$folder' && test \"\$(cut -c67- SHA256SUMS | paste -sd ' ')\" = 'RELEASE-NOTES.md a_1.0-1_amd64.deb'"
outcome "nothing is signed with no key named" fail "" test -e "$folder/SHA256SUMS.asc"

GNUPGHOME=$(mktemp -d)
export GNUPGHOME
trap 'gpgconf --kill gpg-agent 2>/dev/null || true; rm -rf "$GNUPGHOME"' EXIT
gpg --batch --passphrase '' --quick-gen-key "Release test <release-test@example.org>" ed25519 sign never \
  >"$work/gpg.log" 2>&1 || { cat "$work/gpg.log"; exit 1; }
RELEASE_SIGNING_KEY=$(gpg --batch --quiet --with-colons --list-secret-keys | awk -F: '$1 == "fpr" { print $10; exit }')
gpg --batch --quiet --export "$RELEASE_SIGNING_KEY" >"$work/key.gpg"

# Keys gpg holds but cannot sign with are refused before anything is built,
# naming the key and why: one that expired (made a year ago, for a day), one
# revoked, one of which only the public half is here.
make_key() {
  gpg --batch --passphrase '' "${@:2}" --quick-gen-key "$1 <$1@example.org>" ed25519 sign "${expiry:-never}" \
    >>"$work/gpg.log" 2>&1 || { cat "$work/gpg.log"; exit 1; }
}
expiry=1d make_key expired --faked-system-time "$(date -u -d '1 year ago' +%Y%m%dT%H%M%S)"
make_key revoked
revoked=$(gpg --batch --with-colons --list-keys revoked@example.org 2>>"$work/gpg.log" | awk -F: '$1 == "fpr" { print $10; exit }')
sed 's/^:-----BEGIN/-----BEGIN/' "$GNUPGHOME/openpgp-revocs.d/$revoked.rev" | gpg --batch --quiet --import 2>>"$work/gpg.log"
make_key public-only
gpg --batch --quiet --export public-only@example.org >"$work/public-only.gpg"
gpg --batch --yes --delete-secret-and-public-keys \
  "$(gpg --batch --with-colons --list-keys public-only@example.org 2>>"$work/gpg.log" | awk -F: '$1 == "fpr" { print $10; exit }')" 2>>"$work/gpg.log"
gpg --batch --quiet --import "$work/public-only.gpg" 2>>"$work/gpg.log"
for row in "expired|the key expired on" "revoked|the key is revoked" \
  "public-only|gpg holds only its public part here, not the secret part that signs"; do
  IFS='|' read -r key reason <<<"$row"
  RELEASE_SIGNING_KEY=$key@example.org expect "a signing key that is $key" \
    "RELEASE_SIGNING_KEY names \"$key@example.org\", which cannot sign: $reason" last_release_in_place
  outcome "the folder after the $key key" pass "" diff -r "$before" "dist/$name-$version"
done
# A host's release (RELEASE_TAG) fetches the tag from origin itself, for its
# message; where the key is committed, one whose tag holds no signature is
# refused before anything is built.
# shellcheck disable=SC2317
tagged_unsigned_on_origin() {
  cp "$work/key.gpg" game/release-key.gpg
  git add game/release-key.gpg
  git commit --quiet -m "The release key"
  git tag "v$version"
  rm -rf "$work/origin.git"
  git clone --quiet --bare . "$work/origin.git"
  git remote set-url origin "$work/origin.git" 2>/dev/null || git remote add origin "$work/origin.git"
}
RELEASE_TAG=v$version expect "a host's release whose tag holds no signature, with the key committed" \
  "game/release-key.gpg is committed, so the release must be signed, but the tag v$version holds no signature" \
  tagged_unsigned_on_origin
git checkout --quiet --detach --force "$snapshot"
RELEASE_SIGNING_KEY=$RELEASE_SIGNING_KEY write_sums "$folder" >/dev/null
outcome "gpgv accepts SHA256SUMS.asc" pass "" gpgv --keyring "$work/key.gpg" "$folder/SHA256SUMS.asc" "$folder/SHA256SUMS"
outcome "the signed SHA256SUMS still checks" pass "" sh -c "cd '$folder' && sha256sum -c --strict SHA256SUMS"
# The signature a developer puts in the tag, on the host's CI: taken when it
# verifies the sums built there with the committed key, refused when they differ.
cp "$work/key.gpg" game/release-key.gpg
mv "$folder/SHA256SUMS.asc" "$work/developers.asc"
git tag -a v99.1.0 -F "$work/developers.asc" HEAD
outcome "the tag's signature of the same sums" pass "verified with game/release-key.gpg" sign_from_tag "$folder" v99.1.0
outcome "the tag's signature is the folder's" pass "" gpgv --keyring "$work/key.gpg" "$folder/SHA256SUMS.asc" "$folder/SHA256SUMS"
rm "$folder/SHA256SUMS.asc"
echo "other bytes" >"$folder/RELEASE-NOTES.md"
write_sums "$folder" >/dev/null
outcome "the tag's signature of other sums" fail "the signature in the tag v99.1.0 does not verify the SHA256SUMS of this build" \
  sign_from_tag "$folder" v99.1.0
outcome "nothing is signed with other sums" fail "" test -e "$folder/SHA256SUMS.asc"
rm game/release-key.gpg
outcome "a tag's signature without the key" fail "there is no game/release-key.gpg to check it with" \
  sign_from_tag "$folder" v99.1.0
git tag -a v99.2.0 -m "Version 99.2.0" HEAD
outcome "a tag without a signature" pass "" sign_from_tag "$folder" v99.2.0
RELEASE_SIGNING_KEY=$RELEASE_SIGNING_KEY write_sums "$folder" >/dev/null
echo "changed" >>"$folder/a_1.0-1_amd64.deb"
outcome "sha256sum -c catches a changed file" fail "" sh -c "cd '$folder' && sha256sum -c --strict SHA256SUMS"
echo "0000" >>"$folder/SHA256SUMS"
outcome "gpgv catches a changed SHA256SUMS" fail "" gpgv --keyring "$work/key.gpg" "$folder/SHA256SUMS.asc" "$folder/SHA256SUMS"

cd /
rm -rf "$work"
exit "$failed"
