#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and the seed converter into build/fuzz.
# The core is compiled once; a source is recompiled when it is newer than
# its object.
#
#   fuzz/build.sh [out_dir]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/fuzz}"
cxx="${CXX_FUZZ:-clang++}"
jobs="${FUZZ_BUILD_JOBS:-8}"
mkdir -p "$out/obj"

base=(-std=c++20 -O2 -g -fno-omit-frame-pointer -I"$root/src"
       -fsanitize=address,undefined -fno-sanitize-recover=all
       -Wall -Wextra -Wpedantic -Werror)
# Only the core is instrumented for coverage: the harness's own checks
# would add features that say nothing about the code under test.
flags=("${base[@]}" -fsanitize=fuzzer-no-link)

# One object per core source; the name keeps the path so equal file names
# in different directories do not clash.
# Objects of other flags are stale.
if [[ "$(cat "$out/obj/flags" 2>/dev/null)" != "$cxx ${flags[*]}" ]]; then
  rm -f "$out"/obj/*.o
  echo "$cxx ${flags[*]}" >"$out/obj/flags"
fi

mapfile -t sources < <(cd "$root" && find src -name '*.cpp' | sort)
todo=()
objects=()
for src in "${sources[@]}"; do
  obj="$out/obj/$(echo "${src%.cpp}" | tr / _).o"
  objects+=("$obj")
  if [[ ! -f "$obj" || "$root/$src" -nt "$obj" || -n "$(find "$root/src" -name '*.h' -newer "$obj" -print -quit)" ]]; then
    todo+=("$src|$obj")
  fi
done
if ((${#todo[@]})); then
  printf '%s\n' "${todo[@]}" |
    xargs -P "$jobs" -I{} bash -c 'src="${1%%|*}"; obj="${1##*|}"; shift; "$@" -c "'"$root"'/$src" -o "$obj"' _ {} "$cxx" "${flags[@]}"
fi

pids=()
for target in fuzz_lexer fuzz_bitfield_wire fuzz_bitenum_wire fuzz_text; do
  { "$cxx" "${base[@]}" -c "$root/fuzz/$target.cpp" -o "$out/obj/$target.harness.o" &&
    "$cxx" "${base[@]}" -fsanitize=fuzzer "$out/obj/$target.harness.o" "${objects[@]}" \
      -o "$out/$target.new" && mv "$out/$target.new" "$out/$target"; } &
  pids+=($!)
done
"$cxx" "${base[@]}" -fsanitize=fuzzer-no-link "$root/fuzz/seed_tool.cpp" "${objects[@]}" -o "$out/seed_tool" &
pids+=($!)
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
