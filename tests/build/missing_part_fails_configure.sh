#!/usr/bin/env bash
# A build that silently drops a part is a fault: configuring a copy of the tree with one part
# taken away must fail, and say what is missing. The copy is a tree of symbolic links to the
# real sources, with the one path left out.
# usage: missing_part_fails_configure.sh SOURCE_DIR WORK_DIR CMAKE
set -uo pipefail
src="$1"; work="$2"; cmake="$3"

# Links everything under $src into $dst except the path $omit (relative to $src); only the
# folders on the way to $omit are made real, so the rest stays a link each.
mirror_without() {
  local dst="$1" omit="$2" rel="" part
  mkdir -p "$dst"
  local IFS=/
  read -ra parts <<< "$omit"
  unset IFS
  local here="$src" there="$dst"
  for ((i = 0; i < ${#parts[@]}; ++i)); do
    part="${parts[i]}"
    for entry in "$here"/* "$here"/.[!.]*; do
      [ -e "$entry" ] || continue
      name="$(basename "$entry")"
      case "$name" in build*|.git) [ "$here" = "$src" ] && continue ;; esac
      [ "$name" = "$part" ] && continue
      ln -s "$entry" "$there/$name"
    done
    if ((i + 1 < ${#parts[@]})); then
      mkdir "$there/$part"
      here="$here/$part"; there="$there/$part"
    fi
  done
}

failures=0
# omitted path | environment of the configure | text the configure must print
while IFS='|' read -r omit env expect; do
  [ -n "$omit$env" ] || continue
  what="${omit:-$env}"
  case_dir="$work/$(echo "$what" | tr '/.=' '___')"
  rm -rf "$case_dir"
  mirror_without "$case_dir/src" "${omit:-.none}"
  if out="$(env $env "$cmake" -S "$case_dir/src" -B "$case_dir/build" -G Ninja 2>&1)"; then
    echo "FAIL: without $what the configure succeeded"
    failures=$((failures + 1))
  elif ! grep -qF -- "$expect" <<< "$out"; then
    echo "FAIL: without $what the configure failed but did not name '$expect':"
    echo "$out" | tail -20
    failures=$((failures + 1))
  else
    echo "ok: without $what the configure stops and names $expect"
  fi
done <<'CASES'
cmake/host.cmake||cmake/host.cmake
cmake/store.cmake||cmake/store.cmake
cmake/sources.cmake||cmake/sources.cmake
Classes/Board/TextBoard.cpp||Classes/Board/TextBoard.cpp
Classes/Layers/MiniMapLayer.cpp||Classes/Layers/MiniMapLayer.cpp
engine/backend/gles2/Gles2Renderer.cpp||Gles2Renderer.cpp
tests/engine/window/WindowLoopTest.cpp||WindowLoopTest.cpp
bench/engine_bench.cpp||engine_bench.cpp
|PKG_CONFIG_LIBDIR=/nonexistent|sdl2
CASES
rm -rf "$work"
exit $((failures > 0))
