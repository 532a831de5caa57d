#!/usr/bin/env bash
# script/release run to its end, twice, in a clone of the work tree whose
# path holds a space and letters beyond ASCII, every artifact built there
# (the web zip and the piuparts run included). First as a developer runs it,
# signing with a throwaway key whose public half is committed: it passes its
# own check of the folder, SHA256SUMS checks and its signature verifies, and
# every path it prints is there once it ends. Then as the host's CI runs it
# for the tag the developer pushed with that signature, the tag fetched as
# actions/checkout fetches it (its commit alone, as a tag without its
# message): the release fetches the tag itself, and its SHA256SUMS.asc is
# the tag's and verifies. The second release replaces the first's folder,
# leaving one, with the same sums.
#   release_to_its_end_test.sh SOURCE WORK
set -euo pipefail
source=$1 work=$2
unset RELEASE_TAG RELEASE_SIGNING_KEY SOURCE_DATE_EPOCH

rm -rf "$work"
clone="$work/a path, ñ/clone"
source "$source/kit/check/tests/scripts/clone.sh"
clone_work_tree "$source" "$clone"
source "$source/kit/check/tests/scripts/outcome.sh"
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.org GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.org
# What the builds would make again and no artifact differs by: the static
# freeglut of script/windows, and piuparts' clean Debian, kept beside WORK.
[[ ! -d $source/build-windows/freeglut ]] || { mkdir -p "$clone/build-windows" && cp -a "$source/build-windows/freeglut" "$clone/build-windows/"; }
base=$(dirname "$work")/piuparts-base.tgz
[[ ! -f $base ]] || { mkdir -p "$clone/build-package/piuparts" && cp "$base" "$clone/build-package/piuparts/base.tgz"; }

GNUPGHOME=$(mktemp -d)
export GNUPGHOME
trap 'gpgconf --kill gpg-agent 2>/dev/null || true; rm -rf "$GNUPGHOME"' EXIT
gpg --batch --passphrase '' --quick-gen-key "Release test <release-test@example.org>" ed25519 sign never \
  >"$work/gpg.log" 2>&1 || { cat "$work/gpg.log"; exit 1; }
key=$(gpg --batch --with-colons --list-secret-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
cd "$clone"
gpg --batch --export "$key" >game/release-key.gpg
git add game/release-key.gpg
git commit --quiet -m "The release key"
name=$(cmake -P kit/ship/cmake/Identity.cmake | sed -n "s/^NAME=//p")
version=$(cmake -P kit/ship/cmake/Identity.cmake | sed -n "s/^VERSION=//p")
dist=dist/$name-$version

# released WHAT: what script/release said has ended well, with every path
# it named there; the paths printed are the clone's or relative to it.
released() {
  local what=$1 said=$work/$2.log status=0 path missing=()
  shift 2
  env "$@" script/release >"$said" 2>&1 || status=$?
  if [[ $status -ne 0 ]]; then
    echo "FAIL: $what: script/release exited $status saying:"
    cat "$said"
    failed=1
    return 1
  fi
  while IFS= read -r path; do
    path=${path%.}
    [[ -e $path ]] || missing+=("$path")
  done < <(sed "s|$clone/||g" "$said" | grep -oE '(^|[ (])(dist|build[^/ ]*)/[^ ,;:()"]*' | sed 's/^[ (]//' | sort -u)
  if [[ ${#missing[@]} -gt 0 ]]; then
    echo "FAIL: $what: script/release named paths that are not there once it ended: ${missing[*]}; it said:"
    cat "$said"
    failed=1
  else
    echo "ok: $what"
  fi
}
signed() {
  outcome "$1: SHA256SUMS checks" pass "" sh -c "cd '$dist' && sha256sum -c --strict SHA256SUMS"
  outcome "$1: its signature verifies" pass "Good signature" \
    gpgv --keyring "$clone/game/release-key.gpg" "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS"
  outcome "$1: its folder passes the release's check" pass "holds every artifact of $name $version, checked" \
    script/check-release "$dist"
  # shellcheck disable=SC2016 # the inner shell's arguments
  outcome "$1: one folder in dist/" pass "$name-$version" sh -c 'ls dist && test "$(ls dist)" = "$1"' sh "$name-$version"
}

released "the developer's release, signed" developer RELEASE_SIGNING_KEY="$key"
[[ -f $base ]] || cp build-package/piuparts/base.tgz "$base"
signed "the developer's release"
cp "$dist/SHA256SUMS" "$work/developers-sums"
echo "left by the first release" >"$dist/stale.txt"

# The developer tags the commit with the signature and pushes the tag; the
# host's checkout fetches it as actions/checkout does: its commit alone,
# shallow, into refs/tags, so the tag has no message of its own.
tag=v$version
commit=$(git rev-parse HEAD)
git tag -a "$tag" -F "$dist/SHA256SUMS.asc" HEAD
git clone --quiet --bare . "$work/origin.git"
git tag -d "$tag" >/dev/null
git remote set-url origin "file://$work/origin.git"
git fetch --quiet --no-tags --prune --no-recurse-submodules --depth=1 origin "+$commit:refs/tags/$tag"
outcome "the checkout's tag is its commit alone" pass "commit" git cat-file -t "$tag"

released "the host's release of the tag" host RELEASE_TAG="$tag"
outcome "the host's release takes the tag's signature" pass "the tag $tag's signature, verified with game/release-key.gpg" \
  cat "$work/host.log"
signed "the host's release"
outcome "the host's release replaced the first's folder" fail "" test -e "$dist/stale.txt"
outcome "the host's sums are the developer's" pass "" cmp "$work/developers-sums" "$dist/SHA256SUMS"

cd /
rm -rf "$work"
exit "$failed"
