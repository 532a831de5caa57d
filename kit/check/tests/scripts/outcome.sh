# Sourced by the checkers' tests: one case of a check run on the input it
# exists for. Fails the case (failed=1), showing what was said, unless COMMAND
# passes or fails as expected saying SEEN; line breaks count as spaces, as
# CMake wraps its messages.
#   outcome WHAT pass|fail SEEN COMMAND...
failed=0
outcome() {
  local what=$1 expected=$2 seen=$3
  shift 3
  local out status=0
  out=$("$@" 2>&1) || status=$?
  if { [[ $expected == pass ]] && [[ $status -ne 0 ]]; } || { [[ $expected == fail ]] && [[ $status -eq 0 ]]; } ||
    [[ $(tr '\n' ' ' <<<"$out" | tr -s ' ') != *"$seen"* ]]; then
    echo "FAIL: $what: expected to $expected saying \"$seen\"; exited $status saying:"
    echo "$out"
    failed=1
  else
    echo "ok: $what"
  fi
}
