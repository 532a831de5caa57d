# Sourced by the tests that build or release from a copy of the work tree.
# A clone of SOURCE at CLONE, checked out at the commit of SOURCE's work tree
# as it stands (script/snapshot: uncommitted changes included), detached;
# shared, so that a commit no branch holds can be checked out; from an
# unpacked source archive, a clone of the scripts' own repository of its
# files (script/snapshot --repository), its commit dated as the archive's. The scripts
# run in it install nothing (BOOTSTRAP=check): script/test's bootstrap has
# installed what they use, and one that is missing is named at once.
#   clone_work_tree SOURCE CLONE
export BOOTSTRAP=check
clone_work_tree() {
  local source=$1 clone=$2
  local snapshot repository
  snapshot=$("$source/script/snapshot")
  repository=$("$source/script/snapshot" --repository)
  # The scripts' own repository has no branch to clone, only the snapshot's objects.
  git clone --quiet --shared --no-checkout "$repository" "$clone" 2> >(grep -v "cloned an empty repository" >&2)
  git -C "$clone" checkout --quiet --detach "$snapshot"
}
