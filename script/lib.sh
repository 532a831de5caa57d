# Shared by the scripts, sourced from the project's root: quiet steps, the
# project's version, its tables (the cross builds' architectures, the
# display servers, the artifacts of a release), and the Debian packages' build.

# Runs a command with its output in LOG, shown only when it fails, which ends the script.
#   quietly LOG COMMAND [ARG...]
quietly() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    cat "$log"
    exit 1
  fi
}

# A field of the project's identity (game/Identity.cmake): NAME, TITLE, VERSION, ...
#   identity FIELD
identity() {
  local fields line
  # Identity.cmake's own refusals (a title the window cannot show) stop the script.
  fields=$(cmake -P "$(dirname "${BASH_SOURCE[0]}")/../kit/ship/cmake/Identity.cmake") || exit 1
  line=$(grep "^$1=" <<<"$fields") || {
    echo "no $1 in game/Identity.cmake" >&2
    exit 1
  }
  echo "${line#*=}"
}

# The rows of a table of the project's (kit/ship/cmake/architectures.txt),
# the one reader of the tables, which the build calls too (kit/ship/cmake/Rows.cmake);
# here without cmake, which script/bootstrap may be about to install: a row a
# line, "|" between fields, "#" comments; printed a line each, "field|field|...",
# spaces around the fields trimmed. A row without one non-empty field for
# each one named fails, naming its line.
#   table_rows FILE "first | second | ..."    FILE relative to the project's root, or absolute
table_rows() {
  local file=$1 fields=$2 number=0 line row bars path=$1
  [[ $file == /* ]] || path=$(dirname "${BASH_SOURCE[0]}")/../$file
  bars=${fields//[^|]/}
  while IFS= read -r line; do
    number=$((number + 1))
    [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
    row=$(sed 's/[[:space:]]*|[[:space:]]*/|/g; s/^[[:space:]]*//; s/[[:space:]]*$//' <<<"$line")
    if [[ ${row//[^|]/} != "$bars" || $row =~ (^|\|)(\||$) ]]; then
      echo "$file:$number: a row of $((${#bars} + 1)) fields ($fields), not \"$line\"" >&2
      return 1
    fi
    echo "$row"
  done <"$path"
}

# The cross builds' architectures, a line each: "name|triplet|multiarch|qemu|machine|systems".
architectures() {
  table_rows kit/ship/cmake/architectures.txt "name | triplet | multiarch | qemu | ELF machine | systems"
}

# Their names, Debian's, one a line.
architecture_names() {
  local rows
  rows=$(architectures) || return 1
  cut -d'|' -f1 <<<"$rows"
}

# The row of the architecture NAME, as architectures prints it, for the
# scripts and the build (kit/ship/cmake/Architectures.cmake), or fails naming
# the architectures there are.
#   architecture_row NAME
architecture_row() {
  local rows row
  rows=$(architectures) || return 1
  while IFS= read -r row; do
    [[ ${row%%|*} != "$1" ]] || { echo "$row"; return 0; }
  done <<<"$rows"
  echo "no row for the architecture $1 in kit/ship/cmake/architectures.txt: its rows are $(cut -d'|' -f1 <<<"$rows" | paste -sd' ')" >&2
  return 1
}

# Sets triplet, multiarch, qemu, machine and systems from that row.
#   architecture NAME
architecture() {
  local row
  row=$(architecture_row "$1") || return 1
  IFS='|' read -r _ triplet multiarch qemu machine systems <<<"$row"
}

# The display servers' rows (kit/check/harness/display_servers.txt, or FILE),
# as table_rows prints them, for the scripts and the build
# (kit/ship/cmake/DisplayServers.cmake); a row whose programs and packages do not
# pair up, or of another tier than run or test, fails, naming it.
#   display_server_rows [FILE]
display_server_rows() {
  local file=${1:-kit/check/harness/display_servers.txt} rows name class programs packages tier
  rows=$(table_rows "$file" "name | class | programs | Debian packages | tier") || return 1
  while IFS='|' read -r name class programs packages tier; do
    read -ra programs <<<"$programs"
    read -ra packages <<<"$packages"
    if [[ ${#programs[@]} -ne ${#packages[@]} ]]; then
      echo "$file: the display server $name's programs (${programs[*]}) and Debian packages (${packages[*]})" \
        "do not pair up, a package for each program (several joined by +)" >&2
      return 1
    fi
    if [[ $tier != run && $tier != test ]]; then
      echo "$file: the display server $name is needed by the tier \"$tier\", not run or test" >&2
      return 1
    fi
  done <<<"$rows"
  echo "$rows"
}

# The Debian packages of the display servers that TIER needs (run or test).
#   display_server_packages TIER
display_server_packages() {
  local rows name class programs packages tier
  rows=$(display_server_rows) || return 1
  while IFS='|' read -r name class programs packages tier; do
    [[ $tier != "$1" ]] || echo "${packages//+/ }"
  done <<<"$rows"
}

# What every artifact is built from, as git pathspecs, a line each: the game
# (game/), the kit's room that builds and ships it (kit/ship/), the scripts
# and the root's own files but the README; not the kit's checking and
# measuring rooms (kit/check/, kit/bench/), the docs nor the host's CI.
artifact_inputs() {
  printf '%s\n' game kit/ship script ':(glob)*' ':(exclude,glob)*.md'
}

# Prints the path of an artifact a step just made, or fails naming what was expected.
#   artifact STEP PATH
artifact() {
  if [[ ! -f $2 ]]; then
    echo "$1: expected $2, which the build did not make" >&2
    exit 1
  fi
  echo "$1: $2"
}

# The artifacts of a release (kit/ship/packaging/artifacts.txt), a line each,
# "name|command|file|line", their fields filled in for this version and
# machine, a row naming @ARCH@ once for each architecture; FILE from the
# project's root.
artifacts() {
  local rows arch_rows name version native row arch triplet multiarch qemu machine systems
  rows=$(table_rows kit/ship/packaging/artifacts.txt "name | made by | file | release notes' line") || return 1
  arch_rows=$(architectures) || return 1
  name=$(identity NAME) || return 1
  version=$(identity VERSION) || return 1
  native=$(dpkg --print-architecture)
  while IFS= read -r row; do
    row=${row//@NAME@/"$name"}
    row=${row//@VERSION@/"$version"}
    row=${row//@NATIVE@/"$native"}
    if [[ $row != *@ARCH@* ]]; then
      artifact_row "$row"
      continue
    fi
    while IFS='|' read -r arch triplet multiarch qemu machine systems; do
      local filled=${row//@ARCH@/"$arch"}
      artifact_row "${filled//@SYSTEMS@/"$systems"}"
    done <<<"$arch_rows"
  done <<<"$rows"
}

# One row of the table with its @FILE@ filled in.
artifact_row() {
  local file
  file=$(cut -d'|' -f3 <<<"$1")
  echo "${1//@FILE@/"${file##*/}"}"
}

# The row of the artifact NAME (deb, deb-arm64, web, ...), filled in as
# artifacts prints it, or fails naming the rows.
#   artifact_named NAME
artifact_named() {
  local rows row
  rows=$(artifacts) || return 1
  while IFS= read -r row; do
    [[ ${row%%|*} != "$1" ]] || { echo "$row"; return 0; }
  done <<<"$rows"
  echo "no artifact $1 in kit/ship/packaging/artifacts.txt: its artifacts are $(cut -d'|' -f1 <<<"$rows" | paste -sd' ')" >&2
  return 1
}

# The file of the artifact NAME, with the project's root before it.
#   artifact_path NAME
artifact_path() {
  local row
  row=$(artifact_named "$1") || return 1
  echo "$PWD/$(cut -d'|' -f3 <<<"$row")"
}

# The command that makes the artifact NAME, from the project's root.
#   artifact_command NAME
artifact_command() {
  local row
  row=$(artifact_named "$1") || return 1
  cut -d'|' -f2 <<<"$row"
}

# The tree's commit, which the artifacts are stamped with. In a clone (the
# project's root the top level of a git work tree) it is git's HEAD; anywhere
# else, in an unpacked source archive even inside another project's
# repository, whose commits are not this tree's, it is the one .source-archive
# names, which script/source writes into the archive: "commit SHA", "date
# SECONDS" (its time) and "tree SHA" (its files but that one, as git hashes
# them). Prints clone or archive, or fails saying why neither.
tree_kind() {
  local tree_root top said
  tree_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
  if ! command -v git >/dev/null; then
    echo "git is not installed, which reads the tree's commit (Debian: git; script/bootstrap package installs it)" >&2
    return 1
  fi
  if top=$(git -C "$tree_root" rev-parse --show-toplevel 2>&1) && [[ $(cd "$top" && pwd -P) == "$tree_root" ]]; then
    echo clone
  elif [[ -f $tree_root/.source-archive ]]; then
    echo archive
  else
    # git's own words, where it refused a repository (one another user owns, say).
    [[ $top == *"dubious ownership"* ]] && said=" (git said: ${top%%$'\n'*})" || said=
    echo "$tree_root is neither a git clone of the project nor its source archive unpacked (no .source-archive)$said:" \
      "clone it, or unpack the archive of a release, and build there" >&2
    return 1
  fi
}

# A field of .source-archive (commit, date, tree).
#   archive_field FIELD
archive_field() {
  local value
  value=$(sed -n "s/^$1 //p" "$(dirname "${BASH_SOURCE[0]}")/../.source-archive")
  if [[ -z $value ]]; then
    echo ".source-archive has no \"$1\" line: it is not one that script/source wrote" >&2
    return 1
  fi
  echo "$value"
}

# git on the tree's files: in a clone its own repository; elsewhere a
# repository of the scripts' own in build/tree.git, which never touches a
# repository around the tree, and reads no ignore list but the tree's.
#   tree_git ARG...
tree_git() {
  local tree_root kind
  tree_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  kind=$(tree_kind 2>/dev/null) || kind=none
  if [[ $kind == clone ]]; then
    git -C "$tree_root" "$@"
    return
  fi
  local store=$tree_root/build/tree.git
  if [[ ! -d $store ]]; then
    # Made aside and moved in place, as scripts run side by side may make it at once.
    local fresh
    mkdir -p "$tree_root/build"
    fresh=$(mktemp -d "$tree_root/build/tree.git.XXXXXX")
    git init --quiet --bare "$fresh"
    mv -T "$fresh" "$store" 2>/dev/null || rm -rf "$fresh"
  fi
  git -C "$tree_root" -c core.excludesFile=/dev/null --git-dir="$store" --work-tree="$tree_root" "$@"
}

# The tree of COMMIT's files but .source-archive, as that file names it.
#   files_tree COMMIT
files_tree() {
  tree_git ls-tree "$1^{tree}" | { grep -v $'\t.source-archive$' || true; } | tree_git mktree
}

# Whether COMMIT, a snapshot of an unpacked source archive, holds the
# archive's files as they came.
#   archive_pristine COMMIT
archive_pristine() {
  [[ $(files_tree "$1") == "$(archive_field tree)" ]]
}

# The tree's commit (its full SHA) and its time in seconds since 1970.
tree_commit() {
  local kind
  kind=$(tree_kind) || return 1
  if [[ $kind == clone ]]; then tree_git rev-parse HEAD; else archive_field commit; fi
}
tree_date() {
  local kind
  kind=$(tree_kind) || return 1
  if [[ $kind == clone ]]; then tree_git log -1 --format=%ct; else archive_field date; fi
}

# Sets what a build of the artifacts reads from the builder's machine to the
# same on every machine: SOURCE_DATE_EPOCH, for every time stored, from the
# tree's commit unless the caller set it (a distribution sets its own, from
# its changelog); umask 022, for the modes of the files that the build
# makes itself (the members of a .deb); and the locale C.UTF-8, in which
# CPack's archives read a path holding a letter beyond ASCII (in C they cannot).
reproducibly() {
  if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    SOURCE_DATE_EPOCH=$(tree_date) || exit 1
  elif [[ ! $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]]; then
    echo "SOURCE_DATE_EPOCH is \"$SOURCE_DATE_EPOCH\", not a time in whole seconds since 1970 (date +%s):" \
      "set it to one, or unset it to take the commit's" >&2
    exit 1
  fi
  export SOURCE_DATE_EPOCH LC_ALL=C.UTF-8
  umask 022
}

# Builds a Debian package reproducibly with a CMake workflow preset
# (reproducibly, build paths mapped out by the preset),
# records the work tree it was built from beside it (script/snapshot), checks
# it with lintian and prints its path, ARTIFACT's (kit/ship/packaging/artifacts.txt);
# PACKAGE is then that path.
#   build_deb PRESET FOLDER ARTIFACT
build_deb() {
  local preset=$1 folder=$2 artifact=$3
  reproducibly
  mkdir -p "$folder"
  echo "$preset: cmake --workflow --preset $preset (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH), log in $folder/$preset.log"
  quietly "$folder/$preset.log" cmake --workflow --preset "$preset"
  PACKAGE=$(artifact_path "$artifact") || exit 1
  artifact "$preset" "$PACKAGE" >/dev/null
  script/snapshot >"$folder/package/source-commit"
  echo "$preset: lintian"
  lint_deb "$PACKAGE" || exit 1
  echo "$preset: $PACKAGE"
}

# Checks a Debian package with lintian, failing on any error or warning.
#   lint_deb DEB
lint_deb() {
  # As root (CI, containers) lintian warns that unpacking a package as root is
  # a risk; this one was just built here.
  local as_root=()
  [[ $EUID -eq 0 ]] && as_root=(--allow-root)
  # Its index of the ELF files stays behind in TMPDIR (lintian 2.116): a
  # folder of its own, removed after. Not in the build's folder, whose path
  # may hold a space or a letter beyond ASCII, where lintian 2.116 fails to
  # read what it unpacked.
  local lintian_tmp status=0
  lintian_tmp=$(mktemp -d)
  TMPDIR=$lintian_tmp lintian --fail-on error,warning "${as_root[@]}" "$1" || status=$?
  rm -rf "$lintian_tmp"
  return "$status"
}

# The message of the tag TAG, when it holds a signature (a developer's
# SHA256SUMS.asc); fails when it holds none.
#   tag_signature TAG
tag_signature() {
  local message
  message=$(git tag -l --format='%(contents)' "$1")
  [[ $message == *"-----BEGIN PGP SIGNATURE-----"* ]] && printf '%s\n' "$message"
}

# On the host's CI: the signature a developer put in the message of the tag
# TAG (git tag -a TAG -F SHA256SUMS.asc, from their own script/release)
# becomes DIR/SHA256SUMS.asc, once it verifies DIR/SHA256SUMS with the
# public key of game/release-key.gpg, so that the signature uploaded is
# one of the sums uploaded; prints what it took. A tag without a signature
# leaves DIR unsigned (script/release refuses one where the key is committed).
#   sign_from_tag DIR TAG
sign_from_tag() {
  local dir=$1 tag=$2 message key=game/release-key.gpg
  message=$(tag_signature "$tag") || return 0
  if [[ ! -f $key ]]; then
    echo "release: the tag $tag holds a signature, but there is no $key to check it with:" \
      "commit your public key (gpg --export KEYID >$key)" >&2
    return 1
  fi
  printf '%s\n' "$message" >"$dir/SHA256SUMS.asc"
  if ! gpgv --keyring "$PWD/$key" "$dir/SHA256SUMS.asc" "$dir/SHA256SUMS" >"$dir/gpgv.log" 2>&1; then
    echo "release: the signature in the tag $tag does not verify the SHA256SUMS of this build: the files built" \
      "here differ from the ones you signed (compare the two SHA256SUMS), or $key is not the signing key." \
      "gpgv said: $(cat "$dir/gpgv.log")" >&2
    rm -f "$dir/SHA256SUMS.asc" "$dir/gpgv.log"
    return 1
  fi
  rm -f "$dir/gpgv.log"
  echo "the tag $tag's signature, verified with $key"
}

# Whether gpg can sign with KEY, tried on a signature of nothing; if not,
# says why, naming the key and gpg's reason: expired, revoked, no secret
# part here, unknown.
#   signing_key_works KEY
signing_key_works() {
  local key=$1 said validity public secret reason
  said=$(gpg --batch --yes --armor --detach-sign --local-user "$key" --output /dev/null /dev/null 2>&1) && return 0
  public=$(gpg --batch --with-colons --list-keys -- "$key" 2>/dev/null | grep -m1 '^pub:') || true
  secret=$(gpg --batch --with-colons --list-secret-keys -- "$key" 2>/dev/null | grep -m1 '^sec:') || true
  validity=$(cut -d: -f2 <<<"$public")
  if [[ -z $public && -z $secret ]]; then
    reason="gpg holds no key of that name (gpg --list-secret-keys lists those it holds)"
  elif [[ $validity == e ]]; then
    reason="the key expired on $(date -u -d "@$(cut -d: -f7 <<<"$public")" +%F); extend it (gpg --quick-set-expire) or name another"
  elif [[ $validity == r ]]; then
    reason="the key is revoked; name another"
  elif [[ -z $secret || $(cut -d: -f15 <<<"$secret") == "#" ]]; then
    reason="gpg holds only its public part here, not the secret part that signs; import it (gpg --import) or name another"
  elif [[ $(cut -d: -f12 <<<"$public") != *S* ]]; then
    reason="it has no usable key for signing (its signing subkeys expired or revoked)"
  else
    reason="gpg could not sign with it"
  fi
  echo "release: RELEASE_SIGNING_KEY names \"$key\", which cannot sign: $reason. gpg said: $(tail -1 <<<"$said")" >&2
  return 1
}

# Writes DIR/SHA256SUMS, the checksums of every other file in DIR, which
# "sha256sum -c SHA256SUMS" checks there; with RELEASE_SIGNING_KEY naming a
# GnuPG key, also SHA256SUMS.asc, the key's detached signature of it. Prints
# nothing: the folder is the release's only once it is moved in place.
#   write_sums DIR
write_sums() {
  local dir=$1
  rm -f "$dir/SHA256SUMS" "$dir/SHA256SUMS.asc"
  local files
  files=$(cd "$dir" && LC_ALL=C find . -maxdepth 1 -type f -printf '%P\n' | LC_ALL=C sort)
  (cd "$dir" && xargs -d '\n' sha256sum -- <<<"$files" >SHA256SUMS)
  if [[ -n ${RELEASE_SIGNING_KEY:-} ]]; then
    gpg --batch --yes --quiet --local-user "$RELEASE_SIGNING_KEY" --armor --detach-sign \
      --output "$dir/SHA256SUMS.asc" "$dir/SHA256SUMS"
  fi
}

# Chromium as the web build is played in: a profile of its own in TMPDIR,
# no first-run pages, WebGL on its software renderer where there is no GPU
# (SwiftShader, without ANGLE's, which takes seconds to start), and, as
# root (CI, containers), without its sandbox, which refuses root.
#   browser ARG...
browser() {
  local profile status=0 as_root=()
  [[ $EUID -ne 0 ]] || as_root=(--no-sandbox)
  profile=$(mktemp -d)
  chromium --user-data-dir="$profile" --no-first-run --no-default-browser-check --enable-unsafe-swiftshader \
    "${as_root[@]}" "$@" || status=$?
  rm -rf "$profile"
  return "$status"
}

# A screenshot of the page at URL in headless Chromium, its viewport
# WIDTHxHEIGHT CSS pixels at SCALE device pixels to one (devicePixelRatio),
# taken once it has drawn (virtual time runs until the page is idle, two
# seconds at most); FLAGs go to Chromium.
#   web_screenshot URL PNG WIDTH HEIGHT SCALE [FLAG...]
web_screenshot() {
  local url=$1 png=$2 width=$3 height=$4 scale=$5
  shift 5
  browser --headless --hide-scrollbars --force-device-scale-factor="$scale" --window-size="$width,$height" \
    --virtual-time-budget=2000 --screenshot="$png" "$@" "$url" >"$png.log" 2>&1 || {
    cat "$png.log" >&2
    return 1
  }
  rm -f "$png.log"
}
