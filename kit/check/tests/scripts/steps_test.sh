#!/usr/bin/env bash
# script/test's steps, in a clone whose steps are stand-ins that note their
# calls (bootstrap refusing the rows it is told to, as apt does when an
# archive no longer carries an architecture): a row that cannot be installed
# is named, every other step runs without it, and the end fails naming it.
#   steps_test.sh SOURCE WORK
set -euo pipefail
source=$1 work=$2
source "$source/kit/check/tests/scripts/clone.sh"
rm -rf "$work"
mkdir -p "$work/bin"
clone_work_tree "$source" "$work/clone"
mapfile -t rows < <(cd "$work/clone" && source script/lib.sh && architecture_names)
[[ ${#rows[@]} -ge 2 ]] || { echo "FAIL: kit/ship/cmake/architectures.txt has fewer than two rows: ${rows[*]}"; exit 1; }

# Each step notes its call; bootstrap refuses the rows in $REFUSED, a step
# named in $FAILING fails.
stand_in() {
  cat >"$1" <<'STAND_IN'
#!/usr/bin/env bash
call="$(basename "$0") $*"
echo "$call" >>"$CALLS"
for row in $REFUSED; do
  if [[ $call == "bootstrap $row" ]]; then
    echo "E: Unable to correct problems, you have held broken packages."
    exit 1
  fi
done
[[ $call != "$FAILING"* || -z $FAILING ]] || exit 1
STAND_IN
  chmod +x "$1"
}
for step in bootstrap windows web cross build lint; do
  stand_in "$work/clone/script/$step"
done
stand_in "$work/bin/ctest"

first=${rows[0]} last=${rows[-1]}
# refused rows | failing step | expected status | words the output must hold, in order | rows cross-built
cases=(
  "||0||${rows[*]}"
  "$last||1|the $last row cannot be installed.*every step passed but the rows $last did not run|${rows[*]::${#rows[@]}-1}"
  "|web|1|the web build failed, so these did not run: the $first package|"
  "$first $last|lint|1|the $first row cannot be installed.*the $last row cannot be installed.*the linters failed, so these did not run: the suite in build/.*nor did the rows $first $last|${rows[*]:1:${#rows[@]}-2}"
)
failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r refused failing expected pattern built <<<"$row"
  : >"$work/calls"
  seen=$(cd "$work/clone" && PATH=$work/bin:$PATH CALLS=$work/calls REFUSED=$refused FAILING=$failing script/test 2>&1 &&
    echo "exit 0" || echo "exit $?")
  crossed=$(sed -n 's/^cross //p' "$work/calls" | paste -sd' ')
  what="rows refused: ${refused:-none}, step failing: ${failing:-none}"
  if [[ $seen != *"exit $expected" ]] || ! tr '\n' ' ' <<<"$seen" | grep -Eq "$pattern" || [[ $crossed != "$built" ]]; then
    echo "FAIL: $what: expected exit $expected, words matching \"$pattern\", cross builds of \"$built\";" \
      "saw cross builds of \"$crossed\", and:"
    echo "$seen"
    failed=1
  elif [[ -z $failing ]] && ! grep -q "^build sanitize" "$work/calls"; then
    echo "FAIL: $what: the sanitizer build did not run; the calls were:"
    cat "$work/calls"
    failed=1
  else
    echo "ok: $what"
  fi
done
exit $failed
