#!/usr/bin/env bash
# Fails, naming the file and the line, on anything in GAME (the game's
# folder) that includes a file of the kit's: a C++ #include in quotes, but of
# project.h, the game's names, which the build writes from its identity; a
# CMake include(). The game stands apart, so that the kit can change under it.
#   game_apart.sh GAME
set -euo pipefail
game=$1
found=0
while IFS=: read -r file number text; do
  echo "${file#"$game"/}:$number: includes what is the kit's: ${text#"${text%%[![:space:]]*}"}"
  found=1
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"|^[[:space:]]*include[[:space:]]*\(' "$game" |
  grep -vE ':[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"project\.h"' || true)
exit "$found"
