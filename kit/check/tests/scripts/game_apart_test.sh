#!/usr/bin/env bash
# kit/check/tests/scripts/game_apart.sh on the game's folder as it stands
# (passes) and on copies of it with a kit's header included in main.cpp, a
# kit's CMake module in the identity and a path into kit/ in the screens
# (each fails, naming the file and the line).
#   game_apart_test.sh SOURCE WORK
set -euo pipefail
source=$1 work=$2
check=$source/kit/check/tests/scripts/game_apart.sh
source "$source/kit/check/tests/scripts/outcome.sh"
outcome "the game's folder" pass "" "$check" "$source/game"
# "what is planted|in which file|what it says"
# shellcheck disable=SC2016 # CMake's ${...}, as written
for row in '#include "harness.h"|main.cpp|main.cpp:2: includes what is the kit'"'"'s: #include "harness.h"' \
  'include(${CMAKE_CURRENT_LIST_DIR}/../kit/ship/cmake/Rows.cmake)|Identity.cmake|Identity.cmake:2: includes what is the kit'"'"'s: include(' \
  '#include "../../kit/check/fixture/menu_frames.h"|screens/menu.h|screens/menu.h:2: includes what is the kit'"'"'s'; do
  IFS='|' read -r planted file said <<<"$row"
  rm -rf "$work"
  mkdir -p "$work"
  cp -r "$source/game" "$work/game"
  sed -i "1a $planted" "$work/game/$file"
  outcome "$planted in $file" fail "$said" "$check" "$work/game"
done
rm -rf "$work"
exit "$failed"
