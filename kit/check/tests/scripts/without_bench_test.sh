#!/usr/bin/env bash
# A tree without the benchmark (kit/bench/ removed, as a game that has
# outgrown it may): it configures with the tests required, saying that the
# benchmark is left out, builds the suite's first test, and script/bench
# says the folder is gone.
#   without_bench_test.sh SOURCE WORK
set -euo pipefail
source=$1 work=$2
rm -rf "$work"
source "$source/kit/check/tests/scripts/clone.sh"
clone_work_tree "$source" "$work/clone"
rm -rf "$work/clone/kit/bench"
source "$source/kit/check/tests/scripts/outcome.sh"
outcome "configuring a tree without kit/bench/" pass "The benchmark left out: kit/bench/ is not in this tree" \
  cmake -S "$work/clone" -B "$work/clone/build" -DGAME_REQUIRE_TESTS=ON -DGAME_REQUIRE_PACKAGES=ON
outcome "building a test there" pass "Built target harness-test" cmake --build "$work/clone/build" --target harness-test
outcome "script/bench there" fail "bench: the benchmark, kit/bench/, is not in this tree" "$work/clone/script/bench"
rm -rf "$work"
exit "$failed"
